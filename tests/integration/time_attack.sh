#!/usr/bin/env bash
# The time attack opened by a story's script as the scenario opens it
# (command 94, command 121 with characters 13 and 8, command 95), in the
# real program on the sample's data. In the first fight the debug key F11
# defeats the enemies as they come, which the time attack lists for its
# result screen; escape then starts it over from the set-up; the second
# fight runs until the three minutes are up. The trace shows the defeats
# listed, the retry, the ready phase and the time up; the battle record is
# saved with one play each of characters 13 (slot 7) and 8 (slot 4) and
# the difficulty given back.
source "$(dirname "$0")/lib.bash"

cat > script.txt << 'EOT'
label 0
cmd 94 0                        # the battle start
clear
push 13
push 8
push -1
cmd 121 3                       # the time attack: 13 with 8 as its ally
clear
cmd 95 0                        # the battle released
clear
push 51
cmd 79 0                        # the difficulty
cmd 74 2                        # into game variable 51
clear
cmd 2 0                         # the end of the run
EOT
pack_script script.txt
mkdir -p Save
"$TESSTOOL" config set Save/Config.dat difficulty 3 || fail "config set"

# F11 every 60 frames in the first fight, escape at frame 1500.
{
  key_presses F11 700 60 1400
  key_presses ESCAPE 1500 1 1500
} > in.txt
timeout 280 "$TESSALINE" --headless --debug --seed 5 --frames 13500 --input in.txt --trace t.txt \
  2> err.txt || { tail -5 err.txt; fail "the run exited $?"; }
cut -d' ' -f2- t.txt > l.txt
in_order l.txt "cmd 121 13 8 -1" "mode 12 state 0" "actor 0 set 13 side 0 " \
  "actor 1 set 8 side 1 " "mode 12 state 7" "mode 12 state 2" "trial defeats 1 of 99" \
  "mode 12 state 5" "mode 12 state 0" "mode 12 state 1" "mode 12 state 7" "mode 12 state 2" \
  "mode 12 state 6" "mode 12 state 5" "trial end cleared 1 life " "cmd 95" "cmd 74 51 3" "cmd 2"
expect_no_match l.txt "not built yet"
expect_no_match l.txt "mode 12 state 3"
pass "the time attack lists its defeats, starts over on escape and ends when the time is up"

# Words 0 to 10: the experience words as the defaults left them (the fight
# is at its forced level); one play of 13 and of 8.
record_entry 7 '1 0 100 0 0 0 50 [0-9]+ [0-9]+ [0-9]+ 1' "character 13's entry does not count one play"
record_entry 4 '1 0 100 0 0 0 50 0 0 0 1' "character 8's entry does not count one play"
pass "the battle record counts one play of each character"
