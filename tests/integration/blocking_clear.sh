#!/usr/bin/env bash
# A blocking stage cleared by perfect guards in the real program. A story's
# script opens command 116's select, where right eight times reaches
# category 8, A enters its grid, and right, right, down, left, left walk the
# grid to its seventh cell (stage 64, open in a new battle record); A takes
# it. The script places the player (command 159, id 0) after the battle
# start and trains that stage with command 118. Stage 64's opponent shoots
# five times, ten frames apart; C pressed a few frames before each shot
# reaches the player (the frames are fixed with --seed) guards every one:
# the first attempt is cleared, worth the stage's grade + 1 (3 points).
# Escape twice leaves and saves the record; the select opened again shows
# the stage cleared, and B twice (grid, then row) leaves it.
source "$(dirname "$0")/lib.bash"

cat > script.txt << 'EOT'
label 0
cmd 116 0                       # the stage select
clear
push 60
cmd 117 0                       # its stage
cmd 74 2                        # into game variable 60
clear
cmd 94 0                        # the battle start
clear
push 0
push 4
push 0
push 0
push 240
push 0
push 1
push 1
push 256
push 0
push 0
push 0
push -1
cmd 159 13                      # the player: id 0, set 4, side 0
clear
push 60
cmd 75 1
push 0
cmd 118 2                       # the training on that stage
clear
cmd 95 0                        # the battle released
clear
cmd 116 0                       # the select again
clear
cmd 2 0                         # the end of the run
EOT
pack_script script.txt

{
  key_presses NUMPAD6 100 6 142
  key_presses Z 160 1 160
  key_presses NUMPAD6 180 6 186
  key_presses NUMPAD2 192 1 192
  key_presses NUMPAD4 198 6 204
  key_presses Z 250 1 250
  key_presses C 352 10 392
  key_presses ESCAPE 600 10 610
  key_presses X 760 20 780
} > in.txt
timeout 120 "$TESSALINE" --headless --frames 900 --seed 1 --input in.txt --trace t.txt \
  --dump-frame 240:first.bmp --dump-frame 300:fight.bmp --dump-frame 420:clear.bmp \
  --dump-frame 740:again.bmp 2> err.txt || { tail -5 err.txt; fail "the run exited $?"; }
cut -d' ' -f2- t.txt > l.txt
in_order l.txt "cmd 116" "mode 10 state 4" "mode 10 state 5" "mode 10 state 8" "cmd 117" \
  "cmd 74 60 64" "cmd 94" "cmd 118 64 0" "mode 9 state 0" "mode 9 state 2" \
  "blocking stage 64 attempt 1 blocks 5 of 3 cleared 1" "mode 9 state 3" "mode 9 state 5" \
  "mode 9 state 6" "mode 9 state 8" "record save Survival.dat ok" "cmd 95" "cmd 116" \
  "mode 10 state 4" "mode 10 state 6" "mode 10 state 8" "cmd 2"
pass "the grid walk takes stage 64, and its attempt is cleared by perfect guards"

"$TESSTOOL" record show Save/Survival.dat > record.txt || fail "record show exited $?"
grep -qE "^blockingStage .{64}3" record.txt || { grep blockingStage record.txt; fail "stage 64 is not cleared"; }
grep -qx "blockingPoints 3" record.txt || { grep blockingPoints record.txt; fail "the clear's points"; }
pass "the record holds stage 64 cleared and its 3 points"

# The fight's counter shows 3 with its tens digit hidden: the sky where the
# tens plate would be, the units plate beside it.
[ "$(frame_pixel fight.bmp 105 70)" = "$(frame_pixel fight.bmp 60 70)" ] ||
  fail "the tens digit is drawn at a count of 3"
[ "$(frame_pixel fight.bmp 140 70)" != "$(frame_pixel fight.bmp 60 70)" ] || fail "no units digit"
# The success letters fly over the middle of the screen.
[ "$(frame_pixel clear.bmp 260 130)" != "$(frame_pixel fight.bmp 260 130)" ] || fail "no success letters"
# The seventh cell's corner mark: "new" on the first visit, "cleared" after.
[ "$(frame_pixel again.bmp 30 248)" != "$(frame_pixel first.bmp 30 248)" ] ||
  fail "the select does not mark stage 64 cleared"
pass "the counter, the success letters and the cleared mark are drawn"
