#!/usr/bin/env bash
# Battle scenarios on the sample's duel data as golden traces: each battle
# file runs twice, the two runs print the same bytes, and the frames' lines
# equal the trace checked in under golden/ (TESS_UPDATE_GOLDEN=1 writes the
# traces anew instead). Besides the whole trace, the lines that make each
# scenario are checked by name:
#  - a shot travels and hits: the player's bullet flies right six pixels a
#    frame, hits the standing enemy once, the enemy recoils and a spark
#    shows;
#  - a computer actor walks to its target and attacks: the enemy's pad holds
#    left while it walks up to the player, then it punches and hits;
#  - two clashing attacks give one spark and one sound: the player's punch
#    meets the computer's; both exchanges are clashes, one clash spark (set
#    3, move 7) is made and one sound (the battle's shared 228) is started.
source "$(dirname "$0")/lib.bash"

GOLDEN=$(dirname "$(realpath "$0")")/golden

# run_scenario NAME ARGS...: runs the battle twice, checks that the runs
# agree and that the output is the golden trace NAME.
run_scenario() {
  local name=$1
  shift
  "$TESSALINE" --headless --seed 5 "$@" > "$name.out" 2> "$name.err" \
    || { cat "$name.err"; fail "$name exited $?"; }
  "$TESSALINE" --headless --seed 5 "$@" > "$name.again" 2> /dev/null \
    || fail "$name exited $? the second time"
  cmp -s "$name.out" "$name.again" || { diff -u "$name.out" "$name.again" | head -20; fail "two runs of $name differ"; }
  # The frames' lines (the database's counts of the first line aside).
  grep -v '^0 db ' "$name.out" > "$name.trace" || true
  if [ "${TESS_UPDATE_GOLDEN:-}" = 1 ]; then
    cp "$name.trace" "$GOLDEN/$name.txt"
  fi
  diff -u "$GOLDEN/$name.txt" "$name.trace" | head -40 > "$name.diff" || true
  [ -s "$name.diff" ] && { cat "$name.diff"; fail "$name differs from its golden trace"; }
  return 0
}
# count FILE PATTERN: the lines of FILE that match the extended PATTERN.
count() { grep -cE -- "$2" "$1" || true; }

# A shot travels and hits.
cat > shot.txt <<'BAT'
map 0
actor 0 0 4 240 400 player
actor 1 2 5 480 400 angle 180
run 50
BAT
printf '3 key down X\n4 key up X\n' > shot_keys.txt
run_scenario battle_shot --battle shot.txt --input shot_keys.txt
sed -n 's/^\([0-9]*\) obj task=2 cat=3 .* x=\([-0-9]*\) y=372 .*/\1 \2/p' battle_shot.out > path.txt
[ "$(head -n 1 path.txt)" = "3 264" ] || fail "the bullet does not start in front of the player"
[ "$(tail -n 1 path.txt)" = "36 462" ] || fail "the bullet does not fly to the enemy"
awk 'NR > 1 && ($1 != f + 1 || $2 != x + 6) { bad = 1 } { f = $1; x = $2 } END { exit bad }' path.txt \
  || fail "the bullet does not fly six pixels a frame"
[ "$(count battle_shot.out ' hit ')" = 1 ] || fail "the shot hit other than once"
expect_line battle_shot.out "37 hit a=2 v=1 kind=2 dmg=60 life=790"
grep -qE '^38 obj task=1 cat=2 .* move=2 .* cslot=15 ' battle_shot.out || fail "the enemy does not recoil"
grep -qE '^37 obj task=3 cat=4 slot=1 set=3 move=0 ' battle_shot.out || fail "the hit shows no spark"

# A computer actor walks to its target and attacks.
cat > cpu.txt <<'BAT'
map 0
actor 0 0 4 240 400 player
actor 1 2 5 480 400 angle 180 cpu
run 140
BAT
run_scenario battle_cpu --battle cpu.txt
sed -n 's/^\([0-9]*\) obj task=1 cat=2 .* move=4 .* x=\([-0-9]*\) .* pad=0x04 .*/\1 \2/p' battle_cpu.out > walk.txt
[ "$(head -n 1 walk.txt)" = "1 480" ] || fail "the computer does not walk from its place"
awk 'NR > 1 && $2 > x { bad = 1 } { x = $2 } END { exit bad }' walk.txt \
  || fail "the computer walks away from its target"
grep -qE '^126 obj task=1 cat=2 .* move=1 .* x=256 .* cslot=33 ' battle_cpu.out \
  || fail "the computer does not punch in front of its target"
[ "$(count battle_cpu.out ' hit ')" = 1 ] || fail "the computer hit other than once"
expect_line battle_cpu.out "130 hit a=1 v=0 kind=2 dmg=80 life=1920"

# Two clashing attacks give one spark and one sound. The project file is
# the sample's with the battle's shared sounds (0 to 228) and a common
# effect set whose moves 0 to 7 are the hit spark.
mkdir -p Dat
{
  cat <<'OSY'
grp name="shot" path="Dat\\Shot.wa2" header="SHOT"
grp name="spare1" path="Dat\\Spare.wa2" header="SPARE1"
grp name="spare2" path="Dat\\Spare.wa2" header="SPARE2"
grp name="sparks" path="Dat\\Sparks.wa2" header="SPARKS"
grp name="hero" path="Dat\\Hero.wa2" header="HERO"
grp name="enemy" path="Dat\\Enemy.wa2" header="ENEMY" base=1
obj path="Bmp\\Hero.spr"
obj path="Bmp\\Enemy.spr"
map name="Duel" file="Map\\Duel" header="DUEL"
  layer bitmap="Bmp\\DuelBack" place=0 from=400 to=400
OSY
  for i in $(seq 0 228); do echo "se name=\"se$i\" file=\"Wav\\\\se$i\" header=\"SE$i\""; done
} > osy.txt
{
  echo "set kind=1"
  for m in 0 1 2 3 4 5 6 7; do
    cat <<WA2
move name="spark$m" header="SPARK$m"
  step kind=0 block=0
  block motion=0
    sprite obj=-999 anim=4 astep=0 show=3
    sprite obj=-999 anim=4 astep=1 show=3
    chg cond=0
  motion smin=-999 smax=-999 wmin=-999 wmax=-999 gscale=0
WA2
  done
} > sparks.txt
"$TESSTOOL" gen osy osy.txt Dat/Morvane.osy || fail "gen osy exited $?"
"$TESSTOOL" gen wa2 sparks.txt Dat/Sparks.wa2 || fail "gen wa2 exited $?"
cat > clash.txt <<'BAT'
map 0
sound 228
actor 0 0 4 240 400 player
actor 1 2 5 480 400 angle 180 cpu
run 140
BAT
printf '123 key down Z\n124 key up Z\n' > clash_keys.txt
run_scenario battle_clash --debug --battle clash.txt --input clash_keys.txt
[ "$(count battle_clash.out ' hit ')" = 2 ] || fail "the clash gave other than two exchanges"
expect_line battle_clash.out "130 hit a=4 v=5 kind=9 dmg=0 life=850"
expect_line battle_clash.out "130 hit a=5 v=4 kind=9 dmg=0 life=2000"
sparks=$(sed -n 's/^[0-9]* obj task=\([0-9]*\) cat=4 .* set=3 move=7 .*/\1/p' battle_clash.out | sort -u | wc -l)
[ "$sparks" = 1 ] || fail "the clash made $sparks sparks"
grep -qE '^130 obj task=[0-9]+ cat=4 .* set=3 move=7 ' battle_clash.out || fail "the spark is not made at the clash"
[ "$(grep ' se ' battle_clash.out)" = "130 se 228" ] || { grep ' se ' battle_clash.out; fail "the clash gave other than one sound"; }
pass "battle scenarios: a shot travels and hits; a computer actor walks to its target and attacks; two clashing attacks give one spark and one sound"
