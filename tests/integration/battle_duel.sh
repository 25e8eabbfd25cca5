#!/usr/bin/env bash
# The sample's duel played with scripted keys: the player walks right
# (NUMPAD6), jumps (NUMPAD8), shoots (X) and punches (Z); the computer
# opponent walks toward the player, punches and guards; a hit makes either
# recoil and knocks it back; two punches that meet clash. Two runs print the
# same bytes.
source "$(dirname "$0")/lib.bash"

cat > keys.txt <<'KEYS'
5 key down NUMPAD6
20 key up NUMPAD6
30 key down NUMPAD8
31 key up NUMPAD8
70 key down X
71 key up X
104 key down Z
105 key up Z
130 key down Z
131 key up Z
190 key down Z
191 key up Z
205 key down Z
206 key up Z
225 key down Z
226 key up Z
KEYS
run_duel() { "$TESSALINE" --headless --seed 5 --battle duel.txt --input keys.txt --frames 240; }
run_duel > out1.txt 2> err1.txt || { cat err1.txt; fail "the duel exited $?"; }
run_duel > out2.txt 2> /dev/null || fail "the second duel exited $?"
cmp out1.txt out2.txt || fail "two runs of the duel differ"

# "FRAME TASK MOVE X Y H LIFE CSLOT PAD" of each actor and bullet line.
sed -n 's/^\([0-9]*\) obj task=\([0-9]*\) cat=[23] .* move=\([0-9]*\) step=.* x=\([-0-9]*\) y=\([-0-9]*\) h=\([-0-9]*\) life=\([0-9/]*\) .* cslot=\([0-9]*\) .* pad=\(0x[0-9a-f]*\) .*/\1 \2 \3 \4 \5 \6 \7 \8 \9/p' \
  out1.txt > actors.txt
want() { grep -qx "$1" actors.txt || { grep "^${1%% *} " actors.txt; fail "$2"; }; }
# The player (task 0, set 4) walks right two pixels a step (move 3).
want "7 0 3 244 400 0 2000/2000 0 0x08" "the player does not walk"
want "19 0 3 268 400 0 2000/2000 0 0x08" "the player does not walk on"
# Jumps (move 5) straight up, 76 pixels high, and lands on the ground line.
want "31 0 5 272 392 8 2000/2000 0 0x00" "the player does not jump straight up"
want "49 0 5 272 324 76 2000/2000 0 0x00" "the player does not jump"
want "67 0 0 272 400 0 2000/2000 0 0x00" "the player does not land"
# Shoots (move 2, slot 40): the bullet (task 2) flies right six pixels a
# step and hits; the enemy recoils (slot 15).
want "70 0 2 272 400 0 2000/2000 40 0x20" "the player does not shoot"
want "72 2 0 308 372 28 0/0 40 0x00" "the bullet does not fly"
expect_line out1.txt "75 hit a=2 v=1 kind=2 dmg=60 life=790"
want "76 1 2 342 400 0 790/850 15 0x00" "the enemy does not recoil from the bullet"
# The hit shows the spark of set 3 (task 3), which stays where it was made.
for f in 75 80; do
  grep -q "^$f obj task=3 cat=4 slot=1 set=3 move=0 .* x=333 y=365 " out1.txt || fail "frame $f: no spark"
done
# The enemy is knocked back by the bullet and walks in again.
want "100 1 4 365 400 0 790/850 0 0x04" "the enemy is not knocked back"
# Punches (move 1, slot 33): the first meets the computer's punch and the
# two clash; the second hits and the enemy recoils; one the computer
# guards (its guard move 5, slot 47); then another hit.
want "104 0 1 272 400 0 2000/2000 33 0x10" "the player does not punch"
expect_line out1.txt "112 hit a=0 v=1 kind=9 dmg=0 life=790"
expect_line out1.txt "112 hit a=1 v=0 kind=9 dmg=0 life=2000"
expect_line out1.txt "135 hit a=0 v=1 kind=2 dmg=120 life=670"
want "136 1 2 311 400 0 670/850 15 0x00" "the enemy does not recoil from the punch"
expect_line out1.txt "210 hit a=0 v=1 kind=6 dmg=0 life=670"
want "211 1 5 239 400 0 670/850 47 0x04" "the computer does not guard"
expect_line out1.txt "230 hit a=0 v=1 kind=2 dmg=115 life=555"
# The computer (task 1, set 5) walks left toward the player (move 4),
# punches (move 1) and hits; the player recoils (move 6, slot 15).
want "7 1 4 462 400 0 850/850 0 0x04" "the computer does not walk"
want "110 1 1 344 400 0 790/850 33 0x00" "the computer does not punch"
expect_line out1.txt "171 hit a=1 v=0 kind=3 dmg=80 life=1920"
want "172 0 6 268 400 0 1920/2000 15 0x00" "the player does not recoil"
# The walks show the walking poses (the player's frames 8 and 9, the
# enemy's 4 and 5), the jump its own frame (10).
frames_of() { sed -n "s/^[0-9]* obj task=$1 cat=2 .* move=$2 .* spr=\([0-9]*\) .*/\1/p" out1.txt | sort -un | tr '\n' ' '; }
[ "$(frames_of 0 3)" = "8 9 " ] || fail "the player's walk shows frames $(frames_of 0 3)"
[ "$(frames_of 1 4)" = "4 5 " ] || fail "the enemy's walk shows frames $(frames_of 1 4)"
[ "$(frames_of 0 5)" = "10 " ] || fail "the jump shows frames $(frames_of 0 5)"
pass "battle duel: the player walks, jumps, shoots and punches; the computer walks, punches and guards; both recoil; punches clash"

# A defeated enemy goes down (slot 22: the battle's events hear of it) and
# on to its death (slot 27) in the frame of the last hit, and is gone when
# that move ends; both sides' actors placed above the ground
# start in the air (slot 9), fall and stand on the ground line (slot 0).
cat > defeat.txt <<'RUN'
map 0
actor 0 0 4 240 300 player
actor 1 2 5 280 250 angle 180 cpu life 200
camera follow 0
run 400
RUN
for i in $(seq 0 30); do printf '%d key down Z\n%d key up Z\n' $((30 + i * 12)) $((32 + i * 12)); done > punches.txt
"$TESSALINE" --headless --battle defeat.txt --input punches.txt > out3.txt 2> /dev/null ||
  fail "the defeat run exited $?"
sed -n 's/^\([0-9]*\) obj task=\([0-9]*\) cat=2 .* move=\([0-9]*\) .* h=\([-0-9]*\) life=\([0-9/]*\) .* cslot=\([0-9]*\) .*/\1 \2 \3 \4 \5 \6/p' \
  out3.txt > actors3.txt
grep -qx "1 0 11 100 2000/2000 9" actors3.txt || fail "the player is not placed in the air"
grep -qx "1 1 10 150 200/200 9" actors3.txt || fail "the enemy is not placed in the air"
grep -qE '^[0-9]+ 0 0 0 [0-9]+/2000 0$' actors3.txt || fail "the player does not land and stand"
slots=$(awk '$2 == 1 { print $6 }' actors3.txt | uniq | tr '\n' ' ')
case "$slots" in
  "9 0 "*" 27 ") ;;
  *) fail "the enemy's slots: $slots" ;;
esac
last=$(awk '$2 == 1 { f = $1 } END { print f }' actors3.txt)
[ "$last" -lt 400 ] || fail "the defeated enemy is still there at the end"
pass "battle duel: a defeated enemy goes down, dies and is gone; actors placed in the air fall and stand"
