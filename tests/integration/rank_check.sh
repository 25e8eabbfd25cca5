#!/usr/bin/env bash
# The rank check after the solo trial, as a story's script opens them
# (command 94, the trial 131, the rank check 132, 95), in the real program
# on the sample's data: the trial is won with the debug key F11, the rank
# check grades it over the frozen battle and, after a confirm, leaves with
# its total grade in game variable 35, which the script copies into game
# variable 60 (commands 75 and 74) for the trace to show. The trace shows
# the screen's states, its inputs and rows as tesstool rank check prints
# them for the same results.
source "$(dirname "$0")/lib.bash"

cat > script.txt << 'EOT'
label 0
cmd 94 0                        # the battle start
clear
cmd 131 0                       # the solo trial
clear
cmd 132 0                       # the rank check
clear
push 60
push 35
cmd 75 1                        # game variable 35
cmd 74 2                        # into game variable 60
clear
cmd 95 0                        # the battle released
clear
cmd 2 0                         # the end of the run
EOT
pack_script script.txt

# F11 every 60 frames while the trial runs (see trial_modes.sh), then Z
# now and then: a confirm fills a bar being scored at once and, once the
# rows are all shown, ends the rank check.
{
  key_presses F11 40 60 1500
  key_presses Z 1600 40 3600
} > in.txt
timeout 120 "$TESSALINE" --headless --debug --seed 3 --frames 4000 --input in.txt --trace t.txt \
  2> err.txt || { tail -5 err.txt; fail "the run exited $?"; }
cut -d' ' -f2- t.txt > l.txt
in_order l.txt "cmd 131" "trial end cleared 1 life " "cmd 132" "mode 21 state 0" \
  "rank input defeats 4 " "rank row 0 target 84 grade 3" "rank row 6 " "mode 21 state 1" \
  "mode 21 state 2" "mode 21 state 3" "mode 21 state 4" "mode 21 state 5" "cmd 75 35" "cmd 74 60 " \
  "cmd 95" "cmd 2"
expect_no_match l.txt "not built yet"
pass "the rank check runs after the solo trial and hands its grade back"

# The rows are the grades tesstool gives for the same inputs, and the grade
# read back is the total's.
read -r -a words <<< "$(grep -m1 '^rank input ' l.txt)"
# rank input defeats D life L max M hits H damage G score S combo C
"$TESSTOOL" rank check "${words[3]}" "${words[5]}" "${words[7]}" "${words[9]}" "${words[11]}" \
  "${words[13]}" "${words[15]}" > want.txt || fail "tesstool rank check exited $?"
grep '^rank ' l.txt | head -8 > got.txt
diff want.txt got.txt || fail "the screen's rows differ from tesstool's"
grade=$(sed -n 's/^rank row 6 target [0-9]* grade //p' want.txt)
expect_line l.txt "cmd 74 60 $grade"
pass "the rows are tesstool's and game variable 35 holds grade $grade"
