#!/usr/bin/env bash
# --record-input FILE with the real window (Xvfb with a window manager), as a
# person records a route: the keys typed into the window (taps that xdotool
# makes mostly shorter than a frame), the pointer moved over it and the close
# through the window manager are in the record at the frames that took them,
# and the record played headless gives the same trace. Skipped (exit 77) only
# where no X server starts or a tool is missing.
source "$(dirname "$0")/lib.bash"

start_desktop
"$TESSALINE" --trace live.txt --record-input rec.txt >out.txt 2>err.txt &
game=$!
find_window() { xdotool search --name '^Tessaline$' >win.txt; }
until_ok find_window || fail "no window (see $(cat err.txt))"
W=$(head -1 win.txt)
# The title menu takes input.
until_ok grep -q " menu title select 0$" live.txt || fail "no title menu: $(tail -3 live.txt)"
xdotool windowactivate --sync "$W" key z
until_ok grep -q " menu title decide 0$" live.txt || fail "the tap of Z did not decide"
xdotool mousemove --window "$W" 300 200
until_ok grep -q " mouse " rec.txt || fail "no pointer in the record"
xdotool windowactivate --sync "$W" key x
sleep 0.5
# The game is full screen (nothing stored): the close ends it at once.
wmctrl -c Tessaline
until_ok bash -c "! kill -0 $game 2>/dev/null" || fail "the game did not end"
wait "$game" || fail "the game exited $?"

# Each tap is in the record at the frames that saw it: the button pressed in
# the frame of its down, released in the frame of its up, or in the next
# one when both came in one frame (as they mostly do).
for tap in "Z 0x0010" "X 0x0020"; do
  set -- $tap
  down=$(sed -n "s/^\([0-9]*\) key down $1\$/\1/p" rec.txt)
  up=$(sed -n "s/^\([0-9]*\) key up $1\$/\1/p" rec.txt)
  [ -n "$down" ] && [ -n "$up" ] || { cat rec.txt; fail "no key down and up $1 in the record"; }
  [ "$up" -gt "$down" ] || up=$((down + 1))
  expect_line live.txt "$down pad held $2 pressed $2 released 0x0000 source 1"
  expect_line live.txt "$up pad held 0x0000 pressed 0x0000 released $2 source 0"
done
grep -qE '^[0-9]+ mouse [0-9]+ [0-9]+$' rec.txt || fail "the pointer's place is not in picture numbers"
[ "$(grep -c ' close$' rec.txt)" = 1 ] || fail "the close is not in the record once"
pass "keys, pointer and close in the record at their frames"

# Played from the same start: no saves, no stored settings.
rm -rf Save
export XDG_CONFIG_HOME=$SCRATCH/config-played
timeout 60 "$TESSALINE" --headless --input rec.txt --trace played.txt 2>/dev/null \
  || fail "the record played headless exited $?"
# The same trace, but for the played script's own lines and the debug lines
# (the sound device differs).
diff <(grep -vE '^[0-9]+ (input|debug) ' live.txt) <(grep -vE '^[0-9]+ (input|debug) ' played.txt) \
  || fail "the record played headless gives another trace"
pass "the record played headless gives the live run's trace"
