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

# Radio groups start with their first checked and report only the one
# that becomes checked; an edit box's text comes back through code page 932 and
# its change is reported; a page shown in the window takes its clicks.
[ "$("$PY" "$ATSPI" checked 試験窓 一)$("$PY" "$ATSPI" checked 試験窓 二)" = 10 ] \
  || fail "the radios do not start with the first checked"
"$PY" "$ATSPI" press 試験窓 二 || fail "no radio 二 through AT-SPI"
out_has "command 1005 0" || fail "the radio's click did not arrive"
"$PY" "$ATSPI" press 試験窓 三 || fail "no radio 三 through AT-SPI"
out_has "command 1006 0" || fail "the second radio's click did not arrive"
[ "$(grep -c '^command 100[456] ' out.txt)" = 2 ] || fail "a radio that went off was reported: \
$(grep '^command 100' out.txt)"
"$PY" "$ATSPI" settext 試験窓 "ソ表～" || fail "no edit box through AT-SPI"
out_has "command 1010 768" || fail "the edit box's change did not arrive"
send text 1010
out_has "text 1010 ソ表～" || fail "the edit box's text: $(grep '^text' out.txt)"
send page
out_has "page shown" || fail "the page was not made"
until_ok "$PY" "$ATSPI" press 試験窓 頁の釦 || fail "no button 頁の釦 on the page"
out_has "command 1102 0" || fail "the page's button did not reach its procedure"
pass "radios, an edit box and a page's button, driven through AT-SPI"

# The open chooser matches its pattern without regard to case and starts
# at the file given; it returns the absolute path.
mkdir moves && : >moves/Kick.WA2 && : >moves/notes.txt
send file "$SCRATCH/moves/Kick.WA2"
chooser_lists() { "$PY" "$ATSPI" cells Open >files.txt 2>atspi.log && grep -q "Kick.WA2" files.txt; }
until_ok chooser_lists || fail "the chooser does not list Kick.WA2: $(cat files.txt atspi.log)"
! grep -q notes.txt files.txt || fail "the chooser lists notes.txt: $(cat files.txt)"
"$PY" "$ATSPI" press Open Open || fail "no Open button in the chooser"
out_has "file 1 $SCRATCH/moves/Kick.WA2" || fail "chosen: $(grep '^file' out.txt)"
pass "the open chooser: case-insensitive pattern, initial file, absolute path"

# A preview shows a picture and reports a left press with its point; a box
# over the window is owned by it and answers what is pressed.
send preview
out_has previewed || fail "no preview"
read -r AX AY <<<"$("$PY" "$ATSPI" where 試験窓 "drawing area")" || fail "no preview area"
xdotool mousemove $((AX + 5)) $((AY + 7)) click 1
out_has "notify 1060 -2 $((7 << 16 | 5)) 0 0" || fail "no press at 5, 7: $(tail -2 out.txt)"
send box
until_ok find_window 質問 || fail "no box titled 質問: $(wmctrl -l)"
xprop -id "$(printf '%d' "$(head -1 found.txt)")" WM_TRANSIENT_FOR \
  | grep -q "window id # $(printf '0x%x' "$W")" || fail "the box is not owned by its window"
# (The accessibility service names a message box after its kind.)
until_ok "$PY" "$ATSPI" press Information No || fail "no button No in the box"
out_has "box 7" || fail "the box did not answer no: $(tail -2 out.txt)"
pass "a preview reports a press with its point; a box over the window answers"

# The window's close box is command 2 (the window stays until its procedure
# destroys it).
wmctrl -i -c "$W"
out_has "command 2 0" || fail "the close box did not send command 2"
find_window 試験窓 || fail "the close box destroyed the window by itself"
pass "the close box sends command 2"

# A modal over the window: its own title, owned by the window, ended by its
# procedure from its close box, and again from a button pressed by label;
# a close request of the game's window meanwhile waits for the modal's end.
# (What the game's window does with its events meanwhile is checked by
# test_platform_host's ModalPump.)
send modal
until_ok find_window 試験頁 || fail "no modal titled 試験頁: $(wmctrl -l)"
wmctrl -i -c "$(head -1 found.txt)"
out_has "modal 2" || fail "the modal's close box did not end it with 2: $(tail -3 out.txt)"
until_ok bash -c "! wmctrl -l | grep -qF 試験頁" || fail "the modal stayed on the screen"
send modal
until_ok find_window 試験頁 || fail "no modal titled 試験頁: $(wmctrl -l)"
M=$(printf '%d' "$(head -1 found.txt)")
xprop -id "$M" WM_TRANSIENT_FOR | grep -q "window id # $(printf '0x%x' "$W")" \
  || fail "the modal is not owned by its window: $(xprop -id "$M" WM_TRANSIENT_FOR)"
out_has "init 9002"
wmctrl -i -c "$G"
sleep 0.5
kill -0 "$probe" || fail "the program ended inside the modal"
! grep -qx close out.txt || fail "the close arrived inside the modal"
find_window 試験頁 || fail "the modal went"
until_ok "$PY" "$ATSPI" press 試験頁 頁の釦 || fail "no button 頁の釦 in the modal"
out_has "modal 7" || fail "the modal did not end with 7: $(tail -3 out.txt)"
until_ok bash -c "! kill -0 $probe 2>/dev/null" || fail "the close did not come after the modal"
wait "$probe" || fail "the probe exited $?"
in_order out.txt "modal 7" close "destroy 9001"
# Both modals and the page.
[ "$(out_count "destroy 9002")" = 3 ] || fail "9002 was not destroyed three times: $(cat out.txt)"
pass "a modal runs over its owner and ends with its result; the game's close waits for it"

# ---------------------------------------------------------------------------
# The tool in the game: F9 in debug mode opens "Ossary" with its frame at the
# place "Dat\Dbg.dat" keeps; its toggle and セーブ pressed by label work; the
# move-set list shows the cells the headless model shows; a place the window
# manager gave is where it reopens after a restart.
tab=$'\t'
# Dbg.dat: 28 places (x, y, little-endian 32-bit) and 28 open flags; Ossary
# (slot 0) at X Y, nothing open.
write_layout() {
  "$PY" -c 'import struct, sys
x, y = int(sys.argv[2]), int(sys.argv[3])
data = struct.pack("<2i", x, y) + bytes(27 * 8) + bytes(28)
open(sys.argv[1], "wb").write(data)' Dat/Dbg.dat "$1" "$2" || fail "no Dat/Dbg.dat written"
}
# What the headless model shows of the move-set list, and what the save
# should write.
printf 'open\ncheck 257 1041 1\ndump 273 2724\n' >dump.txt
timeout 60 "$TESSALINE" --headless --tool dump.txt >dumped.txt 2>dump-err.txt \
  || fail "the runner exited $?: $(cat dump-err.txt)"
grep '^row' dumped.txt | cut -f7- >want-cells.txt
[ -s want-cells.txt ] || fail "the runner dumped no rows: $(cat dumped.txt)"
mkdir resave
cp Dat.pac Bmp.pac Se.pac resave/
(cd resave && "$TESSTOOL" db resave >/dev/null) || fail "tesstool db resave failed"
# (After the runner, which keeps its own layout at its end.)
write_layout 150 120
reg_set WndMode dword 1

# start_game TRACE: the game in debug mode, its window in WIN.
start_game() {
  "$TESSALINE" --debug --trace "$1" >game-out.txt 2>game-err.txt &
  game=$!
  until_ok find_window Tessaline || fail "no game window (see $(cat game-err.txt))"
  WIN=$(printf '%d' "$(head -1 found.txt)")
  until_ok framed "$WIN" || fail "the window manager gave the game no frame"
}
# open_tool: F9 on the game's window; Ossary's window in OSS.
open_tool() {
  xdotool windowactivate --sync "$WIN" key F9
  until_ok find_window Ossary || fail "F9 opened no Ossary: $(wmctrl -l; cat game-err.txt)"
  OSS=$(printf '%d' "$(head -1 found.txt)")
  until_ok framed "$OSS" || fail "the window manager gave Ossary no frame"
}
# end_game: the close box of the game, answered yes.
end_game() {
  wmctrl -i -c "$WIN"
  until_ok find_window 終了確認 || fail "no confirmation box"
  xdotool windowactivate --sync "$(printf '%d' "$(head -1 found.txt)")" key Return
  until_ok bash -c "! kill -0 $game 2>/dev/null" || fail "the game did not end"
  wait "$game" || fail "the game exited $?"
}

start_game t1.txt
open_tool
until_ok frame_at "$OSS" "150 120" || fail "Ossary's frame at $(frame_origin "$OSS"), not 150 120"
until_ok grep -qF " tool open 0 257 150 120 Ossary" t1.txt || fail "no trace of Ossary's opening"
pass "F9 opens Ossary with its frame at its place"

"$PY" "$ATSPI" press Ossary 技 || fail "no toggle 技 in Ossary"
until_ok find_window 技集合体の一覧 || fail "技 did not open the move-set list: $(wmctrl -l)"
until_ok find_window 技集合体設定 || fail "技 did not open the move-set settings"
[ "$("$PY" "$ATSPI" checked Ossary 技)" = 1 ] || fail "技 is not checked"
list_shows() { "$PY" "$ATSPI" cells 技集合体の一覧 >cells.txt 2>atspi.log &&
  cmp -s cells.txt want-cells.txt; }
until_ok list_shows || fail "the move-set list shows $(cat cells.txt atspi.log), \
the model $(cat want-cells.txt)"
pass "the toggle 技 pressed by label opens its pair; the list's cells are the model's"

"$PY" "$ATSPI" press Ossary セーブ || fail "no button セーブ in Ossary"
saved() { for f in $(cd resave && find Dat Script -type f); do
  cmp -s "resave/$f" "$f" || return 1; done; }
until_ok saved || fail "セーブ did not write what the resave writes"
kill -0 "$game" || fail "the game ended"
pass "セーブ pressed by label writes the project as the resave does"

# The window manager moves Ossary; the place is kept at the end and reopens
# after a restart (with the move-set group that was open).
wmctrl -i -r "$OSS" -e 0,610,380,-1,-1
until_ok bash -c "$(declare -f frame_of frame_origin frame_at); ! frame_at $OSS '150 120'" \
  || fail "the window manager did not move Ossary"
read -r FX FY <<<"$(frame_origin "$OSS")"
end_game
grep -qF " tool close 0 257 $FX $FY" t1.txt || fail "Ossary closed elsewhere than $FX $FY: \
$(grep ' tool close 0 ' t1.txt)"
start_game t2.txt
open_tool
until_ok frame_at "$OSS" "$FX $FY" || fail "Ossary reopened at $(frame_origin "$OSS"), not $FX $FY"
until_ok find_window 技集合体の一覧 || fail "the move-set group did not reopen"
pass "a window the window manager moved reopens there after a restart"

# A double-click on a move set opens its move editor; the move list shows
# the set's moves.
# (The settings window, kept above the list, opened at the same place: it
# is moved aside first.)
until_ok find_window 技集合体設定 || fail "no move-set settings"
wmctrl -i -r "$(head -1 found.txt)" -e 0,700,0,-1,-1
until_ok bash -c "$(declare -f frame_of frame_origin frame_at); frame_at $(printf '%d' "$(head -1 found.txt)") '700 0'" \
  || fail "the settings window did not move aside"
# The list goes where neither place of the settings window covers it: a
# click makes that window anew, and on a loaded machine the new one may come
# up before the window manager's move of the old one reached the tool.
until_ok find_window 技集合体の一覧 || fail "no move-set list"
LIST=$(printf '%d' "$(head -1 found.txt)")
wmctrl -i -r "$LIST" -e 0,40,420,-1,-1
until_ok bash -c "$(declare -f frame_of frame_origin frame_at); frame_at $LIST '40 420'" \
  || fail "the move-set list did not move"
read -r X Y <<<"$("$PY" "$ATSPI" cell 技集合体の一覧 0 1)" || fail "no cell of the move-set list"
# On a loaded machine the tool may take the two presses too far apart for a
# double-click: as a person would, the test tries again.
opened=0
for _ in 1 2 3; do
  xdotool mousemove "$X" "$Y" click --repeat 2 --delay 80 1
  if until_ok find_window 技一覧; then opened=1; break; fi
done
[ "$opened" = 1 ] || fail "the double-click opened no move list: $(wmctrl -l)"
moves_listed() { "$PY" "$ATSPI" cells 技一覧 >moves.txt 2>atspi.log && [ -s moves.txt ]; }
until_ok moves_listed || fail "the move list shows nothing: $(cat atspi.log)"
end_game
pass "a double-click on a move set opens its move editor"
