#!/usr/bin/env bash
# The config menu and the gallery as the whole program opens them from the
# title: down and A open the config menu; the music slider (item 60) dragged
# from its right end to x 290 stores 107, 71 and 32 as it goes, and
# "Save/Config.dat" keeps 32; B closes the menu and the title comes back.
# Then button C opens the gallery on its picture page, and B closes it.
source "$(dirname "$0")/lib.bash"

cat > in.txt <<'EOT'
60 key down NUMPAD2
62 key up NUMPAD2
70 key down Z
72 key up Z
100 mouse 560 376
102 mouse down left
104 mouse 500 376
106 mouse 400 376
108 mouse 290 376
110 mouse up left
150 key down X
152 key up X
250 key down C
252 key up C
400 key down X
402 key up X
EOT
timeout 60 "$TESSALINE" --headless --frames 500 --input in.txt --trace t.txt 2>/dev/null \
  || fail "the run exited $?"
grep -E '^[0-9]+ (config|sys|menu) |^[0-9]+ screen (open|close) (ConfigMenu|ExtraMode)$' t.txt |
  cut -d' ' -f2- > order.txt
cat > want.txt <<'EOT'
sys 0x0 0x1
sys 0x1 0x100000
menu title select 0
menu title select 1
menu title decide 1
screen open ConfigMenu
sys 0x100000 0x1000
sys 0x1000 0x2000
config 60 107
config 60 71
config 60 32
screen close ConfigMenu
sys 0x2000 0x100000
menu title extra
screen open ExtraMode
sys 0x100000 0x200000
menu extra select 0
sys 0x200000 0x100000
screen close ExtraMode
EOT
diff want.txt order.txt || fail "the menus did not open and close in order"
[ "$("$TESSTOOL" config get Save/Config.dat bgmVolume)" = "bgmVolume 32" ] \
  || fail "Config.dat does not keep the music volume"
pass "the config menu's slider is kept in Config.dat; the gallery opens and closes"
