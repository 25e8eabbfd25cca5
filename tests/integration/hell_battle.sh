#!/usr/bin/env bash
# The Hell battle opened by a story's script as the scenario opens it
# (command 94, command 128 with kind 0, level 0 and character 8, command
# 95), in the real program on the sample's data, with no Hell.dat yet.
# Escape once starts the stage again with the quit item marked; escape
# again within 80 frames leaves. "Save\Hell.dat" then holds one try of
# stage 0 and no flag, and the difficulty is given back. The Hell menu
# opened to resume (command 126 with 1) opens on that stage with its
# character hovered, so that A confirms kind 0, level 0 and character 8.
source "$(dirname "$0")/lib.bash"

cat > script.txt << 'EOT'
label 0
cmd 94 0                        # the battle start
clear
push 0
push 0
push 8
cmd 128 3                       # the Hell battle: kind 0, level 0, character 8
clear
cmd 95 0                        # the battle released
clear
push 51
cmd 79 0                        # the difficulty
cmd 74 2                        # into game variable 51
clear
push 1
cmd 126 1                       # the Hell menu, resumed
clear
push 52
push 35
cmd 75 1
cmd 74 2                        # its result word, kind, level and character
clear
push 53
push 197
cmd 75 1
cmd 74 2
clear
push 54
push 198
cmd 75 1
cmd 74 2
clear
push 55
push 199
cmd 75 1
cmd 74 2
clear
cmd 2 0                         # the end of the run
EOT
pack_script script.txt
mkdir -p Save
"$TESSTOOL" config set Save/Config.dat difficulty 1 || fail "config set"

{
  key_presses ESCAPE 400 1 400
  key_presses ESCAPE 430 1 430
  key_presses Z 600 30 870
} > in.txt
timeout 120 "$TESSALINE" --headless --debug --seed 5 --frames 900 --input in.txt --trace t.txt \
  2> err.txt || { tail -5 err.txt; fail "the run exited $?"; }
cut -d' ' -f2- t.txt > l.txt
in_order l.txt "cmd 128 0 0 8" "mode 17 state 0" "actor 0 set 8 side 0 " "mode 17 state 1" \
  "actor 0 set 8 side 0 " "mode 17 state 1" "mode 17 state 3" "mode 17 state 4" \
  "record save Hell.dat ok" "cmd 95" "cmd 74 51 1" "cmd 126 1" "mode 18 state 0" \
  "cmd 74 52 0" "cmd 74 53 0" "cmd 74 54 0" "cmd 74 55 8" "cmd 2"
expect_no_match l.txt "not built yet: battle mode 128"
pass "escape starts the Hell stage again, escape again leaves; the menu resumes on the stage"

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
