#!/usr/bin/env bash
# The config menu and the gallery as the whole program opens them from the
# title: down and A open the config menu; the music slider (item 60) dragged
# from its right end to x 290 stores 107, 71 and 32 as it goes, and
# "Save/Config.dat" keeps 32; B closes the menu and the title comes back.
# Then button C opens the gallery on its picture page, and B closes it.
# The cells of the choice items are their labelled boxes in the panel.
source "$(dirname "$0")/lib.bash"

# A choice item's cell is drawn bright or darkened over its box in the panel
# picture as it is chosen or left: the cell of each item's tick is that box,
# label included, pixel for pixel. (Item: tick, x and y in the panel.)
"$TESSTOOL" pac cat System.pac ConfigMenu.bmp > panel.bmp || fail "pac cat ConfigMenu.bmp"
"$TESSTOOL" pac cat System.pac ConfigMenuButtonSheet.bmp > sheet.bmp || fail "pac cat the sheet"
"$TESSTOOL" pac cat System.pac ConfigMenuButton.ani > items.ani || fail "pac cat the items"
"$TESSTOOL" bmp panel.bmp --layout 565 > panel.txt
"$TESSTOOL" bmp sheet.bmp --layout 565 > sheet.txt
"$TESSTOOL" ani show items.ani > items.txt
# box FILE X Y W H: the pixels of a rectangle of a printed picture.
box() { awk -v x="$2" -v y="$3" -v w="$4" -v h="$5" \
  'NR > y && NR <= y + h { for (i = x + 1; i <= x + w; i++) printf "%s ", $i; print "" }' "$1"; }
for item in 0:232:32 1:408:32 2:232:476 3:408:476 4:184:512 5:320:512 6:456:512 7:184:548 \
  8:320:548 9:456:548 28:156:684 29:268:684 30:380:684 31:492:684 13:184:720 14:320:720 \
  15:456:720; do
  IFS=: read -r tick x y <<< "$item"
  cell=$(awk -v t="$tick" '$1 == "anim" && $2 == 0 { print $(4 + t) }' items.txt)
  read -r cx cy cw ch < <(awk -v c="$cell" '$1 == "cell" && $2 == c { print $3, $4, $5, $6 }' items.txt)
  [ "$cw $ch" = "96 24" ] || fail "tick $tick shows cell $cell of $cw x $ch"
  [ "$(box sheet.txt "$cx" "$cy" 96 24)" = "$(box panel.txt "$x" "$y" 96 24)" ] \
    || fail "the cell of tick $tick is not the panel's box at $x, $y"
done
[ "$(box panel.txt 232 32 96 24 | tr ' ' '\n' | sort -u | wc -l)" -gt 8 ] \
  || fail "the choice boxes carry no label"
pass "every choice item's cell is its labelled box in the panel"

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
