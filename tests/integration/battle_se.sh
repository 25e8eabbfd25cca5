#!/usr/bin/env bash
# The battle runner's sound lines: "F se ID" for each battle sound effect
# started in frame F, after the frame's object and camera lines. The
# player's block plays effect 1 once when it is entered (a WAVE step); the
# enemy's block plays nothing. Two runs print the same bytes.
source "$(dirname "$0")/lib.bash"

mkdir -p Dat
cat > osy.txt <<'OSY'
grp name="fx0" path="Dat\\None.wa2" header="FX0"
grp name="fx1" path="Dat\\None.wa2" header="FX1"
grp name="fx2" path="Dat\\None.wa2" header="FX2"
grp name="common" path="Dat\\None.wa2" header="COMMON"
grp name="player" path="Dat\\Player.wa2" header="PLAYER"
grp name="enemy" path="Dat\\Enemy.wa2" header="ENEMY"
se name="thud" file="Wav\\thud" header="THUD"
se name="clang" file="Wav\\clang" header="CLANG"
obj path="Bmp\\test.spr"
map name="duel" file="Duel" header="DUEL"
OSY
cat > player.txt <<'WA2'
set kind=2
move name="stand" header="STAND"
  step kind=0 block=0
  step kind=1 target=0 rounds=2
  step kind=0 block=1
  block calc=4 calcvalue=100
    sprite obj=0 anim=0 astep=1 show=1
    wave ids=1
  block calc=4 calcvalue=100
    sprite obj=0 anim=0 astep=0 show=100
meka moves[0]=0 moves[9]=0 lifebase=100
WA2
cat > enemy.txt <<'WA2'
set kind=2
move name="stand" header="STAND"
  step kind=0 block=0
  block calc=4 calcvalue=100
    sprite obj=0 anim=1 astep=1 show=100
meka moves[0]=0 moves[9]=0
WA2
"$TESSTOOL" gen osy osy.txt Dat/Morvane.osy || fail "gen osy exited $?"
"$TESSTOOL" gen wa2 player.txt Dat/Player.wa2 || fail "gen wa2 exited $?"
"$TESSTOOL" gen wa2 enemy.txt Dat/Enemy.wa2 || fail "gen wa2 exited $?"
cat > duel.txt <<'BAT'
map 0
actor 0 0 4 200 400 player
actor 1 2 5 900 400 cpu
run 6
BAT
run_battle() { "$TESSALINE" --headless --debug --seed 5 --battle "$@"; }
run_battle duel.txt > out.txt 2> err.txt || { cat err.txt; fail "the battle exited $?"; }
run_battle duel.txt > again.txt 2> /dev/null || fail "the second battle exited $?"
cmp -s out.txt again.txt || { diff -u out.txt again.txt; fail "two runs differ"; }
grep ' se ' out.txt > se.txt || true
echo '1 se 1' > want.txt
diff -u want.txt se.txt || fail "the sound lines differ"
# The sound line closes frame 1, after its camera line.
[ "$(grep -A1 '^1 cam ' out.txt | tail -1)" = '1 se 1' ] || { cat out.txt; fail "the sound line is out of place"; }
[ "$(grep -c ' cam ' out.txt)" = 6 ] || fail "the battle ran other than 6 frames"
pass "battle runner: one sound line for the effect the player's block starts"
