#!/usr/bin/env bash
# Practice opened by a story's script as the scenario opens it (command 94,
# command 111 with characters 13 and 8, command 95), in the real program on
# the sample's data, with a settings file of an earlier run whose byte 0 is
# out of range. Escape opens the settings sub-menu; right (the keypad's 6) on row 0 sets the
# opponent's action to 1, and on row 0 again to 2; up twice (rows 9 and
# 8) and a confirm end the practice. "Save/Practice.dat" then holds the
# settings as chosen, the out-of-range byte having read as its default.
source "$(dirname "$0")/lib.bash"

cat > script.txt << 'EOT'
label 0
cmd 94 0                        # the battle start
clear
push 13
push 8
cmd 111 2                       # practice: 13 against 8
clear
cmd 95 0                        # the battle released
clear
cmd 2 0                         # the end of the run
EOT
pack_script script.txt
mkdir -p Save
python3 -c 'import sys; sys.stdout.buffer.write(bytes([7, 0, 2, 1, 2, 0, 0, 0, 0, 0]))' \
  > Save/Practice.dat

{
  key_presses ESCAPE 400 1 400
  key_presses NUMPAD6 440 10 450
  key_presses NUMPAD8 480 10 490
  key_presses Z 520 1 520
} > in.txt
timeout 120 "$TESSALINE" --headless --debug --seed 3 --frames 800 --input in.txt --trace t.txt \
  2> err.txt || { tail -5 err.txt; fail "the run exited $?"; }
cut -d' ' -f2- t.txt > l.txt
in_order l.txt "cmd 111 13 8" "record load Practice.dat ok" "mode 5 state 0" \
  "actor 0 set 13 side 0 " "actor 1 set 8 side 2 " "mode 5 state 2" "mode 5 state 3" \
  "mode 5 state 4" "mode 5 state 6" "record save Practice.dat ok" "cmd 95" "cmd 2"
expect_no_match l.txt "not built yet"
pass "practice opens its sub-menu on escape and ends from it"

got=$(od -An -tu1 Save/Practice.dat | tr -s ' ' | sed 's/^ //;s/ $//')
[ "$got" = "2 0 2 1 2 0 0 0 0 0" ] || fail "Practice.dat holds '$got'"
pass "the settings are saved as chosen in the sub-menu"
