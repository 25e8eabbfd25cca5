#!/usr/bin/env bash
# The real window on an X server (Xvfb) with a window manager, as a person on
# a desktop sees it: title and class, a 640 x 480 client area whose frame is
# at the stored place, F4 to full screen and back, a second instance that
# ends at once, closing through the window manager with the confirmation (its
# Japanese title and question read back from the box through the
# accessibility service; Escape answers no, Return yes), the stored settings
# afterwards, and a first start without a stored place. Skipped (exit 77)
# only where no X server starts or a tool is missing.
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"

# Debian's Python with its accessibility bindings (python3-pyatspi).
PY=/usr/bin/python3
"$PY" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
LABELS=$HERE/atspi_labels.py

start_desktop xwininfo xprop dbus-daemon
# A session bus of its own, on which the accessibility service starts.
dbus-daemon --session --nofork --print-address=3 3>bus.txt >dbus.log 2>&1 &
for _ in $(seq 100); do [ -s bus.txt ] && break; sleep 0.1; done
[ -s bus.txt ] || fail "no session bus: $(tail -1 dbus.log)"
export DBUS_SESSION_BUS_ADDRESS=$(head -1 bus.txt)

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

# Closing through the window manager asks first, in a box that shows its
# Japanese title and question; Escape answers no and the game goes on.
wmctrl -c Tessaline
# (xdotool's name search does not match this UTF-8 title; wmctrl lists it.)
find_box() { wmctrl -l | awk '$NF == "終了確認" { print $1 }' >box.txt; [ -s box.txt ]; }
until_ok find_box || fail "no confirmation box"
B=$(printf '%d' "$(head -1 box.txt)")
[ "$(xprop -id "$B" _NET_WM_NAME)" = '_NET_WM_NAME(UTF8_STRING) = "終了確認"' ] \
  || fail "box title: $(xprop -id "$B" _NET_WM_NAME)"
box_says() { "$PY" "$LABELS" tessaline >labels.txt 2>atspi.log \
  && grep -qxF "ゲームを終了してもいいですか？" labels.txt; }
until_ok box_says || fail "the box does not show the question: $(cat labels.txt atspi.log)"
pass "the confirmation box shows its title and question in Japanese"
xdotool windowactivate --sync "$B" key Escape
until_ok grep -qF " box 終了確認|ゲームを終了してもいいですか？|no" t.txt \
  || fail "Escape did not answer no"
until_ok bash -c "! wmctrl -l | grep -qF 終了確認" || fail "the box stayed after Escape"
kill -0 "$game" || fail "the game ended after no"

# Return answers yes.
wmctrl -c Tessaline
until_ok find_box || fail "no confirmation box the second time"
B=$(printf '%d' "$(head -1 box.txt)")
xdotool windowactivate --sync "$B" key Return
until_ok bash -c "! kill -0 $game 2>/dev/null" || fail "the game did not end"
wait "$game" || fail "the game exited $?"
pass "Escape answers no, Return yes"
# Without a sound card the sound library's own complaints stay quiet; the
# program says so in one line.
expect_no_match err.txt "ALSA lib"
[ "$(grep -c "sound device" err.txt)" -le 1 ] || fail "more than one line on the sound device"
expect_line t.txt "0 mode 0 0"
grep -qF " box 終了確認|ゲームを終了してもいいですか？|yes" t.txt || fail "box not answered yes"
grep -qF " debug  ( 終了 ) " t.txt || fail "no shutdown"
[ "$(reg_get WndMode)" = "dword 1" ] || fail "WndMode: $(reg_get WndMode)"
want=$(rect_hex 100 80 $((100 + FL + 640 + FR)) $((80 + FT + 480 + FB)))
[ "$(reg_get WndRect)" = "$want" ] || fail "WndRect: $(reg_get WndRect), not $want"
pass "closing with the confirmation stores the window settings (the outer rectangle)"

# A first start in window mode without a stored place puts the frame, title
# bar included, at the screen's top left, and stores its outer rectangle.
export XDG_CONFIG_HOME=$SCRATCH/config-first
reg_set WndMode dword 1
"$TESSALINE" --trace t3.txt >/dev/null 2>err3.txt &
game=$!
until_ok xdotool search --name '^Tessaline$' >win.txt || fail "no window (see $(cat err3.txt))"
W=$(head -1 win.txt)
until_ok geometry_is "$W" "$(client_at "$W" 0 0)" || fail "first start: $(geometry "$W")"
kill -TERM "$game"
until_ok find_box || fail "no confirmation box after SIGTERM"
B=$(printf '%d' "$(head -1 box.txt)")
xdotool windowactivate --sync "$B" key Return
until_ok bash -c "! kill -0 $game 2>/dev/null" || fail "the game did not end"
wait "$game" || fail "the game exited $?"
want=$(rect_hex 0 0 $((FL + 640 + FR)) $((FT + 480 + FB)))
[ "$(reg_get WndRect)" = "$want" ] || fail "WndRect: $(reg_get WndRect), not $want"
pass "first start: the frame at the top left"
