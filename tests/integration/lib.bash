# Shared helpers of the whole-program tests. Each test runs in its own
# scratch folder with its own settings store and instance lock, so that
# tests can run in parallel and never touch the user's settings.
set -euo pipefail

TESSALINE=$(realpath "${1:?usage: test.sh PATH-TO-TESSALINE}")
TESSTOOL=${TESS_BINARY_DIR:?}/tools/tesstool/tesstool
KEY='Software\Zentrik\Tessaline\Data'

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/tess-it.XXXXXX")
trap 'cleanup_scratch' EXIT
cleanup_scratch() {
  local pids
  pids=$(jobs -p)
  [ -n "$pids" ] && kill -KILL $pids 2>/dev/null || true
  rm -rf "$SCRATCH"
}
export XDG_CONFIG_HOME=$SCRATCH/config
export TESSALINE_LOCK_DIR=$SCRATCH
unset TESSALINE_PIXEL_FORMAT TESSALINE_DESKTOP_DEPTH
cd "$SCRATCH"
# The game's data: the sample data set of the build, without the settings
# that playing the sample may have changed (each test starts afresh).
cp -r "$TESS_BINARY_DIR/sample/." "$SCRATCH/"
rm -rf "$SCRATCH/Save"

fail() { echo "FAIL: $*" >&2; exit 1; }
pass() { echo "ok: $*"; }

# expect_line FILE TEXT: FILE has a line equal to TEXT.
expect_line() { grep -qxF -- "$2" "$1" || { echo "--- $1"; cat "$1"; fail "no line '$2' in $1"; }; }
expect_no_match() { ! grep -qF -- "$2" "$1" || { echo "--- $1"; cat "$1"; fail "'$2' found in $1"; }; }
reg_get() { "$TESSTOOL" reg get "$KEY" "$1"; }
reg_set() { "$TESSTOOL" reg set "$KEY" "$@"; }

# run_to_frame N FILE COMMAND...: runs COMMAND (the program) with
# --dump-frame N:FILE added, in the background, and ends it (SIGKILL) as soon
# as frame N has been written; for runs that do not end by themselves, such
# as a close answered no. Succeeds when frame N was reached while the
# program still ran; fails when it ended first or did not get there within
# 20 seconds.
run_to_frame() {
  local frame=$1 dump=$2 pid reached=1
  shift 2
  "$@" --dump-frame "$frame:$dump" &
  pid=$!
  for _ in $(seq 400); do
    [ -e "$dump" ] && { reached=0; break; }
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.05
  done
  # The dump is renamed into place whole; the program must still be there.
  kill -0 "$pid" 2>/dev/null || reached=1
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return "$reached"
}

# frame_pixel FILE X Y: the pixel (x, y) of a 640 x 480 24-bit BMP written by
# --dump-frame, as "B G R" (the file's byte order).
frame_pixel() { od -An -tu1 -j $((54 + ((479 - $3) * 640 + $2) * 3)) -N3 "$1" | tr -s ' ' | sed 's/^ //'; }
# frame_row_count FILE Y "B G R": how many pixels of row y have that colour.
frame_row_count() {
  od -An -v -tu1 -w3 -j $((54 + (479 - $2) * 640 * 3)) -N $((640 * 3)) "$1" | tr -s ' ' |
    sed 's/^ //' | grep -cxF -- "$3" || true
}
