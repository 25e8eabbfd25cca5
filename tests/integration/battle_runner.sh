#!/usr/bin/env bash
# The battle runner (--battle FILE): a project database, two actors' move
# sets and the sample's map written by the fixture writers into the loose
# Dat folder (read first in debug mode), a battle file that places the two
# actors and lets the camera follow one, and the lines each frame prints;
# bad battle files end the program with code 2.
source "$(dirname "$0")/lib.bash"

# The sample's duel runs; once the sample's database holds the actors' move
# sets (4 and 5), both actors stand on the map.
"$TESSALINE" --headless --seed 5 --battle duel.txt --frames 3 > sample_out.txt 2> sample_err.txt \
  || fail "the sample's duel exited $?"
# Its lines go to standard output; outside debug mode no debug line reaches
# the console, in debug mode they do, and the lines stay the same (but for
# the task numbers: the debug overlay's windows come first).
[ ! -s sample_err.txt ] || fail "debug lines outside debug mode: $(head -3 sample_err.txt)"
"$TESSALINE" --headless --debug --seed 5 --battle duel.txt --frames 3 > sample_debug.txt \
  2> sample_debug_err.txt || fail "the sample's duel in debug mode exited $?"
grep -q "■Bat_Release" sample_debug_err.txt || fail "no debug lines in debug mode"
diff <(sed 's/ task=[0-9]*//' sample_out.txt) <(sed 's/ task=[0-9]*//' sample_debug.txt) \
  || fail "the sample's duel prints other lines in debug mode"
grep -q '^0 db ' sample_out.txt || fail "the sample's duel printed no counts"
[ "$(grep -c ' cam ' sample_out.txt)" = 3 ] || fail "the sample's duel ran other than 3 frames"
if [ "$(sed -n 's/^0 db .* grp=\([0-9]*\) .*/\1/p' sample_out.txt)" -ge 6 ]; then
  grep -q '^3 obj .* slot=0 set=4 ' sample_out.txt || fail "the sample's player is not placed"
  grep -q '^3 obj .* slot=1 set=5 ' sample_out.txt || fail "the sample's enemy is not placed"
  pass "battle runner: the sample's duel"
else
  echo "note: the sample's database has no actors' move sets yet; the duel ran without actors"
fi

mkdir -p Dat
cat > osy.txt <<'OSY'
grp name="fx0" path="Dat\\None.wa2" header="FX0"
grp name="fx1" path="Dat\\None.wa2" header="FX1"
grp name="fx2" path="Dat\\None.wa2" header="FX2"
grp name="common" path="Dat\\None.wa2" header="COMMON"
grp name="player" path="Dat\\Player.wa2" header="PLAYER"
grp name="enemy" path="Dat\\Enemy.wa2" header="ENEMY"
obj path="Bmp\\test.spr"
map name="duel" file="Duel" header="DUEL"
OSY
# The player stands in block 0 at half speed, showing frame 1 of test.spr
# (animation 0, step 1) for two animation steps, then frame 0; the enemy
# stands at a quarter speed showing frame 3 (animation 1, step 1). Slots 0
# (stand) and 9 (airborne) name move 0.
cat > player.txt <<'WA2'
set kind=2
move name="stand" header="STAND"
  step kind=0 block=0
  step kind=1 target=0 rounds=3
  step kind=0 block=1
  block calc=4 calcvalue=50
    sprite obj=0 anim=0 astep=1 show=2
    sprite obj=0 anim=0 astep=0 show=2
  block calc=4 calcvalue=100
meka moves[0]=0 moves[9]=0 lifebase=100
WA2
cat > enemy.txt <<'WA2'
set kind=2
move name="stand" header="STAND"
  step kind=0 block=0
  block calc=4 calcvalue=25
    sprite obj=0 anim=1 astep=1 show=1
meka moves[0]=0 moves[9]=0
WA2
"$TESSTOOL" gen osy osy.txt Dat/Morvane.osy || fail "gen osy exited $?"
"$TESSTOOL" gen wa2 player.txt Dat/Player.wa2 || fail "gen wa2 exited $?"
"$TESSTOOL" gen wa2 enemy.txt Dat/Enemy.wa2 || fail "gen wa2 exited $?"

cat > duel.txt <<'BAT'
# the player on the ground, the enemy in the air facing left (base level 2:
# level 3 at the default difficulty, normal, and 10 x (3 x 25 + 100) life)
map 0
actor 0 0 4 200 400 player
actor 1 2 5 900 300 angle 180 cpu level 2
camera follow 1
camera speed 4 16 1
run 4
camera jump 320 240
run 1
BAT
# In debug mode the debug overlay's four windows are the first tasks (0 to
# 3), so the actors are tasks 4 and 5.
run_battle() { "$TESSALINE" --headless --debug --seed 5 --battle "$@"; }
run_battle duel.txt > out.txt 2> err.txt || fail "the battle exited $?"
cat > want.txt <<'OUT'
0 db obj=1 grp=6 se=0 vgrp=0 map=1
1 obj task=4 cat=2 slot=0 set=4 move=0 step=0 block=0 x=200 y=400 h=0 life=2000/2000 spr=1 cslot=0 red=4096 blue=4096 pad=0x00 fl=00000000:00000000:00020000
1 obj task=5 cat=2 slot=1 set=5 move=0 step=0 block=0 x=900 y=300 h=100 life=1750/1750 spr=3 cslot=9 red=8192 blue=12288 pad=0x00 fl=00000000:00000000:00080000
1 cam x=323 y=240 zoom=1000
2 obj task=4 cat=2 slot=0 set=4 move=0 step=0 block=0 x=200 y=400 h=0 life=2000/2000 spr=1 cslot=0 red=4096 blue=4096 pad=0x00 fl=00000000:00000000:00020000
2 obj task=5 cat=2 slot=1 set=5 move=0 step=0 block=0 x=900 y=300 h=100 life=1750/1750 spr=3 cslot=9 red=8192 blue=12288 pad=0x00 fl=00000000:00000000:00080000
2 cam x=328 y=240 zoom=1000
3 obj task=4 cat=2 slot=0 set=4 move=0 step=0 block=0 x=200 y=400 h=0 life=2000/2000 spr=1 cslot=0 red=4096 blue=4096 pad=0x00 fl=00000000:00000000:00020000
3 obj task=5 cat=2 slot=1 set=5 move=0 step=0 block=0 x=900 y=300 h=100 life=1750/1750 spr=3 cslot=9 red=8192 blue=12288 pad=0x00 fl=00000000:00000000:00080000
3 cam x=334 y=240 zoom=1000
4 obj task=4 cat=2 slot=0 set=4 move=0 step=0 block=0 x=200 y=400 h=0 life=2000/2000 spr=1 cslot=0 red=4096 blue=4096 pad=0x00 fl=00000000:00000000:00020000
4 obj task=5 cat=2 slot=1 set=5 move=0 step=0 block=0 x=900 y=300 h=100 life=1750/1750 spr=3 cslot=9 red=8192 blue=12288 pad=0x00 fl=00000000:00000000:00080000
4 cam x=341 y=240 zoom=1000
5 obj task=4 cat=2 slot=0 set=4 move=0 step=0 block=0 x=200 y=400 h=0 life=2000/2000 spr=0 cslot=0 red=4096 blue=4096 pad=0x00 fl=00000000:00000000:00020000
5 obj task=5 cat=2 slot=1 set=5 move=0 step=0 block=0 x=900 y=300 h=100 life=1750/1750 spr=3 cslot=9 red=8192 blue=12288 pad=0x00 fl=00000000:00000000:00080000
5 cam x=327 y=240 zoom=1000
OUT
diff -u want.txt out.txt || fail "the battle's lines differ"
pass "battle runner: two actors showing their processes' frames, the camera following one"

# The player's pad bits come from the keys (Z is A, X is B); the computer
# actor's forced mask is its opponent's pad (no buttons yet).
cat > keys.txt <<'KEYS'
2 key down Z
3 key down X
4 key up Z
4 key up X
KEYS
run_battle duel.txt --input keys.txt > keys_out.txt 2> keys_err.txt || fail "the keyed battle exited $?"
for want in "1 0x00" "2 0x10" "3 0x30" "4 0x00"; do
  set -- $want
  grep -q "^$1 obj task=4 .* pad=$2 " keys_out.txt || { cat keys_out.txt; fail "frame $1: the player's pad is not $2"; }
  grep -q "^$1 obj task=5 .* pad=0x00 " keys_out.txt || fail "frame $1: the computer actor pressed something"
done
pass "battle runner: the pad bits of each frame"

# --frames ends the run early; an explicit life is the actor's maximum.
cat > short.txt <<'BAT'
map 0
actor 3 2 5 640 400 life 0
run 10
BAT
run_battle short.txt --frames 2 > short_out.txt || fail "the short battle exited $?"
[ "$(grep -c ' cam ' short_out.txt)" = 2 ] || { cat short_out.txt; fail "--frames 2 ran other than 2 frames"; }
expect_line short_out.txt "2 obj task=4 cat=2 slot=3 set=5 move=0 step=0 block=0 x=640 y=400 h=0 life=0/0 spr=3 cslot=0 red=4096 blue=8192 pad=0x00 fl=00000000:00000000:00020000"
pass "battle runner: --frames and an explicit life"

# Bad lines: exit 2, nothing run.
for line in 'map x' 'actor 1 2' 'actor 1 2 5 1 1 bogus' 'actor 1 2 5 1 1 life' 'camera spin 1' \
            'run -1' 'run 1 2' 'fight'; do
  printf 'map 0\n%s\nrun 1\n' "$line" > bad.txt
  set +e
  run_battle bad.txt > bad_out.txt 2> bad_err.txt
  code=$?
  set -e
  [ "$code" = 2 ] || fail "'$line' exited $code, not 2"
  [ ! -s bad_out.txt ] || fail "'$line' printed frames"
  grep -q 'bad.txt:2: bad line' bad_err.txt || { cat bad_err.txt; fail "'$line' is not named"; }
done
set +e
run_battle missing.txt > /dev/null 2>&1
code=$?
set -e
[ "$code" = 2 ] || fail "a missing battle file exited $code, not 2"
pass "battle runner: bad battle files"

# A move from the command table: A in frame 2 starts the punch (command
# slot 84), whose change element stands the actor up again (command slot
# 0) once the punch has made three steps.
cat > hero.txt <<'WA2'
set kind=2
move name="stand" header="STAND"
  step kind=0 block=0
  block calc=4 calcvalue=100 cancel=1 cmd=0
  cmd set[0]=-998 move[0]=1
move name="punch" header="PUNCH" type=1
  step kind=0 block=0
  block calc=4 calcvalue=100
    chg cat=4 cond=29 action=2 v1=0 value=3
meka moves[0]=0 moves[9]=0
WA2
"$TESSTOOL" gen wa2 hero.txt Dat/Player.wa2 || fail "gen wa2 exited $?"
cat > punch.txt <<'BAT'
map 0
actor 0 0 4 200 400 player
run 6
BAT
printf '2 key down Z\n3 key up Z\n' > punch_keys.txt
run_battle punch.txt --input punch_keys.txt > punch_out.txt 2> punch_err.txt \
  || fail "the punch exited $?"
grep ' obj ' punch_out.txt | sed 's/ x=.* spr=[-0-9]*//; s/ red=[0-9]* blue=[0-9]*//' > punch_got.txt
# Flag 38 (the switch) shows in frame 2; in frame 5 the second round of the
# change elements, finding nothing in the standing block, clears it again.
cat > punch_want.txt <<'OUT'
1 obj task=4 cat=2 slot=0 set=4 move=0 step=0 block=0 cslot=0 pad=0x00 fl=00000000:00000000:00020000
2 obj task=4 cat=2 slot=0 set=4 move=1 step=0 block=0 cslot=84 pad=0x10 fl=00000000:00000040:00020000
3 obj task=4 cat=2 slot=0 set=4 move=1 step=0 block=0 cslot=84 pad=0x00 fl=00000000:00000000:00020000
4 obj task=4 cat=2 slot=0 set=4 move=1 step=0 block=0 cslot=84 pad=0x00 fl=00000000:00000000:00020000
5 obj task=4 cat=2 slot=0 set=4 move=0 step=0 block=0 cslot=0 pad=0x00 fl=00000000:00000000:00020000
6 obj task=4 cat=2 slot=0 set=4 move=0 step=0 block=0 cslot=0 pad=0x00 fl=00000000:00000000:00020000
OUT
# Two runs give the same bytes.
run_battle punch.txt --input punch_keys.txt > punch_out2.txt 2> /dev/null || fail "the second punch exited $?"
cmp punch_out.txt punch_out2.txt || fail "two runs of the punch differ"
diff -u punch_want.txt punch_got.txt || fail "the punch's lines differ"
pass "battle runner: a move from the command table and a change element back to standing"

# A punch: the player's move has attack 0 (power 100, one hit on each
# actor) with the attack judgement on in its SPRITE step; the frame's body
# (rectangle 0) and fist (rectangle 2) reach the enemy standing 30 pixels in
# front. The exchange is a hit of 2 x 3 + 94 = 100 % of the power, taken
# once; two runs print the same lines.
cat > osy.txt <<'OSY'
grp name="fx0" path="Dat\\None.wa2" header="FX0"
grp name="fx1" path="Dat\\None.wa2" header="FX1"
grp name="fx2" path="Dat\\None.wa2" header="FX2"
grp name="common" path="Dat\\None.wa2" header="COMMON"
grp name="player" path="Dat\\Player.wa2" header="PLAYER"
grp name="enemy" path="Dat\\Enemy.wa2" header="ENEMY"
obj path="Bmp\\punch.spr"
map name="duel" file="Duel" header="DUEL"
OSY
cat > punch.spr.txt <<'SPR'
bitmap TestSheet
frame wait 0 flip 0 unused 0
chip 0 -16 -32 16 0 0 0 32 32 0x1
judge 0 -12 -30 12 0
judge 2 10 -24 40 -12
anim 0 dirs 0 mirror 0 0/0
SPR
cat > player.txt <<'WA2'
set kind=2
move name="punch" header="PUNCH"
  step kind=0 block=0
  block calc=4 calcvalue=100 attack=0
    sprite obj=0 anim=0 astep=0 show=1 flags=1
  attack power=100
meka moves[0]=0 moves[9]=0 lifebase=100
WA2
cat > enemy.txt <<'WA2'
set kind=2
move name="stand" header="STAND"
  step kind=0 block=0
  block calc=4 calcvalue=100
    sprite obj=0 anim=0 astep=0 show=1
meka moves[0]=0 moves[9]=0
WA2
mkdir -p Bmp
"$TESSTOOL" gen osy osy.txt Dat/Morvane.osy || fail "gen osy exited $?"
"$TESSTOOL" gen wa2 player.txt Dat/Player.wa2 || fail "gen wa2 exited $?"
"$TESSTOOL" gen wa2 enemy.txt Dat/Enemy.wa2 || fail "gen wa2 exited $?"
"$TESSTOOL" spr build punch.spr.txt Bmp/punch.spr || fail "spr build exited $?"
cat > punch.txt <<'BAT'
map 0
actor 0 0 4 200 400 player
actor 1 2 5 230 400 angle 180
run 4
BAT
run_battle punch.txt > punch_out.txt || fail "the punch exited $?"
run_battle punch.txt > punch_again.txt || fail "the punch exited $? the second time"
cmp -s punch_out.txt punch_again.txt || fail "two runs of the punch differ"
[ "$(grep -c ' hit ' punch_out.txt)" = 1 ] || { cat punch_out.txt; fail "the punch hit other than once"; }
expect_line punch_out.txt "1 hit a=4 v=5 kind=2 dmg=100 life=1150"
expect_line punch_out.txt "4 obj task=5 cat=2 slot=1 set=5 move=0 step=0 block=0 x=230 y=400 h=0 life=1150/1250 spr=0 cslot=0 red=2240 blue=10048 pad=0x00 fl=00000000:00000000:00020000"
pass "battle runner: a punch takes its damage once"
