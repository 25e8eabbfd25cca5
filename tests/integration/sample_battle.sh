#!/usr/bin/env bash
# The sample's staged battle as the whole program plays it: A on the title
# starts the story; after the first line the script prepares a battle on
# map 0, places the player's actor (set 4) at id 0 and an enemy (set 5) at
# id 1, lets the enemy walk in while a line is shown, and starts the fight
# with the gauges. The spawner's wave brings a third actor; with no input
# the player holds out for 600 battle frames (event 0), the victory line
# follows and the battle is released before the story goes on. What the
# player sees: the room goes, and the battle's map (the back layer, the
# grass and earth chips), the player and the enemy are drawn, with no
# message window over the fight. Two runs give the same battle.
source "$(dirname "$0")/lib.bash"

printf '60 key down Z\n62 key up Z\n' > start.txt
timeout 240 "$TESSALINE" --headless --frames 1800 --input start.txt --trace t.txt \
  --dump-frame 760:staged.bmp --dump-frame 900:fight.bmp 2>/dev/null || fail "the run exited $?"
cut -d' ' -f2- t.txt > lines.txt

# The sky of the map's back layer where the room stood; the chips of the
# ground (grass at 400, earth below); the player (blue) and the enemy (red)
# on it; in the fight no message window over the ground.
[ "$(frame_pixel staged.bmp 500 200)" = "231 166 123" ] || fail "no map's sky behind the staged line"
[ "$(frame_pixel staged.bmp 5 450)" = "41 81 123" ] || fail "no ground beside the staged line's window"
expect_battle_frame fight.bmp

expect_line lines.txt "battle start"
expect_line lines.txt "actor 0 set 4 side 0 x 240 y 400"
expect_line lines.txt "actor 1 set 5 side 2 x 600 y 400"
expect_line lines.txt "battle fight 1"
expect_line lines.txt "battle release"
grep -qE '^actor 2 set 5 side 2 x -?[0-9]+ y 400$' lines.txt || fail "the wave brought no enemy"
grep -qE '^battle end win event 0 clock [0-9]+$' lines.txt || fail "the battle was not won by holding out"

# In this order: staging, the line during it, the fight, its end, the
# victory line, the release, and then the story's next line.
frame() { grep -m1 -nF -- "$1" lines.txt | cut -d: -f1; }
order=("battle start" "actor 0 set 4" "actor 1 set 5" "msg 1 -1 ソラ|……誰か来る！" "cmd 96 1"
  "battle fight 1" "actor 2 set 5" "battle end win" "msg 1 -1 ソラ|……なんとか" "battle release"
  "msg 0 -1 |この町の古い本には")
last=0
for step in "${order[@]}"; do
  n=$(frame "$step")
  [ -n "$n" ] && [ "$n" -gt "$last" ] || fail "'$step' is not in its place"
  last=$n
done
# The battle's preloads are there: no missing effect move or sound.
expect_no_match t.txt "Se_Load: no sound effect"
expect_no_match t.txt "could not be placed"
# The same battle again: the same actors, events and frames.
timeout 240 "$TESSALINE" --headless --frames 1800 --input start.txt --trace t2.txt \
  2>/dev/null || fail "the second run exited $?"
grep -E ' (battle|actor|hit) ' t.txt > b1.txt
grep -E ' (battle|actor|hit) ' t2.txt > b2.txt
cmp -s b1.txt b2.txt || { diff b1.txt b2.txt | head; fail "two runs of the battle differ"; }
pass "the staged battle runs from its staging to its release"

# Fought: walking up to the enemies and punching beats both (they go down
# and die), and the battle is won by event 1 (no enemy left) before the
# 600 frames are up.
{
  printf '60 key down Z\n62 key up Z\n840 key down NUMPAD6\n880 key up NUMPAD6\n'
  for f in $(seq 884 8 1430); do printf '%d key down Z\n%d key up Z\n' "$f" $((f + 2)); done
} > fight.txt
timeout 240 "$TESSALINE" --headless --frames 1600 --input fight.txt --trace t3.txt \
  2>/dev/null || fail "the fought run exited $?"
grep -qE '^[0-9]+ battle end win event 1 clock [0-9]+$' t3.txt ||
  { grep ' battle ' t3.txt; fail "the fight was not won by beating the enemies"; }
pass "the staged battle is won by beating the enemies"
