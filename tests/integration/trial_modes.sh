#!/usr/bin/env bash
# The solo and pair trials opened by a story's script as the scenario opens
# them (command 94, the trial's command, 95), won with the debug key F11
# (every enemy on the field defeated), in the real program on the sample's
# data. The script stores the difficulty that the trials hand back (command
# 79) in a spare game variable (command 74) after each, and ends the run
# (command 2). The trace shows each trial's states, its counted defeats up
# to the number that wins and its end; the battle record is saved with the
# two plays of character 88 (slot 39).
source "$(dirname "$0")/lib.bash"

cat > script.txt << 'EOT'
label 0
cmd 94 0                        # the battle start
clear
cmd 131 0                       # the solo trial
clear
cmd 95 0                        # the battle released
clear
push 50
cmd 79 0                        # the difficulty
cmd 74 2                        # into game variable 50
clear
cmd 94 0
clear
push 8
push 92
cmd 133 2                       # the pair trial: character 8, partner 92
clear
cmd 95 0
clear
push 51
cmd 79 0
cmd 74 2
clear
cmd 2 0                         # the end of the run
EOT
pack_script script.txt

# F11 every 60 frames: an enemy it defeated has ended its death (40 steps)
# and left the field before the next press, which would start its death
# again.
key_presses F11 40 60 5980 > in.txt
timeout 120 "$TESSALINE" --headless --debug --seed 3 --frames 6000 --input in.txt --trace t.txt \
  2> err.txt || { tail -5 err.txt; fail "the run exited $?"; }
cut -d' ' -f2- t.txt > l.txt
in_order l.txt "cmd 131" "mode 20 state 0" "mode 20 state 1" "mode 20 state 2" \
  "trial defeats 4 of 4" "mode 20 state 3" "mode 20 state 6" "trial end cleared 1 life " \
  "cmd 95" "cmd 74 50 1" \
  "cmd 133 8 92" "mode 22 state 0" "mode 22 state 2" "trial defeats 20 of 20" \
  "mode 22 state 3" "mode 22 state 6" "trial end cleared 1 life " "cmd 95" "cmd 74 51 1" "cmd 2"
expect_no_match l.txt "trial defeats 5 of 4"
expect_no_match l.txt "trial defeats 21 of 20"
expect_no_match l.txt "not built yet"
# The partner's own entry is left out of its schedule: no set 92 enemy.
sed -n '/^cmd 133 /,$p' l.txt > pair.txt
expect_no_match pair.txt " set 92 side 2 "
grep -qE '^actor 1 set 92 side 1 ' pair.txt || fail "the partner is not placed as an ally"
pass "the solo and pair trials are won by their defeats"

"$TESSTOOL" record show Save/Survival.dat > record.txt || fail "record show exited $?"
# Words 0 to 10 of the entry: the experience words as the defaults left
# them (the trials fight at their forced levels), two plays.
grep -qxF 'entry 39 0 0 100 0 0 0 50 0 0 0 2' record.txt ||
  { grep '^entry 39' record.txt; fail "character 88's entry does not count two plays"; }
pass "the battle record counts the plays of character 88"
