#!/usr/bin/env bash
# The team trial and the trial in rounds opened by a story's script as the
# scenario opens them (command 94, the trial's command, 95), won with the
# debug key F11 (every enemy on the field defeated), in the real program on
# the sample's data, with the difficulty set to 3 beforehand. After the
# rounds the script reads their result (command 120) and the difficulty
# (command 79) into spare game variables (command 74), and ends the run
# (command 2). The trace shows the team trial's seven defeats and its end,
# each round's map and the rounds' end; the battle record is saved with the
# plays of characters 8 (slot 4, in both) and 9 (slot 5, the team's second).
source "$(dirname "$0")/lib.bash"

cat > script.txt << 'EOT'
label 0
cmd 94 0                        # the battle start
clear
push 8
push 9
push -1
cmd 124 3                       # the team trial: 8 with 9 as its ally
clear
cmd 95 0                        # the battle released
clear
cmd 94 0
clear
push 8
push -1
push -1
cmd 119 3                       # the trial in rounds: 8 alone
clear
cmd 95 0
clear
push 50
cmd 120 0                       # cleared
cmd 74 2                        # into game variable 50
clear
push 51
cmd 79 0                        # the difficulty
cmd 74 2
clear
cmd 2 0                         # the end of the run
EOT
pack_script script.txt
mkdir -p Save
"$TESSTOOL" config set Save/Config.dat difficulty 3 || fail "config set"

# F11 every 60 frames (an enemy it defeated has left the field before the
# next press).
key_presses F11 40 60 11980 > in.txt
timeout 200 "$TESSALINE" --headless --debug --seed 5 --frames 12000 --input in.txt --trace t.txt \
  2> err.txt || { tail -5 err.txt; fail "the run exited $?"; }
cut -d' ' -f2- t.txt > l.txt
in_order l.txt "cmd 124 8 9 -1" "mode 15 state 0" "actor 0 set 8 side 0 " "actor 1 set 9 side 1 " \
  "mode 15 state 2" "trial defeats 7 of 7" "mode 15 state 3" "mode 15 state 5" \
  "trial end cleared 1 life " "cmd 95" \
  "cmd 119 8 -1 -1" "mode 11 state 0" "round 0 map 0" "mode 11 state 2" "mode 11 state 3" \
  "round 1 map 12" "mode 11 state 3" "round 2 map 34" "mode 11 state 3" "round 3 map 17" \
  "mode 11 state 4" "mode 11 state 7" "trial end cleared 1 life " "cmd 95" \
  "cmd 74 50 1" "cmd 74 51 3" "cmd 2"
expect_no_match l.txt "trial defeats 8 of 7"
expect_no_match l.txt "not built yet"
expect_no_match l.txt "mode 15 state 6"
# The rounds' team of one has no ally.
sed -n '/^cmd 119 /,$p' l.txt > rounds.txt
! grep -qE '^actor [0-9]+ set [0-9]+ side 1 ' rounds.txt || fail "the rounds place an ally"
pass "the team trial and the four rounds are won, the difficulty given back"

# Words 0 to 10 of the entries: the experience words as the defaults left
# them (the trials fight at their forced levels); 8 played twice, 9 once.
record_entry 4 '1 0 100 0 0 0 50 0 0 0 2' "character 8's entry does not count two plays"
record_entry 5 '[0-9]+ 0 100 0 0 0 50 [0-9]+ [0-9]+ [0-9]+ 1' "character 9's entry does not count one play"
pass "the battle record counts the plays of the team's first two"
