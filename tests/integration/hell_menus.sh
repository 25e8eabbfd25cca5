#!/usr/bin/env bash
# The Hell select and the Hell menu through a compiled script, between the
# battle's start and release (commands 94 and 95): command 130 opens the
# select, whose two choices the script reads from game variables 35, 197
# and 198; command 126 with the resume argument opens the menu over a
# Hell.dat built by Python with 40 of the 196 cleared flags, so that it
# announces reward B once and saves the file; the keys then choose kind 1,
# level 0 and the second character (id 8), read from variables 35 and 197
# to 199 (commands 75 and 74, whose trace lines show them).
source "$(dirname "$0")/lib.bash"

mkdir -p Save
python3 - << 'EOT'
import struct
out = b''
for r in range(28):
    out += struct.pack('<I7BB', 0, *[1 if r * 7 + s < 40 else 0 for s in range(7)], 0)
out += struct.pack('<II', 0, 0)
open('Save/Hell.dat', 'wb').write(out)
EOT

# store VAR GAMEVAR: game variable VAR = game variable GAMEVAR.
store() { printf 'push %s\npush %s\ncmd 75 1\ncmd 74 2\nclear\n' "$1" "$2"; }
{
  printf 'label 0\ncmd 94 0\nclear\n'
  printf 'cmd 130 0\nclear\n'   # the Hell select
  store 60 35
  store 61 197
  store 62 198
  printf 'push 1\ncmd 126 1\nclear\n'   # the Hell menu, as after a battle
  store 63 35
  store 64 197
  store 65 198
  store 66 199
  printf 'cmd 95 0\nclear\ncmd 2 0\n'
} > script.txt
pack_script script.txt

# press KEY FRAME...: KEY down at each frame and up the frame after.
press() { local k=$1 f; shift; for f in "$@"; do printf '%d key down %s\n%d key up %s\n' "$f" "$k" $((f + 1)) "$k"; done; }
{
  # The select: down to the second entry, confirm; on the second page
  # down twice to its second item, confirm.
  press NUMPAD2 40 80 86
  press Z 50 92
  # The menu: the announcement closed; down to row 1, confirm; level 0;
  # right to the second icon, confirm.
  press Z 220 290 300 320
  press NUMPAD2 270 280
  press NUMPAD6 310
} | sort -n -s -k1,1 > in.txt
timeout 60 "$TESSALINE" --headless --frames 600 --input in.txt --trace t.txt \
  --dump-frame 200:f200.bmp 2> err.txt || { tail -5 err.txt; fail "the run exited $?"; }
cut -d' ' -f2- t.txt > l.txt
in_order l.txt "cmd 130" "mode 19 state 0" "mode 19 state 1" "mode 19 state 2" "mode 19 state 3" \
  "mode 19 state 4" "cmd 74 60 1" "cmd 74 61 4" "cmd 74 62 92" "cmd 126 1" "record load Hell.dat ok" \
  "mode 18 state 0" "record save Hell.dat ok" "hell reward B" "mode 18 state 5" \
  "mode 18 state 1" "mode 18 state 2" "cmd 74 63 0" "cmd 74 64 1" "cmd 74 65 0" "cmd 74 66 8" \
  "cmd 95" "cmd 2"
expect_no_match l.txt "not built yet"
[ "$(grep -c '^hell reward' l.txt)" = 1 ] || fail "a reward announced more than once"
pass "the select's choices and the menu's stage read back, reward B announced once"

# The file holds reward B as announced (offset 336), A still not (340).
[ "$(od -An -tu4 -j 336 -N8 Save/Hell.dat | tr -s ' ')" = " 1 0" ] ||
  fail "the reward words are $(od -An -tu4 -j 336 -N8 Save/Hell.dat)"
pass "Hell.dat keeps reward B announced"

# Frame 200: the announcement is drawn over the scene.
[ "$(frame_pixel f200.bmp 300 200)" != "$(frame_pixel f200.bmp 630 470)" ] ||
  fail "no announcement at frame 200"
pass "the announcement is drawn"
