#!/usr/bin/env bash
# --record-input FILE, headless: a run played from an input script writes
# the input it took as a script of its own, each event at the frame that
# applies it (a key, focus or joystick at the frame that reads it, while the
# program stands still at the next frame, the pointer once a frame); played,
# the record gives the same trace, and records itself unchanged. A run killed
# midway leaves every frame begun; a file that cannot be written is refused
# at start.
source "$(dirname "$0")/lib.bash"

# Each run starts from the same stored settings and saves.
fresh() { rm -rf Save "$XDG_CONFIG_HOME"; }

cat >in.txt <<'EOF'
# Taps shorter than a frame, held keys, a joystick, the mouse and its wheel.
1 key down Z
1 key up Z
2 key down 0x4F
4 key up NUMPAD1
6 pad 0 axis 0 32767
6 key down X
7 key up X
8 pad 0 axis 0 0
8 pad 0 down 2
8 pad 0 up 2
10 mouse 320 240
10 mouse down left
11 mouse up left
11 wheel -120
# The title menu: down to the config entry and back.
60 key down NUMPAD2
61 key up NUMPAD2
70 key down NUMPAD8
71 key up NUMPAD8
# Without the focus the game stands still; the script goes on.
80 key down C
84 focus 0
90 key down Z
95 focus 1
96 key up C
100 close
EOF
fresh
timeout 60 "$TESSALINE" --headless --input in.txt --record-input rec.txt --trace t1.txt \
  2>err1.txt || fail "the recorded run exited $? ($(cat err1.txt))"
# The record is the script without its comments, but for the key named by
# its code, and the key and focus taken while the game stood still at frame
# 84, which go to the next frame.
grep -v '^#' in.txt | sed -e 's/ 0x4F$/ NUMPAD1/' -e 's/^9[05] /85 /' >want.txt
diff want.txt rec.txt || fail "the record is not the input as the frames took it"
# The short taps were pressed in their frame and released in the next.
expect_line t1.txt "1 pad held 0x0010 pressed 0x0010 released 0x0000 source 1"
expect_line t1.txt "2 pad held 0x0006 pressed 0x0006 released 0x0010 source 1"
expect_line t1.txt "8 pad held 0x0040 pressed 0x0040 released 0x0008 source 2"
expect_line t1.txt "9 pad held 0x0000 pressed 0x0000 released 0x0040 source 0"
pass "the record of a scripted run"

fresh
timeout 60 "$TESSALINE" --headless --input rec.txt --record-input rec2.txt --trace t2.txt \
  2>/dev/null || fail "the played record exited $?"
diff t1.txt t2.txt || fail "the played record gives another trace"
cmp rec.txt rec2.txt || fail "the played record records itself otherwise"
pass "the record played gives the same trace, and records itself unchanged"

# The pointer counts once a frame, at its last place. A program killed
# leaves every frame begun in the file: here it stands still without the
# focus, the script's last key taken meanwhile (for the next frame, which
# never begins).
cat >moves.txt <<'EOF'
3 mouse 10 10
3 mouse 20 30
3 key down S
3 mouse 40 50
5 key up S
130 focus 0
150 key down D
EOF
fresh
"$TESSALINE" --headless --input moves.txt --record-input rec3.txt --trace t3.txt 2>/dev/null &
game=$!
until_ok grep -qxF "130 input key down 0x20 D" t3.txt || fail "the run did not stand still at 130"
kill -KILL "$game"
wait "$game" 2>/dev/null || true
printf '3 key down S\n3 mouse 40 50\n5 key up S\n130 focus 0\n' >want3.txt
diff want3.txt rec3.txt || fail "the killed run's record"
fresh
timeout 60 "$TESSALINE" --headless --frames 129 --input rec3.txt --trace t4.txt 2>/dev/null \
  || fail "the played record exited $?"
diff <(grep -v ' input ' t3.txt | awk '$1 < 129') <(grep -v ' input ' t4.txt | awk '$1 < 129') \
  || fail "the played record of the moves gives another trace"
pass "the pointer once a frame; a killed run keeps its frames"

"$TESSALINE" --headless --frames 2 --record-input no/such/folder/rec.txt --trace t5.txt \
  2>err5.txt && fail "an unwritable record was accepted"
grep -qF "no/such/folder/rec.txt: cannot write the file" err5.txt || fail "no reason: $(cat err5.txt)"
grep -q " mode " t5.txt 2>/dev/null && fail "the program started without its record"
"$TESSALINE" --headless --record-input 2>/dev/null && fail "--record-input without a file accepted"
pass "an unwritable record is refused at start"
