#!/usr/bin/env bash
# The headless program: start-up, frames, closing as a person would, the
# stored window settings, frame dumps, the trace, a second instance.
source "$(dirname "$0")/lib.bash"

# Without stored settings the game opens full screen; closing it there ends
# it at once, without a question, and stores full-screen mode.
timeout 20 "$TESSALINE" --headless --frames 20 --seed 7 --trace t1.txt \
  --dump-frame 10:f10.bmp > out1.txt 2> err1.txt || fail "run 1 exited $?"
expect_line t1.txt "0 mode 0 0"
expect_line t1.txt "20 mode 0 1"
expect_line t1.txt "20 debug  ( 終了 ) "
# The first script ran: its host commands reached the trace.
expect_line t1.txt '1 cmd 0'
expect_no_match t1.txt " box "
# Normal play keeps its debug lines off the console (the trace has them).
[ ! -s err1.txt ] || fail "normal play wrote to standard error: $(head -3 err1.txt)"
[ "$(reg_get WndMode)" = "dword 0" ] || fail "WndMode after full screen: $(reg_get WndMode)"
reg_get WndRect >/dev/null 2>&1 && fail "WndRect written in full screen"
[ "$(stat -c %s f10.bmp)" = 921654 ] || fail "frame dump is not a 640x480 24-bit BMP"
[ "$(head -c 2 f10.bmp)" = BM ] || fail "frame dump has no BMP signature"
pass "full screen run"

# Debug mode, the switch and its variable put them on standard error, every
# one of them from the start-up's first on: the same lines as the trace's.
timeout 20 "$TESSALINE" --headless --frames 5 --debug --trace tb.txt >/dev/null 2>err1b.txt \
  || fail "--debug exited $?"
timeout 20 "$TESSALINE" --headless --frames 5 --debug-out --trace tc.txt >/dev/null 2>err1c.txt \
  || fail "--debug-out exited $?"
TESSALINE_DEBUG_OUT=1 timeout 20 "$TESSALINE" --headless --frames 5 --trace td.txt >/dev/null \
  2>err1d.txt || fail "TESSALINE_DEBUG_OUT=1 exited $?"
for r in b c d; do
  sed -n 's/^[0-9]* debug //p' "t$r.txt" > "debug$r.txt"
  grep -qF " ( 終了 ) " "debug$r.txt" || fail "t$r.txt: no debug lines"
  cmp -s "debug$r.txt" "err1$r.txt" || { diff "debug$r.txt" "err1$r.txt"; fail "err1$r.txt: not the trace's debug lines"; }
done
pass "debug lines on standard error in debug mode and with the switch"

# Window mode from the store: closing asks, yes ends it and stores the
# window's place.
reg_set WndMode dword 1
reg_set WndRect binary 0a0000001400000000000000ffffffff
timeout 20 "$TESSALINE" --headless --frames 20 --trace t2.txt --msgbox yes 2>/dev/null \
  || fail "run 2 exited $?"
expect_line t2.txt "20 box 終了確認|ゲームを終了してもいいですか？|yes"
expect_line t2.txt "20 debug  ( 終了 ) "
[ "$(reg_get WndMode)" = "dword 1" ] || fail "WndMode after window mode"
# The window went back to (10, 20), client area 640 x 480.
[ "$(reg_get WndRect)" = "binary 0a000000140000008a020000f4010000" ] \
  || fail "WndRect: $(reg_get WndRect)"
pass "window mode run"

# No: the game goes on (frame 300 is still presented, and it still runs).
run_to_frame 300 f300.bmp "$TESSALINE" --headless --frames 20 --trace t3.txt --msgbox no \
  2>/dev/null || fail "run 3 ended after no, or did not reach frame 300"
expect_line t3.txt "20 box 終了確認|ゲームを終了してもいいですか？|no"
expect_no_match t3.txt "終了 ) "
[ -s f300.bmp ] || fail "frames stopped after no"
pass "no keeps running"

# A desktop that cannot show a 16-bit window forces full screen.
TESSALINE_DESKTOP_DEPTH=32 timeout 20 "$TESSALINE" --headless --frames 5 --trace t4.txt \
  2>/dev/null || fail "run 4 exited $?"
expect_no_match t4.txt " box "
[ "$(reg_get WndMode)" = "dword 0" ] || fail "WndMode after forced full screen"
pass "32-bit desktop"

# The same switch as a flag; the flag wins over the environment.
reg_set WndMode dword 1
timeout 20 "$TESSALINE" --headless --frames 5 --desktop-depth 32 --trace t4b.txt \
  2>/dev/null || fail "run 4b exited $?"
expect_no_match t4b.txt " box "
[ "$(reg_get WndMode)" = "dword 0" ] || fail "WndMode after --desktop-depth 32"
reg_set WndMode dword 1
TESSALINE_DESKTOP_DEPTH=32 timeout 20 "$TESSALINE" --headless --frames 5 --desktop-depth 16 \
  --trace t4c.txt 2>/dev/null || fail "run 4c exited $?"
expect_line t4c.txt "5 box 終了確認|ゲームを終了してもいいですか？|yes"
[ "$(reg_get WndMode)" = "dword 1" ] || fail "WndMode after --desktop-depth 16"
pass "test switches as flags"

# The 5-5-5 layout runs too.
reg_set WndMode dword 0
TESSALINE_PIXEL_FORMAT=555 timeout 20 "$TESSALINE" --headless --frames 5 \
  --dump-frame 3:f555.bmp 2>/dev/null || fail "run 5 exited $?"
[ "$(stat -c %s f555.bmp)" = 921654 ] || fail "555 frame dump"
pass "555 layout"

# A second instance ends at once, without start-up; the first is not told.
"$TESSALINE" --headless --trace t6.txt 2>/dev/null &
first=$!
for _ in $(seq 100); do grep -q "mode 0 0" t6.txt 2>/dev/null && break; sleep 0.1; done
expect_line t6.txt "0 mode 0 0"
timeout 10 "$TESSALINE" --headless --trace t7.txt 2>err7.txt || fail "second instance exited $?"
expect_no_match t7.txt "mode"
grep -q ' debug .*running already' t7.txt || fail "second instance says nothing"
[ ! -s err7.txt ] || fail "second instance wrote to standard error: $(cat err7.txt)"
kill -0 "$first" || fail "first instance ended"
# SIGTERM is a close request: full screen closes at once and shuts down.
kill -TERM "$first"
wait "$first" || fail "first instance exited $? after SIGTERM"
expect_no_match t6.txt " box "
grep -qF "debug  ( 終了 ) " t6.txt || fail "no shutdown after SIGTERM"
pass "single instance and SIGTERM"

# A missing archive ends the start-up: the quit is posted, no frame runs,
# shutdown is skipped, and the exit status says the start failed.
mkdir broken && cp -r ./*.pac broken/ && rm broken/Table.pac
status=0
(cd broken && timeout 20 "$TESSALINE" --headless --frames 5 --trace ../t8.txt 2>/dev/null) \
  || status=$?
[ "$status" = 1 ] || fail "missing archive: exited $status, not 1"
expect_no_match t8.txt "mode"
expect_no_match t8.txt "終了"
grep -qF 'Table.pac is missing' t8.txt || fail "missing archive not named"
# So does a missing first script.
mkdir noscript && cp ./*.pac noscript/ && "$TESSTOOL" pac build noscript/Script.pac
status=0
(cd noscript && timeout 20 "$TESSALINE" --headless --frames 5 --trace ../t8b.txt 2>/dev/null) \
  || status=$?
[ "$status" = 1 ] || fail "missing first script: exited $status, not 1"
grep -qF 'System.bin' t8b.txt || fail "missing first script not named"
# The archives may be loose folders instead, found in any letter case.
mkdir loose && (cd loose && for p in ../*.pac; do
  n=$(basename "$p" .pac); mkdir "$n"
  "$TESSTOOL" pac list "$p" | cut -f1 | while read -r e; do
    [ -n "$e" ] && "$TESSTOOL" pac cat "$p" "$e" > "$n/$e"; done; done
  mv Script SCRIPT)
(cd loose && timeout 20 "$TESSALINE" --headless --frames 5 --trace ../t9.txt 2>/dev/null) \
  || fail "loose folders: exited $?"
grep -qxF '1 cmd 0' t9.txt || fail "script not found in a loose folder"
pass "archive mounting"

# Bad command lines are refused.
"$TESSALINE" --frames x 2>/dev/null && fail "bad frame count accepted"
"$TESSALINE" --bogus 2>/dev/null && fail "unknown option accepted"
"$TESSALINE" --dump-frame 5 2>/dev/null && fail "bad dump accepted"
for bad in "--pixel-format 556" "--desktop-depth 0" "--screen-size 800" "--screen-size 0x600" \
    "--clock-start -1" "--audio-refuse 44100," "--audio-refuse x"; do
  # shellcheck disable=SC2086
  "$TESSALINE" --headless $bad 2>/dev/null && fail "bad switch accepted: $bad"
done
"$TESSALINE" --help | grep -qF -- "--pixel-format 565|555" || fail "--help does not list the switches"
pass "command line"
