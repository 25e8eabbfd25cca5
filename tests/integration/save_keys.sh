#!/usr/bin/env bash
# Saving and loading by the keys a player uses, in a scenario of its own
# that waits on a line: keypad 6 brings the save bar with slot 1 focused, Z
# saves into it (the save confirmation, state 0x8, then play again), keypad 4
# leaves the bar; keypad 6 and X on the focused slot load it: the
# confirmation, the scene clearing (0x100), the script restarting (0x200),
# and play again with the saved line shown.
source "$(dirname "$0")/lib.bash"

cat > story.asm <<'EOT'
label 0
cmd 8
clear
cmd 10                          # the system menus on
clear
push 0
push 1
cmd 16 2                        # chapter 1 (and its automatic save)
clear
push 0
push 0
push 0
push 0
push 0
cmd 25 5                        # the room
clear
push 50
push 0
cmd 28 2
clear
push 0
cmd 68 1
clear
push 0
push -1
push ""
push "保存できる行。"
cmd 70 4
clear
push 0
push -1
push ""
push "次の行。"
cmd 70 4
clear
label 1
cmd 4
EOT
"$TESSTOOL" asm story.asm System.bin || fail "the scenario does not assemble"
"$TESSTOOL" pac build Script.pac --method 2 System.bin >/dev/null || fail "no Script.pac"

# The line is up once the fade has run (frame 40 or so); each key is held
# for two frames.
cat > in.txt <<'EOT'
100 key down NUMPAD6
102 key up NUMPAD6
110 key down Z
112 key up Z
130 key down NUMPAD4
132 key up NUMPAD4
140 key down NUMPAD6
142 key up NUMPAD6
150 key down X
152 key up X
EOT
timeout 60 "$TESSALINE" --headless --frames 300 --input in.txt --trace t.txt 2>/dev/null \
  || fail "the run exited $?"

grep -E '^[0-9]+ (sys|notice|save|load) ' t.txt | cut -d' ' -f2- > order.txt
cat > want.txt <<'EOT'
sys 0x0 0x1
save 99 begin
save 99 ok
notice green オートセーブしました
sys 0x1 0x8
save 0 begin
save 0 ok
notice green 1番にセーブしました
sys 0x8 0x1
sys 0x1 0x8
sys 0x8 0x100
load 0 ok
sys 0x100 0x200
sys 0x200 0x1
notice green 1番をロードしました
EOT
diff want.txt order.txt || fail "saving and loading by the keys did not go through 0x8, 0x100, 0x200"
[ "$(stat -c %s Save/Save001.dat)" -gt 24668 ] || fail "no whole Save/Save001.dat"
# The saved line is back after the load, and the left key let the bar go
# (no second save).
[ "$(grep -c ' msg 0 -1 |保存できる行。$' t.txt)" -eq 2 ] || fail "the saved line is not shown again"
pass "keypad 6, Z, keypad 4, keypad 6 and X save slot 1 and load it"
