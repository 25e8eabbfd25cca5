#!/usr/bin/env bash
# The Hell targets in the real program on the sample's data: a story's
# script opens the Hell battle of kind 5, level 0 with character 8. The
# nine targets (character 17) are placed one by one beyond the right edge
# of the view, the last one 130 pixels up; nobody hits them, so they run
# past the player and out of view and the attempt is lost once the last
# is gone. A frame taken while the first one runs shows it on the ground
# line between the player and the right edge, one taken 10 frames later
# shows it further left; escape twice then leaves.
source "$(dirname "$0")/lib.bash"

cat > script.txt << 'EOT'
label 0
cmd 94 0                        # the battle start
clear
push 5
push 0
push 8
cmd 128 3                       # the Hell battle: kind 5, level 0, character 8
clear
cmd 95 0                        # the battle released
clear
cmd 2 0                         # the end of the run
EOT
pack_script script.txt

{
  key_presses ESCAPE 1100 1 1100
  key_presses ESCAPE 1110 1 1110
} > in.txt
timeout 120 "$TESSALINE" --headless --debug --seed 5 --frames 1300 --input in.txt --trace t.txt \
  --dump-frame 133:a.bmp --dump-frame 143:b.bmp 2> err.txt || { tail -5 err.txt; fail "the run exited $?"; }
cut -d' ' -f2- t.txt > l.txt
in_order l.txt "cmd 128 5 0 8" "mode 17 state 0" "actor 0 set 8 side 0 x 320 " "mode 17 state 1" \
  "actor 1 set 17 side 2 " "mode 17 state 2" "mode 17 state 3" "mode 17 state 4" \
  "record save Hell.dat ok" "cmd 95" "cmd 2"
# The first attempt: the targets placed until it is lost.
sed '/^mode 17 state 2$/q' l.txt > first.txt
[ "$(grep -c "^actor [0-9]* set 17 side 2 x 630 " first.txt)" = 9 ] || fail "not nine targets placed"
ground=$(grep -m1 "^actor 0 set 8 side 0 " l.txt | awk '{print $NF}')
[ "$(grep "^actor [0-9]* set 17 side 2 " first.txt | awk '{print $NF}' | sort -u | tr '\n' ' ')" = \
  "$((ground - 130)) $ground " ] || fail "the targets are not on the ground line and 130 up"
# The first target (placed at frame 103) on its way: its red body 30 frames
# on, then 10 frames (60 pixels, 75 on the screen) further left.
red="49 48 206"
[ "$(frame_pixel a.bmp 435 350)" = "$red" ] || fail "no target at 435 in frame 133"
[ "$(frame_pixel b.bmp 435 350)" != "$red" ] || fail "the target stays at 435 in frame 143"
[ "$(frame_pixel b.bmp 360 350)" = "$red" ] || fail "no target at 360 in frame 143"
pass "the nine targets run in at their times and, all missed, the attempt is lost"
