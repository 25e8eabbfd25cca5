#!/usr/bin/env bash
# The sample's staged battle as the whole program plays it: A on the title
# starts the story; after the first line the script prepares a battle on
# map 0, places the player's actor (set 4) at id 0 and an enemy (set 5) at
# id 1, lets the enemy walk in while a line is shown, and starts the fight
# with the gauges. The spawner's wave brings a third actor; with no input
# the player holds out for 300 battle frames (event 0), the victory line
# follows and the battle is released before the story goes on.
source "$(dirname "$0")/lib.bash"

printf '60 key down Z\n62 key up Z\n' > start.txt
timeout 240 "$TESSALINE" --headless --frames 1400 --input start.txt --trace t.txt \
  2>/dev/null || fail "the run exited $?"
cut -d' ' -f2- t.txt > lines.txt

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
pass "the staged battle runs from its staging to its release"
