#!/usr/bin/env bash
# The shop and the stage select through a compiled script over a battle
# record built here: command 114 opens the shop, the keys buy item 0 with
# 100 points (the record shows it bought and paid once the shop has closed
# and saved it), then command 112 opens the stage select and command 113's
# value (the round chosen, from 0) reaches command 74's trace line.
source "$(dirname "$0")/lib.bash"

mkdir -p Save
python3 - <<'PY'
import struct
# Defaults for the seven starting characters; best round 5, 100 points.
ids = [4, 73, 6, 7, 8, 9, 10, 13, 14] + list(range(18, 30)) + \
      [78, 32, 41, 47, 55, 62, 64, 66, 69, 70, 71, 72, 79, 80, 90, 91, 89, 92, 88]
out = b''.join(struct.pack('<11i', 1 if i in (4, 6, 8, 9, 10, 13, 14) else 0, 0, 100,
                           0, 0, 0, 50, 0, 0, 0, 0) for i in ids)
out += struct.pack('<4iB3xi4x30s82s307sbI256x', 5, 0, 999, 0, 0, 100,
                   bytes(30), bytes(82), bytes([1] * 10 + [0] * 297), 0, 0)
assert len(out) == 2468
open('Save/Survival.dat', 'wb').write(out)
PY
"$TESSTOOL" record show Save/Survival.dat > before.txt || fail "record show exited $?"
expect_line before.txt "shopPoints 100"
expect_line before.txt "itemBought $(printf '0%.0s' $(seq 82))"

{
  echo "label 0"
  printf 'cmd 114 0\nclear\n'
  printf 'cmd 112 0\nclear\n'
  printf 'push 190\ncmd 113 0\ncmd 74 2\nclear\n'
  printf 'cmd 2\n'
} > script.txt
pack_script script.txt

# The shop: up twice to item 0, A buys it; B asks, left chooses to leave,
# A leaves. The stage select: A takes round 1, the only one open.
{
  key_presses NUMPAD8 60 4 64
  key_presses Z 70 1 70
  key_presses X 80 1 80
  key_presses NUMPAD4 90 1 90
  key_presses Z 100 1 100
  key_presses Z 240 1 240
} > in.txt
timeout 60 "$TESSALINE" --headless --frames 400 --input in.txt --trace t.txt \
  --dump-frame 75:shop.bmp --dump-frame 230:stagesel.bmp 2>/dev/null || fail "run exited $?"
grep -q ' cmd 2$' t.txt || { tail -30 t.txt; fail "the script did not end"; }
cut -d' ' -f2- t.txt > steps.txt
in_order steps.txt "mode 7 state 2" "shop buy 0 points 50" "mode 7 state 3" "mode 7 state 6" \
  "record save Survival.dat ok" "stagesel entries 11 open 1 first 0 cursor 0" \
  "mode 6 state 2" "stagesel result 0" "cmd 74 190 0" "cmd 2"
"$TESSTOOL" record show Save/Survival.dat > after.txt || fail "record show exited $?"
expect_line after.txt "shopPoints 50"
expect_line after.txt "startRoundGap 5"
expect_line after.txt "itemBought 1$(printf '0%.0s' $(seq 81))"
pass "item 0 bought with 100 points and saved; round 1 chosen"

# The shop's rows stand over the darkened capture: the list's column at
# x 300 is drawn, and the scroll bar at x 220.
[ "$(frame_pixel shop.bmp 300 40)" != "0 0 0" ] || fail "no row drawn"
[ "$(frame_pixel shop.bmp 220 200)" != "0 0 0" ] || fail "no scroll bar drawn"
[ "$(frame_pixel stagesel.bmp 300 60)" != "0 0 0" ] || fail "no stage row drawn"
pass "the shop and the stage select are drawn"
