#!/usr/bin/env bash
# The authoring tool's windows on an X server (Xvfb) with a window manager,
# as a person on a desktop sees them, through the dialog layer's GTK back
# end: a test program (tess_dialog_probe) opens the test layouts beside its
# game window, and the test reads titles and places back from the window
# manager, presses buttons by their labels and reads list cells back through
# the accessibility service (AT-SPI), clicks rows with the pointer and runs
# a modal. Skipped (exit 77) only where no X server starts or a tool is
# missing.
HERE=$(cd "$(dirname "$0")" && pwd)
source "$HERE/lib.bash"

PY=/usr/bin/python3
"$PY" -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"
ATSPI=$HERE/atspi_tool.py
PROBE=$TESS_BINARY_DIR/tests/tess_dialog_probe
[ -x "$PROBE" ] || fail "no $PROBE"

start_desktop xwininfo xprop dbus-daemon
dbus-daemon --session --nofork --print-address=3 3>bus.txt >dbus.log 2>&1 &
for _ in $(seq 100); do [ -s bus.txt ] && break; sleep 0.1; done
[ -s bus.txt ] || fail "no session bus: $(tail -1 dbus.log)"
export DBUS_SESSION_BUS_ADDRESS=$(head -1 bus.txt)

# The frame the window manager draws: left right top bottom.
frame_of() { xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ','; }
framed() { [ -n "$(frame_of "$1")" ]; }
# The frame's top-left of a client window, as the X server has it: "X Y".
frame_origin() {
  local fl fr ft fb
  read -r fl fr ft fb <<<"$(frame_of "$1")"
  xwininfo -id "$1" | awk -v l="$fl" -v t="$ft" '/Absolute upper-left X/{x=$4}
    /Absolute upper-left Y/{y=$4} END{print x - l, y - t}'
}
frame_at() { [ "$(frame_origin "$1")" = "$2" ]; }
# The window whose title is $1 (wmctrl lists UTF-8 titles).
find_window() { wmctrl -l | awk -v t="$1" '{ n = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ +/, "", n) }
  n == t { print $1 }' >found.txt; [ -s found.txt ]; }

mkfifo cmd.fifo
"$PROBE" <cmd.fifo >out.txt 2>err.txt &
probe=$!
exec 3>cmd.fifo
send() { echo "$*" >&3; }
# out_has LINE: the probe printed LINE (waits for it).
out_has() { until_ok grep -qxF -- "$1" out.txt; }
out_count() { grep -cxF -- "$1" out.txt || true; }

out_has ready || fail "the probe did not start: $(cat err.txt)"
send open
out_has opened || fail "window 9001 did not open: $(cat out.txt err.txt)"
expect_line out.txt "init 9001"
until_ok find_window 試験窓 || fail "no window titled 試験窓: $(wmctrl -l)"
W=$(printf '%d' "$(head -1 found.txt)")
[ "$(xprop -id "$W" _NET_WM_NAME)" = '_NET_WM_NAME(UTF8_STRING) = "試験窓"' ] \
  || fail "title: $(xprop -id "$W" _NET_WM_NAME)"
until_ok framed "$W" || fail "the window manager gave no frame"
G=$(until_ok find_window Probe && printf '%d' "$(head -1 found.txt)") || fail "no game window"
xprop -id "$W" WM_TRANSIENT_FOR | grep -q "window id # $(printf '0x%x' "$G")" \
  || fail "not owned by the game's window: $(xprop -id "$W" WM_TRANSIENT_FOR)"
pass "the window opens with its Japanese title, owned by the game's window"

# Positions are the frame's top-left, both ways, through the window manager.
send move 200 150
until_ok frame_at "$W" "200 150" || fail "moved to $(frame_origin "$W"), not 200 150"
until_ok grep -q "^rect 200 150 " out.txt || fail "rect after the move: $(grep rect out.txt)"
wmctrl -i -r "$W" -e 0,420,260,-1,-1
until_ok bash -c "$(declare -f frame_of frame_origin frame_at); ! frame_at $W '200 150'" \
  || fail "the window manager did not move it"
read -r FX FY <<<"$(frame_origin "$W")"
send rect
until_ok grep -q "^rect $FX $FY " out.txt || fail "rect after the window manager's move: \
$(grep rect out.txt | tail -1), the frame at $FX $FY"
read -r _ L T R B <<<"$(grep "^rect $FX $FY " out.txt | tail -1)"
read -r fl fr ft fb <<<"$(frame_of "$W")"
read -r cw ch <<<"$(xwininfo -id "$W" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')"
[ "$((R - L)) $((B - T))" = "$((cw + fl + fr)) $((ch + ft + fb))" ] \
  || fail "rect $L $T $R $B is not the outer rectangle of $cw x $ch with frame $fl $fr $ft $fb"
pass "the frame's top-left set and read back through the window manager"

# A button pressed by its label reaches the procedure; a check box pressed
# so reports its click once, and a check set by the program reports nothing.
until_ok "$PY" "$ATSPI" press 試験窓 押す || fail "no button 押す through AT-SPI"
out_has "command 1001 0" || fail "the button's click did not arrive: $(cat out.txt)"
until_ok "$PY" "$ATSPI" press 試験窓 確認 || fail "no check box 確認 through AT-SPI"
out_has "command 1002 0" || fail "the check box's click did not arrive"
send get 1002
out_has "check 1002 1" || fail "the check box is not checked"
send check 1002 0
out_has checked
send get 1002
out_has "check 1002 0" || fail "the program's uncheck did not hold"
[ "$(out_count "command 1002 0")" = 1 ] || fail "the program's change was reported: $(cat out.txt)"
pass "buttons and check boxes pressed by label through AT-SPI reach the procedure"

# List cells read back through AT-SPI, and rows clicked with the pointer.
send fill
out_has filled
cells_are() { "$PY" "$ATSPI" cells 試験窓 >cells.txt 2>atspi.log &&
  [ "$(cat cells.txt)" = "$(printf '\t剣\t10\n\t盾\t-998\n\tソ表\t32767')" ]; }
until_ok cells_are || fail "list cells: $(cat cells.txt atspi.log)"
pass "list cells read back through AT-SPI"
read -r X Y <<<"$("$PY" "$ATSPI" cell 試験窓 1 1)"
xdotool mousemove "$X" "$Y" click 1
out_has "notify 1030 -2 1 0 0" || fail "no click on row 1: $(tail -3 out.txt)"
send get 1002
out_has "sel 1030 1" || fail "row 1 is not selected after its click: $(tail -3 out.txt)"
read -r X Y <<<"$("$PY" "$ATSPI" cell 試験窓 2 2)"
sleep 0.6 # not a double-click with the click before
xdotool mousemove "$X" "$Y" click --repeat 2 --delay 80 1
out_has "notify 1030 -3 2 0 0" || fail "no double-click on row 2: $(tail -4 out.txt)"
[ "$(out_count "notify 1030 -2 2 0 0")" = 1 ] || fail "a double-click is one click and a \
double-click: $(tail -4 out.txt)"
pass "a click and a double-click on a row reach the procedure with the row"

# A modal over the window: its own title, owned by the window, ended by its
# procedure from a button pressed by label.
send modal
until_ok find_window 試験頁 || fail "no modal titled 試験頁: $(wmctrl -l)"
M=$(printf '%d' "$(head -1 found.txt)")
xprop -id "$M" WM_TRANSIENT_FOR | grep -q "window id # $(printf '0x%x' "$W")" \
  || fail "the modal is not owned by its window: $(xprop -id "$M" WM_TRANSIENT_FOR)"
out_has "init 9002"
until_ok "$PY" "$ATSPI" press 試験頁 頁の釦 || fail "no button 頁の釦 in the modal"
out_has "modal 7" || fail "the modal did not end with 7: $(tail -3 out.txt)"
expect_line out.txt "destroy 9002"
until_ok bash -c "! wmctrl -l | grep -qF 試験頁" || fail "the modal stayed on the screen"
pass "a modal runs over its owner and ends with its result"

# The window's close box is command 2 (the window stays until its procedure
# destroys it).
wmctrl -i -c "$W"
out_has "command 2 0" || fail "the close box did not send command 2"
find_window 試験窓 || fail "the close box destroyed the window by itself"
send quit
wait "$probe" || fail "the probe exited $?"
expect_line out.txt "destroy 9001"
pass "the close box sends command 2"
