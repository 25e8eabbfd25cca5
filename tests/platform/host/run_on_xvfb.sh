#!/usr/bin/env bash
# Runs a test program on an X server of its own (Xvfb without a window
# manager, kept up while its clients come and go): the host tests then run on
# the SDL window back end over X11 as well (TESS_TEST_XVFB tells them that the
# display is theirs). Exit 77 (skipped) where no X server can be started.
set -euo pipefail
command -v Xvfb >/dev/null || { echo "SKIP: Xvfb is not installed"; exit 77; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/tess-xvfb.XXXXXX")
xvfb=
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$dir/display" ] && break; sleep 0.1; done
[ -s "$dir/display" ] || { echo "SKIP: no X server could be started"; exit 77; }
export DISPLAY=:$(head -1 "$dir/display")
export TESS_TEST_XVFB=1
# The X client libraries keep a few blocks that leak checking cannot even
# name; the host's own leaks are checked by the runs without a display.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
"$@"
