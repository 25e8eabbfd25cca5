#!/usr/bin/env bash
# Scripted input played into the headless program: the trace shows every
# event as it was given ("input") and the masks the frames read from it
# ("pad held ... pressed ... released ... source ..."); keys reach the window
# as key messages (F4 switches the display), focus as activation (the game
# stands still meanwhile and the script goes on), close as the close button.
# A bad script is refused before anything starts.
source "$(dirname "$0")/lib.bash"

cat >in.txt <<'EOF'
# Keys by name and by code; keypad 1 is down and left.
1 key down Z
2 key down 0x4F
3 key up Z
4 key up NUMPAD1
# The joystick counts only while no key is down.
6 pad 0 axis 0 32767
6 key down X
7 key up X
8 pad 0 axis 0 0
8 pad 0 down 2
9 pad 0 up 2
10 mouse 320 240
10 mouse down left
11 mouse up left
11 wheel -120
# Losing the focus lets go of everything; nothing runs until it comes back.
12 key down C
14 focus 0
20 focus 1
22 key down F4
22 key up F4
30 close
EOF
timeout 20 "$TESSALINE" --headless --input in.txt --trace t.txt 2>err.txt \
  || fail "scripted run exited $? ($(cat err.txt))"
pad() { echo "$1 pad held $2 pressed $3 released $4 source $5"; }
for line in \
  "1 input key down 0x2C Z" "$(pad 1 0x0010 0x0010 0x0000 1)" \
  "2 input key down 0x4F NUMPAD1" "$(pad 2 0x0016 0x0006 0x0000 1)" \
  "3 input key up 0x2C Z" "$(pad 3 0x0006 0x0000 0x0010 1)" \
  "4 input key up 0x4F NUMPAD1" "$(pad 4 0x0000 0x0000 0x0006 0)" \
  "6 input pad 0 axis 0 32767" "6 input key down 0x2D X" "$(pad 6 0x0020 0x0020 0x0000 1)" \
  "7 input key up 0x2D X" "$(pad 7 0x0008 0x0008 0x0020 2)" \
  "8 input pad 0 axis 0 0" "8 input pad 0 down 2" "$(pad 8 0x0040 0x0040 0x0008 2)" \
  "9 input pad 0 up 2" "$(pad 9 0x0000 0x0000 0x0040 0)" \
  "10 input mouse 320 240" "10 input mouse down left" "11 input mouse up left" \
  "11 input wheel -120" \
  "12 input key down 0x2E C" "$(pad 12 0x0040 0x0040 0x0000 1)" \
  "14 input focus 0" "$(pad 14 0x0000 0x0000 0x0040 0)" \
  "14 input focus 1" \
  "22 input key down 0x3E F4" "22 input key up 0x3E F4" \
  "30 input close" \
  "30 box 終了確認|ゲームを終了してもいいですか？|yes" \
  "30 debug  ( 終了 ) "; do
  expect_line t.txt "$line"
done
# Exactly these masks, no others.
[ "$(grep -c '^[0-9]* pad ' t.txt)" = 10 ] || { cat t.txt; fail "unexpected pad lines"; }
pass "events and masks in the trace"
# F4 went to window mode (the close asked first), and the game stored it.
[ "$(reg_get WndMode)" = "dword 1" ] || fail "WndMode after F4: $(reg_get WndMode)"
pass "F4 from the script"

# The same script with the window's answer no: the game goes on after the
# close request, so the script's end does not end it.
reg_set WndMode dword 0
run_to_frame 200 f200.bmp "$TESSALINE" --headless --input in.txt --trace t2.txt --msgbox no \
  2>/dev/null || fail "run with no ended, or did not reach frame 200"
expect_line t2.txt "30 box 終了確認|ゲームを終了してもいいですか？|no"
[ -s f200.bmp ] || fail "frames stopped after the script"
pass "no keeps running after the script"

# Bad scripts are refused at start, with the line, before any window.
printf '# fine\n1 key down Z\n\n4 mouse 10\n' >bad.txt
set +e
"$TESSALINE" --headless --input bad.txt --trace tb.txt 2>errb.txt
code=$?
set -e
[ "$code" = 2 ] || fail "bad script: exit $code"
grep -qF "bad.txt: line 4: mouse takes X Y, or down|up and a button" errb.txt \
  || fail "bad script message: $(cat errb.txt)"
[ ! -e tb.txt ] || fail "the program started with a bad script"
printf '5 close\n3 key down NOSUCHKEY\n' >bad2.txt
"$TESSALINE" --headless --input bad2.txt 2>errb2.txt && fail "backwards frame accepted"
grep -qF "bad2.txt: line 2: frame 3 comes after frame 5" errb2.txt \
  || fail "bad script message: $(cat errb2.txt)"
"$TESSALINE" --headless --input missing.txt 2>/dev/null && fail "missing script accepted"
"$TESSALINE" --headless --input 2>/dev/null && fail "--input without a file accepted"
pass "bad scripts refused"

# A window left without focus stands still (no frame runs) until a close
# request arrives: SIGTERM still ends it through the normal shutdown.
printf '1 focus 0\n' >still.txt
"$TESSALINE" --headless --input still.txt --trace ts.txt 2>/dev/null &
still=$!
for _ in $(seq 100); do grep -q "input focus 0" ts.txt 2>/dev/null && break; sleep 0.1; done
expect_line ts.txt "1 input focus 0"
kill -TERM "$still"
wait "$still" || fail "the inactive game exited $? after SIGTERM"
grep -qF "debug  ( 終了 ) " ts.txt || fail "no shutdown of the inactive game"
! grep -qE '^([2-9]|[1-9][0-9]+) ' ts.txt || fail "frames ran without focus: $(cat ts.txt)"
pass "inactive window stands still until closed"
