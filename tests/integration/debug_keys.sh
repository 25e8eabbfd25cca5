#!/usr/bin/env bash
# The debug keys in the sample's duel: in debug mode F10 takes 500 life from
# the player and F11 sends the enemy into its death (command slot 27); the
# same keys without debug mode do nothing. (In debug mode the overlay's four
# windows are the first tasks, so the actors are tasks 4 and 5.)
source "$(dirname "$0")/lib.bash"

cat > keys.txt <<'KEYS'
10 key down F10
11 key up F10
30 key down F11
31 key up F11
KEYS
"$TESSALINE" --headless --debug --seed 5 --battle duel.txt --input keys.txt --frames 40 \
  > debug.txt 2> err.txt || { cat err.txt; fail "the debug run exited $?"; }
"$TESSALINE" --headless --seed 5 --battle duel.txt --input keys.txt --frames 40 \
  > plain.txt 2> err.txt || { cat err.txt; fail "the plain run exited $?"; }

grep -q '^9 obj task=4 .* life=2000/2000 ' debug.txt || fail "the player's life before F10"
grep -q '^10 obj task=4 .* life=1500/2000 ' debug.txt || fail "F10 took no life from the player"
grep -q '^29 obj task=5 .* cslot=0 ' debug.txt || fail "the enemy before F11"
grep -q '^30 obj task=5 .* cslot=27 ' debug.txt || fail "F11 did not defeat the enemy"
grep -q '^10 obj task=0 .* life=2000/2000 ' plain.txt || fail "F10 acted outside debug mode"
! grep -q '^3[0-9] obj task=1 .* cslot=27 ' plain.txt || fail "F11 acted outside debug mode"
pass "debug keys: F10 and F11 in the duel, nothing outside debug mode"
