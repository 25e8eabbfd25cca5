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

# pack_script TEXT: the text form of a compiled script assembled as the
# story's first script (System.bin) into this folder's Script.pac.
pack_script() {
  "$TESSTOOL" asm "$1" System.bin || fail "asm"
  "$TESSTOOL" pac build Script.pac --method 2 System.bin > /dev/null || fail "pac build"
  rm System.bin
}

# key_presses KEY FIRST STEP LAST: input-script lines that press KEY (and
# let it go the frame after) at frame FIRST and every STEP frames up to LAST.
key_presses() {
  local f
  for f in $(seq "$2" "$3" "$4"); do printf '%d key down %s\n%d key up %s\n' "$f" "$1" $((f + 1)) "$1"; done
}

# record_entry SLOT WORDS WHAT: the battle record "Save/Survival.dat" holds
# in entry SLOT the eleven words WORDS (an extended regular expression),
# else the entry is shown and the test fails saying WHAT.
record_entry() {
  "$TESSTOOL" record show Save/Survival.dat > record.txt || fail "record show exited $?"
  grep -qE "^entry $1 $2\$" record.txt || { grep "^entry $1 " record.txt; fail "$3"; }
}

# in_order FILE STEP...: FILE has lines that start with the STEPs, in this
# order (a trace cut to its text, or any file of lines).
in_order() {
  local file=$1 last=0 n step
  shift
  for step in "$@"; do
    n=$(awk -v from="$last" -v s="$step" 'NR > from && index($0, s) == 1 { print NR; exit }' "$file")
    [ -n "$n" ] || {
      grep -E '^(battle|actor|gameover|load|save|notice|msg|replay|menu|config|screen open Title)' "$file"
      fail "'$step' is not in its place"
    }
    last=$n
  done
}

# frame_pixel FILE X Y: the pixel (x, y) of a 640 x 480 24-bit BMP written by
# --dump-frame, as "B G R" (the file's byte order).
frame_pixel() { od -An -tu1 -j $((54 + ((479 - $3) * 640 + $2) * 3)) -N3 "$1" | tr -s ' ' | sed 's/^ //'; }
# frame_row_count FILE Y "B G R": how many pixels of row y have that colour.
frame_row_count() {
  od -An -v -tu1 -w3 -j $((54 + (479 - $2) * 640 * 3)) -N $((640 * 3)) "$1" | tr -s ' ' |
    sed 's/^ //' | grep -cxF -- "$3" || true
}
# same_pixels FILE REF "X Y"...: FILE has the pixels of REF at those places.
same_pixels() {
  local file=$1 ref=$2 x y
  shift 2
  for xy in "$@"; do
    read -r x y <<<"$xy"
    [ "$(frame_pixel "$file" "$x" "$y")" = "$(frame_pixel "$ref" "$x" "$y")" ] ||
      fail "$file at ($x, $y) is $(frame_pixel "$file" "$x" "$y"), $ref $(frame_pixel "$ref" "$x" "$y")"
  done
}
# same_title FILE REF: FILE shows the title as REF, a dump of the title, does,
# at places of its picture and logo away from the menu's glow.
same_title() { same_pixels "$1" "$2" "440 200" "600 250" "20 20" "320 80" "560 400"; }
# trace_frame FILE TEXT: the frame of the first trace line whose text is TEXT
# (an extended regular expression of the whole text).
trace_frame() { grep -m1 -xE "[0-9]+ $2" "$1" | cut -d' ' -f1; }
# expect_battle_frame FILE [DY]: a frame of the sample's fight on the duel
# map: the grass chips at 400 and the earth below across the screen (no
# window over them), the player (blue) and an enemy (red) on the ground; DY
# moves every row (a camera that shows the ground higher: negative).
expect_battle_frame() {
  local grass="49 150 57" earth="41 81 123" hero="222 89 57" enemy="49 48 206" dy=${2:-0}
  [ "$(frame_row_count "$1" $((405 + dy)) "$grass")" -gt 500 ] || fail "$1: no grass chips"
  [ "$(frame_row_count "$1" $((450 + dy)) "$earth")" -gt 500 ] ||
    fail "$1: no earth chips, or a window over them"
  [ "$(frame_row_count "$1" $((380 + dy)) "$hero")" -gt 10 ] || fail "$1: the player is not drawn"
  [ "$(frame_row_count "$1" $((380 + dy)) "$enemy")" -gt 10 ] || fail "$1: no enemy is drawn"
}

skip() { echo "SKIP: $*"; exit 77; }
# The tool runner: run_tool FILE [OPTIONS...] runs FILE's lines with
# --headless --tool; output in out.txt, err.txt; the exit code in rc.
run_tool() {
  local file=$1
  shift
  rc=0
  timeout 60 "$TESSALINE" --headless --tool "$file" "$@" > out.txt 2> err.txt || rc=$?
}
# Polls a command until it succeeds (about 10 s).
until_ok() { for _ in $(seq 100); do if "$@"; then return 0; fi; sleep 0.1; done; return 1; }

# start_desktop [TOOL...]: an X server of the test's own (Xvfb, 1280 x 1024)
# with a window manager (openbox), as a person's desktop, for the real window;
# DISPLAY and HOME are set for it, and xdotool and wmctrl drive it. Skips the
# test (exit 77) where no X server starts or a tool (these and the ones named)
# is missing. Both end with the scratch folder.
start_desktop() {
  local tool wm
  for tool in Xvfb xdotool openbox wmctrl "$@"; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
  done
  # The window system's client libraries are loaded and unloaded at run time
  # and keep a few blocks that leak checking then cannot even name; the
  # program's own leaks are checked by the headless tests.
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  # A free display number from the server itself.
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt 2>xvfb.log &
  for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
  [ -s display.txt ] || skip "no X server could be started: $(tail -1 xvfb.log)"
  export DISPLAY=:$(head -1 display.txt)
  export HOME=$SCRATCH
  # The window manager may take a while to come up on a loaded machine; one
  # that died is started once more.
  openbox --sm-disable >openbox.log 2>&1 &
  wm=$!
  for _ in $(seq 300); do
    wmctrl -m >/dev/null 2>&1 && break
    if ! kill -0 "$wm" 2>/dev/null; then
      openbox --sm-disable >>openbox.log 2>&1 &
      wm=$!
    fi
    sleep 0.1
  done
  wmctrl -m >/dev/null 2>&1 || { cat openbox.log >&2; fail "no window manager"; }
}
