#!/usr/bin/env bash
# The sample's duel played with scripted keys: the player walks right
# (NUMPAD6), jumps (NUMPAD8), shoots (X) and punches (Z); the computer
# opponent walks toward the player, punches and guards. Two runs print the
# same bytes.
source "$(dirname "$0")/lib.bash"

cat > keys.txt <<'KEYS'
5 key down NUMPAD6
20 key up NUMPAD6
30 key down NUMPAD8
31 key up NUMPAD8
70 key down X
71 key up X
80 key down Z
81 key up Z
KEYS
run_duel() { "$TESSALINE" --headless --seed 5 --battle duel.txt --input keys.txt --frames 120; }
run_duel > out1.txt 2> err1.txt || { cat err1.txt; fail "the duel exited $?"; }
run_duel > out2.txt 2> /dev/null || fail "the second duel exited $?"
cmp out1.txt out2.txt || fail "two runs of the duel differ"

# The player walks: move 3 of set 4, x growing.
grep -q '^7 obj task=0 .* set=4 move=3 .* x=244 ' out1.txt || fail "the player does not walk"
grep -q '^19 obj task=0 .* set=4 move=3 .* x=268 ' out1.txt || fail "the player does not walk on"
# Jumps: move 5, up to 76 pixels above the ground, and lands.
grep -q '^49 obj task=0 .* set=4 move=5 .* y=324 h=76 ' out1.txt || fail "the player does not jump"
grep -q '^67 obj task=0 .* set=4 move=0 .* y=400 h=0 ' out1.txt || fail "the player does not land"
# Shoots: move 2, and a bullet of set 0 that hits the enemy.
grep -q '^70 obj task=0 .* set=4 move=2 ' out1.txt || fail "the player does not shoot"
grep -q '^7[0-9] obj task=2 cat=3 .* set=0 move=0 ' out1.txt || fail "no bullet flies"
expect_line out1.txt "84 hit a=2 v=1 kind=2 dmg=60 life=790"
# Punches (move 1); the computer guards it (kind 6, its guard move 5).
grep -q '^82 obj task=0 .* set=4 move=1 ' out1.txt || fail "the player does not punch"
expect_line out1.txt "85 hit a=0 v=1 kind=6 dmg=0 life=790"
grep -q '^87 obj task=1 .* set=5 move=5 ' out1.txt || fail "the computer does not guard"
# The computer walks left toward the player (move 4) and punches (move 1).
grep -q '^6 obj task=1 .* set=5 move=4 .* x=471 .* pad=0x04 ' out1.txt || fail "the computer does not walk"
grep -q '^33 obj task=1 .* set=5 move=1 ' out1.txt || fail "the computer does not punch"
pass "battle duel: the sample's player walks, jumps, shoots and punches; the computer walks, punches and guards"
