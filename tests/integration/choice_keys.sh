#!/usr/bin/env bash
# The cursor keys on the sample's second-chapter choice (the tower, the inn
# or the arena), headless: A (Z) at every wait up to the choice, then the
# keys. The list opens to the keys with the first plate highlighted; down
# moves the highlight to the next plate, down again past the last plate
# keeps it there (the quick bar, which nothing makes, takes no focus), and
# Z takes it; down and up bring it back to the first plate, which Z takes. The
# first chapter counts as seen: system variable 0 is set in the settings
# file of a first start.
source "$(dirname "$0")/lib.bash"

"$TESSALINE" --headless --frames 2 >/dev/null 2>&1 || fail "the first start exited $?"
"$TESSTOOL" config set Save/Config.dat 'SystemVars[0]' 1 || fail "config set"

# taps FILE LAST: Z pressed every 45 frames from frame 60 up to frame LAST
# (the press that brings the choice is in the choice's frame).
taps() {
  : > "$1"
  for f in $(seq 60 45 "$2"); do
    echo "$f key down Z" >> "$1"
    echo "$((f + 2)) key up Z" >> "$1"
  done
}
# press FILE FRAME KEY: KEY pressed at FRAME for two frames.
press() {
  echo "$2 key down $3" >> "$1"
  echo "$(($2 + 2)) key up $3" >> "$1"
}
# takes TRACE: the index of the plate the trace's choice took.
takes() { grep -m1 -E '^[0-9]+ choice take ' "$1" | cut -d' ' -f4; }

# Where the choice comes with A at every wait.
taps find.txt 1300
timeout 60 "$TESSALINE" --headless --frames 1000 --trace t0.txt --input find.txt \
  >/dev/null 2>&1 || fail "the first run exited $?"
choice=$(grep -m1 -E '^[0-9]+ choice item 1 ' t0.txt | cut -d' ' -f1)
[ -n "$choice" ] || fail "no choice in the second chapter"

# keys NAME KEY...: A at every wait up to the choice, then the KEYs and Z
# 10 frames apart once the plates are open; the trace is NAME.txt.
keys() {
  local name=$1 at=$((choice + 30)) key
  shift
  taps "$name.in" "$choice"
  for key in "$@" Z; do
    press "$name.in" $at "$key"
    at=$((at + 10))
  done
  timeout 60 "$TESSALINE" --headless --frames $((at + 70)) --trace "$name.txt" \
    --input "$name.in" >/dev/null 2>&1 || fail "the run with $* exited $?"
}

# Down, Z: the second plate, the inn.
keys inn NUMPAD2
[ "$(takes inn.txt)" = 1 ] || fail "down did not move to the second plate"
grep -qF 'msg 1 -1 ソラ|今夜はもう休もう。' inn.txt || fail "the inn's line was not shown"

# Down three times, past the last plate, Z: the third plate, the arena.
keys down NUMPAD2 NUMPAD2 NUMPAD2
[ "$(takes down.txt)" = 2 ] || fail "down past the last plate did not keep the third for Z"
grep -qF 'msg 1 -1 ソラ|町はずれの闘技場だ。' down.txt || fail "the arena's line was not shown"

# Down, up, Z: the first plate.
keys up NUMPAD2 NUMPAD8
[ "$(takes up.txt)" = 0 ] || fail "up did not bring the highlight back to the first plate"
pass "the keys move the choice's highlight and Z takes it"
