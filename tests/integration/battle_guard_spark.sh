#!/usr/bin/env bash
# The sparks of the sample's common effect set in the duel: the player
# punches every 20 frames into the computer enemy, which guards some of the
# punches. A guarded punch (kind 6) makes the guard spark, set 3 move 5, at
# the frame of the hit, showing the guard spark's frames 11 then 12 of
# Hero.spr; a punch that lands (kind 2) makes the hit spark, move 0, with
# frames 6 and 7.
source "$(dirname "$0")/lib.bash"

for f in $(seq 100 20 590); do printf '%d key down Z\n%d key up Z\n' "$f" $((f + 2)); done > keys.txt
"$TESSALINE" --headless --seed 5 --battle duel.txt --input keys.txt > out.txt 2> err.txt ||
  { cat err.txt; fail "the duel exited $?"; }

# spark_frames KIND MOVE: for every hit of KIND, the frames the effect of
# set 3 MOVE made at that frame shows, one line a hit ("F: 11 11 12").
spark_frames() {
  local f
  for f in $(awk -v k="kind=$1" '$2 == "hit" && $5 == k { print $1 }' out.txt | sort -un); do
    echo "$f: $(awk -v f="$f" -v m="move=$2" '$1 >= f && $1 < f + 8 && $2 == "obj" &&
      $6 == "set=3" && $7 == m { sub("spr=", "", $14); print $14 }' out.txt | uniq | tr '\n' ' ')"
  done
}
spark_frames 6 5 > guard.txt
spark_frames 2 0 > hit.txt
[ -s guard.txt ] || fail "no punch was guarded"
[ -s hit.txt ] || fail "no punch landed"
grep -vxE '[0-9]+: 11 12 ' guard.txt && fail "a guarded punch does not show the guard spark"
grep -vxE '[0-9]+: 6 7 ' hit.txt && fail "a landed punch does not show the hit spark"
pass "guard sparks for $(wc -l < guard.txt) guarded punches, hit sparks for $(wc -l < hit.txt)"
