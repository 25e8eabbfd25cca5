#!/usr/bin/env bash
# The staged battle lost, as the whole program plays it: in debug mode four
# presses of F10 take the player's 2000 life during the fight, the battle
# ends on the player's defeat (event 2) and the script runs the game over.
# Its retry reloads the retry file written before the fight (Save110.dat):
# the staged battle comes back and, held out this time, is won and the
# story goes on. Its title entry goes back to the title instead.
source "$(dirname "$0")/lib.bash"

# The fight starts at frame 837; the game over's menu takes input from
# about frame 1075.
defeat() {
  printf '60 key down Z\n62 key up Z\n'
  local f
  for f in 874 894 914 934; do printf '%d key down F10\n%d key up F10\n' "$f" $((f + 1)); done
}
{
  defeat
  printf '1124 key down Z\n1126 key up Z\n'
} > retry.txt
{
  defeat
  printf '1114 key down NUMPAD2\n1115 key up NUMPAD2\n1120 key down NUMPAD2\n1121 key up NUMPAD2\n'
  printf '1134 key down Z\n1136 key up Z\n'
} > title.txt

timeout 240 "$TESSALINE" --headless --debug --frames 2400 --input retry.txt --trace t.txt \
  2>/dev/null || fail "the retry run exited $?"
cut -d' ' -f2- t.txt > lines.txt
grep -qE '^battle end lose event 2 clock [0-9]+$' lines.txt || fail "the defeat did not end the battle"
grep -qx 'gameover' lines.txt || fail "no game over"
in_order lines.txt "battle fight 1" "battle end lose event 2" "gameover" "gameover choice 0" \
  "actor 0 set 4 side 0 x 240 y 400" "load 109 ok" "battle fight 1" "battle end win event 0" \
  "msg 1 -1 ソラ|……なんとか" "battle release" "msg 0 -1 |この町の古い本には"
# The game over's picture (visual 451) and music (track 11) are there.
sed -n '/^gameover$/,/^gameover choice/p' lines.txt > shown.txt
expect_line shown.txt "sound start bgm GameOver.ogg"
expect_no_match shown.txt "BackgroundImage:"
# The defeat is no victory: nothing of the victory before the game over.
sed -n '1,/^gameover/p' lines.txt > before.txt
expect_no_match before.txt "battle end win"
expect_no_match before.txt "……なんとか"
# The retry brings back the staged battle as the file holds it: the enemy
# where it had walked to.
x=$(sed -n 's/^actor 1 set 5 side 2 x \([0-9]*\) y 400$/\1/p' <("$TESSTOOL" save info Save/Save110.dat))
[ -n "$x" ] || fail "no enemy in the retry file"
sed -n '/^gameover choice 0$/,$p' lines.txt > after.txt
expect_line after.txt "actor 1 set 5 side 2 x $x y 400"
expect_no_match after.txt "notice red"
expect_no_match after.txt "screen open Title"

timeout 240 "$TESSALINE" --headless --debug --frames 1400 --input title.txt --trace t2.txt \
  2>/dev/null || fail "the title run exited $?"
cut -d' ' -f2- t2.txt > lines2.txt
in_order lines2.txt "battle end lose event 2" "gameover" "gameover choice 3" "cmd 0" "screen open Title"
sed -n '/^gameover choice 3$/,$p' lines2.txt > after2.txt
expect_no_match after2.txt "load 109"
expect_no_match after2.txt "battle start"
pass "the lost battle runs the game over; retry fights it again, the title entry leaves it"
