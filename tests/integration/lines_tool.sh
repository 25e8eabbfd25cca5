#!/usr/bin/env bash
# `tesstool lines`: focus and speed lines run and drawn onto a black screen.
# The whole path from the shell: the streak counts the rates
# give, the gap left black around the centre, the same seed giving the same
# picture, the speed lines' streaks, and refused parameter lists.
source "$(dirname "$0")/lib.bash"

# pixel FILE X Y: the 5-6-5 word of `tesstool bmp` at column X, row Y.
pixel() { "$TESSTOOL" bmp "$1" | sed -n "$(($3 + 1))p" | cut -d' ' -f$(($2 + 1)); }

# Rate 16: one streak an update; brightness 128, fade 8: each lives 16
# updates, the one it is made in among them, so 15 are alive after each.
"$TESSTOOL" lines focus --set "0 16 16 40 40 8 8 128 128 8 8" --updates 10 --seed 7 \
  --out f1.bmp > f1.txt || fail "lines focus exited $?"
expect_line f1.txt "streaks 10"
[ "$(stat -c %s f1.bmp)" = 921654 ] || fail "f1.bmp is not a 640 x 480 24-bit BMP"
[ "$(pixel f1.bmp 320 240)" = 0000 ] || fail "the centre is drawn inside the gap of 40"
"$TESSTOOL" lines focus --set "0 16 16 40 40 8 8 128 128 8 8" --updates 30 --seed 7 \
  --out f2.bmp > f2.txt || fail "lines focus exited $?"
expect_line f2.txt "streaks 15"
pass "focus streaks by their rate and life"

# The same seed draws the same picture; another seed another; the centre
# given in the list moves the burst.
"$TESSTOOL" lines focus --set "0 16 16 40 40 8 8 128 128 8 8" --updates 10 --seed 7 \
  --out f3.bmp > /dev/null || fail "lines focus exited $?"
cmp -s f1.bmp f3.bmp || fail "the same seed drew another picture"
"$TESSTOOL" lines focus --set "0 16 16 40 40 8 8 128 128 8 8" --updates 10 --seed 8 \
  --out f4.bmp > /dev/null || fail "lines focus exited $?"
cmp -s f1.bmp f4.bmp && fail "another seed drew the same picture"
"$TESSTOOL" lines focus --set "0 100 50 16 16 40 40 8 8 128 128 8 8" --updates 10 --seed 7 \
  --out f5.bmp > /dev/null || fail "lines focus with a centre exited $?"
[ "$(pixel f5.bmp 320 240)" != 0000 ] || [ "$(pixel f5.bmp 100 50)" = 0000 ] \
  || fail "the centre at 100, 50 is drawn"
pass "seeded and centred"

# Speed lines: density 100 and speed 100 make 3.9 streaks an update; after
# one update 3 fly. Two lists in turn: the second switches them off.
"$TESSTOOL" lines speed --set "0 100 100 0 0 100 100 300 300 8 8 96 96" --updates 1 \
  --out s1.bmp > s1.txt || fail "lines speed exited $?"
expect_line s1.txt "streaks 3"
grep -q "^pixels [1-9]" s1.txt || fail "no speed-line pixel drawn"
"$TESSTOOL" lines speed --set "0 100 100 0 0 100 100 300 300 8 8 96 96" \
  --set "0 0 0 0 0 0 0 0 0 0 0 0 0" --updates 1 --out s2.bmp > s2.txt \
  || fail "lines speed exited $?"
expect_line s2.txt "streaks 0"
expect_line s2.txt "pixels 0"
pass "speed streaks"

set +e
"$TESSTOOL" lines focus --set "0 1 2" --out x.bmp 2> err1.txt
code1=$?
"$TESSTOOL" lines speed --set "0 100 100 0 0 100 100 300 300 8 8 96 96 5" --out x.bmp 2> err2.txt
code2=$?
"$TESSTOOL" lines sideways --set "0" --out x.bmp 2> err3.txt
code3=$?
set -e
[ "$code1" = 2 ] && [ "$code2" = 2 ] && [ "$code3" = 2 ] \
  || fail "refused lists exit $code1 $code2 $code3, not 2"
[ ! -e x.bmp ] || fail "a refused run wrote its picture"
pass "refused parameter lists"
