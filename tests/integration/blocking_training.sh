#!/usr/bin/env bash
# The blocking training opened by a story's script as the scenario opens
# it: command 116's stage select, where right eight times reaches
# category 8, A enters its grid, down and up come back to its first
# stage and A takes it (58, open in a new battle record), command 117's
# stage into game variable 60, then command 118 on that stage between
# commands 94 and 95. The attempts are judged one after the other (the
# sample's opponent has no move for stage 58's down and A, so none is
# cleared; this script places no player either, so no block would count);
# escape twice leaves, and the record is saved with stage 58 played.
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
push 60
cmd 75 1
push 0
cmd 118 2                       # the training on that stage
clear
cmd 95 0                        # the battle released
clear
cmd 2 0                         # the end of the run
EOT
pack_script script.txt

{
  key_presses NUMPAD6 100 6 142
  key_presses Z 160 1 160
  key_presses NUMPAD2 190 1 190
  key_presses NUMPAD8 200 1 200
  key_presses Z 250 1 250
  key_presses ESCAPE 700 10 710
} > in.txt
timeout 120 "$TESSALINE" --headless --frames 1500 --input in.txt --trace t.txt --dump-frame 240:sel.bmp \
  2> err.txt || { tail -5 err.txt; fail "the run exited $?"; }
cut -d' ' -f2- t.txt > l.txt
in_order l.txt "cmd 116" "mode 10 state 4" "mode 10 state 5" "mode 10 state 8" "cmd 117" \
  "cmd 74 60 58" "cmd 94" "cmd 118 58 0" "mode 9 state 0" "actor 1 set 4 side 2 " \
  "mode 9 state 2" "blocking stage 58 attempt 1 blocks 0 of 1 cleared 0" "mode 9 state 4" \
  "mode 9 state 5" "blocking stage 58 attempt 2 blocks 0 of 1 cleared 0" "mode 9 state 6" \
  "mode 9 state 8" "record save Survival.dat ok" "cmd 95" "cmd 2"
expect_no_match l.txt "not built yet"
pass "the stage chosen in the select is trained, its attempts judged, and left by escape twice"

"$TESSTOOL" record show Save/Survival.dat > record.txt || fail "record show exited $?"
grep -qE "^blockingStage .{58}2" record.txt || { grep blockingStage record.txt; fail "stage 58 is not played"; }
pass "the record is saved with stage 58 played"

# The select's screen: the stage cells of category 8 are drawn.
[ "$(frame_pixel sel.bmp 50 200)" != "0 0 0" ] || fail "no stage cell drawn"
pass "the select draws its cells"
