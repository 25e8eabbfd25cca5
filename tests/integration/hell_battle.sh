#!/usr/bin/env bash
# The Hell battle opened by a story's script as the scenario opens it
# (command 94, command 128 with kind 0, level 0 and character 4, command
# 95), in the real program on the sample's data, with no Hell.dat yet.
# Escape once starts the stage again with the quit item marked; escape
# again within 80 frames leaves. "Save\Hell.dat" then holds one try of
# stage 0 and no flag, and the difficulty is given back.
source "$(dirname "$0")/lib.bash"

cat > script.txt << 'EOT'
label 0
cmd 94 0                        # the battle start
clear
push 0
push 0
push 4
cmd 128 3                       # the Hell battle: kind 0, level 0, character 4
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
"$TESSTOOL" config set Save/Config.dat difficulty 1 || fail "config set"

{
  key_presses ESCAPE 400 1 400
  key_presses ESCAPE 430 1 430
} > in.txt
timeout 120 "$TESSALINE" --headless --debug --seed 5 --frames 900 --input in.txt --trace t.txt \
  2> err.txt || { tail -5 err.txt; fail "the run exited $?"; }
cut -d' ' -f2- t.txt > l.txt
in_order l.txt "cmd 128 0 0 4" "mode 17 state 0" "actor 0 set 4 side 0 " "mode 17 state 1" \
  "actor 0 set 4 side 0 " "mode 17 state 1" "mode 17 state 3" "mode 17 state 4" \
  "record save Hell.dat ok" "cmd 95" "cmd 74 51 1" "cmd 2"
expect_no_match l.txt "not built yet: battle mode 128"
pass "escape starts the Hell stage again, escape again leaves"

[ "$(stat -c %s Save/Hell.dat)" = 344 ] || fail "Hell.dat is not 344 bytes"
python3 - Save/Hell.dat << 'EOP' || fail "Hell.dat does not hold one try of stage 0 and no flag"
import struct, sys
data = open(sys.argv[1], 'rb').read()
stages = [struct.unpack_from('<I7BB', data, 12 * r) for r in range(28)]
assert stages[0][0] == 1, stages[0]
assert all(s[0] == 0 for s in stages[1:]), stages
assert all(sum(s[1:8]) == 0 for s in stages), stages
assert struct.unpack_from('<II', data, 336) == (0, 0)
EOP
pass "Hell.dat counts the start once"
