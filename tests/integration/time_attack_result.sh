#!/usr/bin/env bash
# A time attack followed by its result screen and the ranking, opened by a
# story's script as the scenario opens them (command 94, command 121 with
# characters 13 and 8, command 122, command 123 with the highlight, command
# 95), in the real program on the sample's data. The debug key F11 defeats
# the enemies as they come, which the time attack lists; once its three
# minutes are up the result screen shows them and enters the result into
# the ranking, which writes "TimeAttackRanking.dat" in the current folder;
# the ranking scrolls to the new entry and a confirm (Z, button A) closes
# it. The file left behind by an earlier run is not read.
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
cmd 122 0                       # its result
clear
push 1
cmd 123 1                       # the ranking, the new entry highlighted
clear
cmd 95 0                        # the battle released
clear
cmd 2 0                         # the end of the run
EOT
pack_script script.txt
printf '0,99,4,6;\r\n' > TimeAttackRanking.dat

# F11 every 60 frames in the fight; Z every 40 frames once it is over.
{
  key_presses F11 700 60 11000
  key_presses Z 11600 40 13900
} > in.txt
timeout 280 "$TESSALINE" --headless --debug --seed 5 --frames 14000 --input in.txt --trace t.txt \
  --dump-frame 11900:result.bmp --dump-frame 12300:ranking.bmp 2> err.txt || { tail -5 err.txt; fail "the run exited $?"; }
cut -d' ' -f2- t.txt > l.txt
in_order l.txt "cmd 121 13 8 -1" "mode 12 state 2" "trial defeats 1 of 99" "mode 12 state 6" \
  "mode 12 state 5" "cmd 122" "mode 13 state 0" "mode 13 state 3" "mode 13 state 4" \
  "mode 13 state 5" "sound start taresult dr_OK.wav" "mode 13 state 6" "mode 13 state 7" \
  "mode 13 state 2" "ranking insert 13 8 " "record save TimeAttackRanking.dat begin" \
  "record save TimeAttackRanking.dat ok" "cmd 123 1" "mode 14 state 2" "mode 14 state 3" \
  "mode 14 state 5" "mode 14 state 4" "mode 14 state 1" "cmd 95" "cmd 2"
expect_no_match l.txt "not built yet"
expect_no_match l.txt "sound start taresult dr_OK.wav missing"
pass "the result screen follows the time attack and the ranking follows it"

# The defeats the time attack listed are the result's, the only entry of
# this run's ranking.
defeats=$(grep -c "^trial defeats [0-9]* of 99$" l.txt)
[ "$defeats" -gt 0 ] || fail "no defeat listed"
expect_line l.txt "ranking insert 13 8 $defeats marked 0"
printf '0,%d,13,8;\r\n' "$defeats" > want.dat
cmp -s want.dat TimeAttackRanking.dat || { od -c TimeAttackRanking.dat; fail "TimeAttackRanking.dat"; }
pass "TimeAttackRanking.dat holds the one result of this run"

# The result screen is up at frame 11900 and the ranking at 12300.
[ -s result.bmp ] && [ -s ranking.bmp ] || fail "no frame of the result screen or the ranking"
pass "the result screen and the ranking were drawn"
