#!/usr/bin/env bash
# A battle scenario as a golden trace: an actor dropped 100 pixels above the
# ground line falls with rising speed (gravity adds to its speed at every
# animation step) and lands exactly on the ground line, where it stays. Two
# runs print the same lines byte for byte.
source "$(dirname "$0")/lib.bash"

mkdir -p Dat
cat > osy.txt <<'OSY'
grp name="fx0" path="Dat\\None.wa2" header="FX0"
grp name="fx1" path="Dat\\None.wa2" header="FX1"
grp name="fx2" path="Dat\\None.wa2" header="FX2"
grp name="common" path="Dat\\None.wa2" header="COMMON"
grp name="faller" path="Dat\\Faller.wa2" header="FALLER"
obj path="Bmp\\Hero.spr"
map name="Duel" file="Map\\Duel" header="DUEL"
OSY
# One move: a block at full speed showing the hero's standing frame (its
# judgement rectangle 12 is the box that meets the map), whose contact
# element stops the actor at the ground.
cat > faller.txt <<'WA2'
set kind=2
move name="fall" header="FALL"
  step kind=0 block=0
  block calc=4 calcvalue=100 contact=0
    sprite obj=0 anim=0 astep=0 show=1000
  contact handling[14]=2
meka moves[0]=0 moves[9]=0
WA2
"$TESSTOOL" gen osy osy.txt Dat/Morvane.osy || fail "gen osy exited $?"
"$TESSTOOL" gen wa2 faller.txt Dat/Faller.wa2 || fail "gen wa2 exited $?"
cat > fall.txt <<'BAT'
map 0
actor 0 0 4 200 300
run 30
BAT
run_fall() { "$TESSALINE" --headless --debug --seed 5 --battle fall.txt; }
run_fall > out1.txt 2> err1.txt || { cat err1.txt; fail "the fall exited $?"; }
run_fall > out2.txt 2> err2.txt || fail "the second fall exited $?"
cmp out1.txt out2.txt || fail "two runs of the fall differ"

# The actor's y and height per frame.
sed -n 's/^\([0-9]*\) obj .* y=\([-0-9]*\) h=\([-0-9]*\) .*/\1 \2 \3/p' out1.txt > ys.txt
cat > want.txt <<'OUT'
1 300 100
2 300 100
3 300 100
4 301 99
5 303 97
6 305 95
7 307 93
8 310 90
9 314 86
10 318 82
11 322 78
12 327 73
13 333 67
14 339 61
15 345 55
16 352 48
17 360 40
18 368 32
19 376 24
20 385 15
21 395 5
22 400 0
23 400 0
24 400 0
25 400 0
26 400 0
27 400 0
28 400 0
29 400 0
30 400 0
OUT
diff -u want.txt ys.txt || fail "the fall's trace differs"

# Rising speed until the landing frame, then rest exactly on the ground.
awk 'NR > 1 { d = $2 - y; if (d < 0) bad = 1; if ($2 < 400 && d < last) bad = 1; last = d }
     { y = $2 } END { exit bad }' ys.txt || fail "the fall is not a rising-speed fall"
[ "$(tail -n 1 ys.txt)" = "30 400 0" ] || fail "the actor does not rest on the ground line"
pass "battle scenario: an actor dropped 100 pixels lands exactly on the ground line"
