#!/usr/bin/env bash
# The gallery as the player meets it in the sample. Button C on the title
# opens it and X closes it: after the closing fade the title comes back
# (its picture, logos, menu and music) and takes input, A starting the game.
# Then scene 0, marked seen as chapter 1 begins (kept in Save/Config.dat),
# is replayed from the gallery's scene page: the scene plays in normal play
# behind the waiting title: its lines go on by themselves up to the last,
# which waits, and a click ends the replay (the scene's own script has no
# read marks: all its lines count as read). Then the title is back.
source "$(dirname "$0")/lib.bash"

# 1. C and X on the title, then A.
cat > in1.txt <<'EOT'
60 key down C
62 key up C
200 key down X
202 key up X
420 key down Z
422 key up Z
EOT
timeout 60 "$TESSALINE" --headless --frames 600 --input in1.txt --trace t1.txt \
  --dump-frame 58:title.bmp --dump-frame 400:back.bmp 2>/dev/null || fail "run 1 exited $?"
[ "$(frame_pixel title.bmp 440 200)" != "0 0 0" ] || fail "no title at frame 58"
closed=$(trace_frame t1.txt 'screen close ExtraMode')
[ -n "$closed" ] || fail "the gallery did not close"
expect_line t1.txt "$((closed + 1)) sound start bgm Title.ogg"
same_title back.bmp title.bmp
expect_line t1.txt "420 menu title decide 0"
expect_line t1.txt "541 sys 0x100000 0x1"
expect_line t1.txt "541 screen close Title"
pass "the title comes back from the gallery and starts the game"

# 2. Chapter 1 far enough to see scene 0, then the program ends.
printf '60 key down Z\n62 key up Z\n' > in2.txt
timeout 60 "$TESSALINE" --headless --frames 700 --input in2.txt --trace t2.txt 2>/dev/null ||
  fail "run 2 exited $?"
[ -n "$(trace_frame t2.txt 'cmd 78 0')" ] || fail "chapter 1 did not mark scene 0 seen"
[ "$("$TESSTOOL" config get Save/Config.dat 'sceneSeen[0]')" = "sceneSeen 1" ] ||
  fail "Config.dat does not keep scene 0 seen"

# 3. The gallery's scene page (its button in the top band), scene 0 (the
# first thumbnail) clicked; the scene watched to its last line, then a click
# at the bottom left.
cat > in3.txt <<'EOT'
60 key down C
62 key up C
120 mouse 596 11
122 mouse down left
123 mouse up left
160 mouse 60 90
162 mouse down left
163 mouse up left
170 mouse 10 460
EOT
printf '900 mouse down left\n901 mouse up left\n' >> in3.txt
timeout 60 "$TESSALINE" --headless --frames 1500 --input in3.txt --trace t3.txt \
  --dump-frame 300:scene.bmp --dump-frame 1450:again.bmp 2>/dev/null || fail "run 3 exited $?"
expect_line t3.txt "122 sys 0x200000 0x800000"
expect_line t3.txt "162 sys 0x800000 0x100000"
closed=$(trace_frame t3.txt 'screen close ExtraMode')
[ -n "$closed" ] || fail "the gallery did not close"
for line in "replay start 0" "sys 0x100000 0x1" "wait 0x4 0x2"; do
  expect_line t3.txt "$closed $line"
done
expect_line t3.txt "$((closed + 1)) cmd 75 37"
expect_line t3.txt "$((closed + 1)) cmd 80 \"Scene00.bin\" 0"
expect_line t3.txt "$((closed + 1)) cmd 25 0 0 0 0 0"
# The scene shows over the title's black: the room, not the title.
[ "$(frame_pixel scene.bmp 440 200)" != "0 0 0" ] || fail "the scene is black"
[ "$(frame_pixel scene.bmp 440 200)" != "$(frame_pixel title.bmp 440 200)" ] || fail "the title shows"
# The lines went on by themselves to the last one, which waited; the click
# ended the replay there.
last=$(trace_frame t3.txt 'msg 1 -1 ソラ\|……誰か来る！')
[ -n "$last" ] && [ "$last" -lt 900 ] || fail "the scene's last line was not shown by itself"
[ "$(grep -c ' msg ' t3.txt)" = 3 ] || fail "not the scene's three lines"
expect_line t3.txt "900 replay end"
end=900
expect_line t3.txt "$end screen close Title"
# Label 3 once the scene's fade has gone: the variable back to 0 and the
# title again.
back=$(trace_frame t3.txt 'cmd 74 37 0')
[ -n "$back" ] && [ "$back" -gt "$end" ] || fail "label 3 did not run after the end"
expect_line t3.txt "$back cmd 80 \"System.bin\" 1"
expect_line t3.txt "$back screen open Title"
expect_no_match <(sed -n "/ replay end$/,\$p" t3.txt) "replay start"
same_title again.bmp title.bmp
pass "scene 0 is replayed from the gallery until a click, and the title is back"
