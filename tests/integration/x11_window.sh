#!/usr/bin/env bash
# The real window on an X server (Xvfb) with a window manager, as a person on
# a desktop sees it: title and class, a 640 x 480 client area at the stored
# place, F4 to full screen and back, a second instance that ends at once,
# closing through the window manager with the confirmation answered, and the
# stored settings afterwards. Skipped (exit 77) only where no X server starts.
source "$(dirname "$0")/lib.bash"

skip() { echo "SKIP: $*"; exit 77; }
# The window system's client libraries are loaded and unloaded at run time
# and keep a few blocks that leak checking then cannot even name; the
# program's own leaks are checked by the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for tool in Xvfb xdotool xwininfo xprop openbox wmctrl; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# A free display number from the server itself.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt 2>xvfb.log &
for _ in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done
[ -s display.txt ] || skip "no X server could be started: $(tail -1 xvfb.log)"
export DISPLAY=:$(head -1 display.txt)
export HOME=$SCRATCH
openbox --sm-disable >openbox.log 2>&1 &
for _ in $(seq 100); do wmctrl -m >/dev/null 2>&1 && break; sleep 0.1; done
wmctrl -m >/dev/null 2>&1 || fail "no window manager"

# Polls a command until it succeeds (about 10 s).
until_ok() { for _ in $(seq 100); do if "$@"; then return 0; fi; sleep 0.1; done; return 1; }
geometry() { xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
  /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'; }
size_is() { [ "$(geometry "$1" | cut -d' ' -f3-)" = "$2" ]; }
geometry_is() { [ "$(geometry "$1")" = "$2" ]; }
# The frame the window manager draws: left right top bottom.
frame_of() { xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ','; }
framed() { [ -n "$(frame_of "$1")" ]; }
# A stored rectangle as tesstool prints it (four little-endian 32-bit numbers).
rect_hex() { local v out=""; for v in "$@"; do
  out+=$(printf '%02x%02x%02x%02x' $((v & 255)) $((v >> 8 & 255)) $((v >> 16 & 255)) \
    $((v >> 24 & 255))); done; echo "binary $out"; }
# The client area of a window whose frame's top left is at X Y: "x y 640 480".
client_at() { echo "$(($2 + FL)) $(($3 + FT)) 640 480"; }

reg_set WndMode dword 1
# Stored place (100, 80): the outer rectangle, frame included.
reg_set WndRect $(rect_hex 100 80 740 560)

"$TESSALINE" --trace t.txt >out.txt 2>err.txt &
game=$!
until_ok xdotool search --name '^Tessaline$' >win.txt || fail "no window (see $(cat err.txt))"
W=$(head -1 win.txt)
xprop -id "$W" WM_CLASS | grep -qF '"Tessaline "' || fail "class: $(xprop -id "$W" WM_CLASS)"
until_ok framed "$W" || fail "the window manager gave no frame"
read -r FL FR FT FB <<<"$(frame_of "$W")"
until_ok geometry_is "$W" "$(client_at "$W" 100 80)" \
  || fail "window mode client area: $(geometry "$W"), frame $FL $FR $FT $FB"
pass "window mode 640 x 480, its frame at the stored place"

xdotool windowactivate --sync "$W" key F4
until_ok size_is "$W" "1280 1024" || fail "F4 did not go full screen: $(geometry "$W")"
xdotool windowactivate --sync "$W" key F4
until_ok geometry_is "$W" "$(client_at "$W" 100 80)" || fail "F4 did not come back: $(geometry "$W")"
pass "F4 to full screen and back"

timeout 10 "$TESSALINE" --trace t2.txt >/dev/null 2>&1 || fail "second instance exited $?"
[ "$(xdotool search --name '^Tessaline$' | wc -l)" = 1 ] || fail "a second window opened"
! grep -q mode t2.txt || fail "second instance started up"
kill -0 "$game" || fail "the first instance ended"
pass "second instance ends at once"

# Closing through the window manager asks first; Return answers yes.
wmctrl -c Tessaline
# (xdotool's name search does not match this UTF-8 title; wmctrl lists it.)
find_box() { wmctrl -l | awk '$NF == "終了確認" { print $1 }' >box.txt; [ -s box.txt ]; }
until_ok find_box || fail "no confirmation box"
B=$(printf '%d' "$(head -1 box.txt)")
xdotool windowactivate --sync "$B" key Return
until_ok bash -c "! kill -0 $game 2>/dev/null" || fail "the game did not end"
wait "$game" || fail "the game exited $?"
expect_line t.txt "0 mode 0 0"
grep -qF " box 終了確認|ゲームを終了してもいいですか？|yes" t.txt || fail "box not answered yes"
grep -qF " debug  ( 終了 ) " t.txt || fail "no shutdown"
[ "$(reg_get WndMode)" = "dword 1" ] || fail "WndMode: $(reg_get WndMode)"
want=$(rect_hex 100 80 $((100 + FL + 640 + FR)) $((80 + FT + 480 + FB)))
[ "$(reg_get WndRect)" = "$want" ] || fail "WndRect: $(reg_get WndRect), not $want"
pass "closing with the confirmation stores the window settings (the outer rectangle)"
