#!/usr/bin/env bash
# The title, the chapter title and the movie as the whole program runs them,
# on the sample's pictures with a first script of its own: the title, then
# (after start) a chapter title and the sample's movie, then the title
# again. Start lets the script run on after the fade; the chapter title lets
# it go on 386 frames after it began; the movie plays to its end, or a click
# ends it; --dump-frame catches the movie's picture; exit on the title shows
# the farewell plate, fades out and ends the program with status 0.
source "$(dirname "$0")/lib.bash"

[ -n "$("$TESSTOOL" pac list System.pac | grep -i '^Op\.mpg')" ] \
  || { echo "skipped: the sample has no movie (no ffmpeg at build time)"; exit 77; }

cat > script.txt <<'EOT'
:0
cmd 0
clear
push 1
push 0
cmd 16 2
clear
push "Op.mpg"
push 100
push 0
cmd 5 3
clear
cmd 0
clear
EOT
"$TESSTOOL" asm script.txt System.bin || fail "asm"
"$TESSTOOL" pac build Script.pac System.bin || fail "pac build"

# frame_of FILE TEXT: the frame of the first trace line whose text is TEXT.
frame_of() { grep -m1 -xE "[0-9]+ $2" "$1" | cut -d' ' -f1; }

# Start at frame 60 (A is Z); the whole way through to the second title.
printf '60 key down Z\n62 key up Z\n' > start.txt
timeout 60 "$TESSALINE" --headless --frames 900 --input start.txt --trace t1.txt \
  --dump-frame 650:movie.bmp 2>/dev/null || fail "run 1 exited $?"
# (The bars and the effect lines live from the start to the end: left out.)
grep -E '^[0-9]+ (screen|menu|movie) ' t1.txt | cut -d' ' -f2- |
  grep -vxE 'screen (open|close) (SaveBar|SystemBar|SpeedLines|FocusLines)' > order1.txt
cat > want1.txt <<'EOT'
screen open Title
menu title select 0
menu title decide 0
screen close Title
screen open ChapterTitle
screen close ChapterTitle
screen open MovieScene
movie open Op.mpg
movie end complete
screen close MovieScene
screen open Title
menu title select 0
screen close Title
EOT
diff want1.txt order1.txt || fail "the screens did not come in order"
# The menu takes input once its last item has slid in; the start fade is
# 120 frames; the script then runs on after command 0.
expect_line t1.txt "1 sys 0x1 0x100000"
expect_line t1.txt "1 wait 0x2 0x1"
expect_line t1.txt "44 wait 0x1 0x4"
expect_line t1.txt "181 sys 0x100000 0x1"
expect_line t1.txt "181 wait 0x4 0x2"
chapter=$(frame_of t1.txt 'screen open ChapterTitle')
expect_line t1.txt "$chapter wait 0x2 0x800000"
expect_line t1.txt "$((chapter + 386)) wait 0x800000 0x2"
# Three seconds of movie at one frame every 16 ms, then the script goes on
# in the next frame.
open=$(frame_of t1.txt 'movie open Op.mpg')
end=$(frame_of t1.txt 'movie end complete')
[ $((end - open)) -ge 180 ] && [ $((end - open)) -le 200 ] || fail "the movie took $((end - open)) frames"
expect_line t1.txt "$((end + 1)) wait 0x2000 0x2"
# The dump in the middle holds the movie's picture: ffmpeg's colour bars
# (blue at x 280, yellow at x 360, in blue-green-red order).
[ "$(frame_pixel movie.bmp 280 100)" = "255 0 0" ] || fail "no blue bar: $(frame_pixel movie.bmp 280 100)"
[ "$(frame_pixel movie.bmp 360 100)" = "0 255 255" ] || fail "no yellow bar: $(frame_pixel movie.bmp 360 100)"
pass "start, the chapter title and the movie"

# A click inside the window ends the movie in its frame; the script goes
# on in the next.
printf '60 key down Z\n62 key up Z\n620 mouse 320 240\n620 mouse down left\n621 mouse up left\n' > skip.txt
timeout 60 "$TESSALINE" --headless --frames 700 --input skip.txt --trace t2.txt 2>/dev/null \
  || fail "run 2 exited $?"
expect_line t2.txt "620 movie end skip"
expect_line t2.txt "621 wait 0x2000 0x2"
expect_line t2.txt "621 screen open Title"
pass "a click ends the movie"

# Exit: down, down and A on the title; the plate, the 120-frame fade, and
# the program ends by itself with status 0 (no farewell voice to wait for).
printf '50 key down NUMPAD2\n51 key up NUMPAD2\n54 key down NUMPAD2\n55 key up NUMPAD2\n60 key down Z\n62 key up Z\n' > exit.txt
rc=0
timeout 60 "$TESSALINE" --headless --frames 2000 --input exit.txt --trace t3.txt \
  --dump-frame 180:plate.bmp 2>/dev/null || rc=$?
[ "$rc" = 0 ] || fail "exit ended with status $rc"
expect_line t3.txt "50 menu title select 1"
expect_line t3.txt "54 menu title select 2"
expect_line t3.txt "60 menu title decide 2"
expect_line t3.txt "60 screen open ExitPicture"
expect_line t3.txt "181 sys 0x100000 0x2000000"
last=$(tail -n 1 t3.txt | cut -d' ' -f1)
[ "$last" -lt 200 ] || fail "the program ran on to frame $last"
# At the end of the fade the plate (240 x 56, framed by a line at its top)
# rests 8 pixels from the right and bottom edges: x 392 to 631 from y 416.
[ "$(frame_pixel plate.bmp 392 416)" != "0 0 0" ] || fail "the plate does not start at x 392"
[ "$(frame_pixel plate.bmp 631 416)" != "0 0 0" ] || fail "the plate does not reach x 631"
[ "$(frame_pixel plate.bmp 391 416)" = "0 0 0" ] || fail "the plate starts left of x 392"
[ "$(frame_pixel plate.bmp 632 416)" = "0 0 0" ] || fail "the plate reaches x 632"
[ "$(frame_pixel plate.bmp 500 415)" = "0 0 0" ] || fail "the plate starts above y 416"
pass "exit leaves the program"
