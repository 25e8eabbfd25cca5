#!/usr/bin/env bash
# --frame-times FILE: one line "FRAME US" for each frame that runs, in
# order, both in the story and in the battle runner, with the real time in
# microseconds that the frame's work took; every frame the trace shows is
# there.
source "$(dirname "$0")/lib.bash"

check() {
  local times=$1 trace=$2 frames=$3
  awk -v n="$frames" 'NR != $1 || NF != 2 || $2 !~ /^[0-9]+$/ { bad = 1 } END { exit bad || NR != n }' \
    "$times" || { head "$times"; fail "$times is not one line a frame for $frames frames"; }
  cut -d' ' -f1 "$trace" | awk '$1 > 0' | sort -u > shown.txt
  cut -d' ' -f1 "$times" | sort -u > timed.txt
  [ -z "$(comm -23 shown.txt timed.txt)" ] || fail "frames of $trace have no time: $(comm -23 shown.txt timed.txt | head -3)"
}

printf '60 key down Z\n62 key up Z\n' > start.txt
timeout 120 "$TESSALINE" --headless --frames 900 --input start.txt --trace t.txt \
  --frame-times times.txt 2>/dev/null || fail "the story run exited $?"
check times.txt t.txt 900
# The work of a frame is real: the first, which loads the title, takes time.
[ "$(sed -n 1p times.txt | cut -d' ' -f2)" -gt 0 ] || fail "the first frame took no time"

timeout 120 "$TESSALINE" --headless --battle duel.txt --frames 120 --trace tb.txt \
  --frame-times timesb.txt >/dev/null 2>&1 || fail "the battle run exited $?"
check timesb.txt tb.txt 120
pass "--frame-times: one line a frame, the trace's frames among them"
