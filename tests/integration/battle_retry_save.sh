#!/usr/bin/env bash
# The staged battle's retry file: just before the fight starts, command 96
# saves slot 109 (Save110.dat) with the battle-start wait and the staged
# battle in its snapshot: display 1, map 0, the player's actor (set 4, side
# 0) where it was placed and the enemy (set 5, side 2) on its walk in. The
# file has a zero header and passes the load's checks.
source "$(dirname "$0")/lib.bash"

printf '60 key down Z\n62 key up Z\n' > start.txt
timeout 240 "$TESSALINE" --headless --frames 900 --input start.txt --trace t.txt \
  2>/dev/null || fail "the run exited $?"
cut -d' ' -f2- t.txt > lines.txt
frame() { grep -m1 -nxF -- "$1" lines.txt | cut -d: -f1; }
saved=$(frame "save 109 ok")
fight=$(frame "battle fight 1")
[ -n "$saved" ] && [ -n "$fight" ] && [ "$saved" -lt "$fight" ] ||
  fail "the retry file is not written before the fight"

"$TESSTOOL" save check Save/Save110.dat > /dev/null || fail "the retry file does not check"
"$TESSTOOL" save info Save/Save110.dat > info.txt || fail "the retry file does not read"
expect_line info.txt "wait=0x2000000"
expect_line info.txt "chapter=0"
expect_line info.txt "caption="
expect_line info.txt "display=1"
expect_line info.txt "map=0"
expect_line info.txt "actor 0 set 4 side 0 x 240 y 400"
grep -qE '^actor 1 set 5 side 2 x [0-9]+ y 400$' info.txt || fail "no enemy in the snapshot"
x=$(sed -n 's/^actor 1 set 5 side 2 x \([0-9]*\) y 400$/\1/p' info.txt)
[ "$x" -lt 600 ] || fail "the enemy has not walked in (x $x)"
[ "$(grep -c '^actor ' info.txt)" -eq 2 ] || fail "not two actors in the snapshot"
# The header of a retry file is all zero.
[ "$(head -c 24668 Save/Save110.dat | tail -c 24660 | tr -d '\0' | wc -c)" -eq 0 ] ||
  fail "the retry file has a header"
pass "the staged battle's retry file holds the battle as it was staged (enemy at x $x)"
