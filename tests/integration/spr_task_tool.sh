#!/usr/bin/env bash
# The sample's sprite file "test.spr" seen through `tesstool spr` (its
# bitmaps, frames, chips, judgement rectangles and animations; animation
# timing and direction frames; frames drawn in both pixel layouts), sprite
# files written from their text form and refused when damaged, and tasks
# with step lists and the screen capture driven by `tesstool task run`.
source "$(dirname "$0")/lib.bash"

SPR=Bmp.pac:test.spr

"$TESSTOOL" spr info "$SPR" > info.txt || fail "spr info exited $?"
expect_line info.txt "bitmaps 1"
expect_line info.txt "bitmap 0 TestSheet 96x32"
expect_line info.txt "frames 9"
expect_line info.txt "frame 0 chips 1 wait 2 flip 0 rect -16 -32 16 0"
expect_line info.txt "judge 0 0 -12 -30 12 0"
expect_line info.txt "chip 1 0 bitmap 0 dst -16 -32 16 0 src 0 0 32 32 mode 0x1"
expect_line info.txt "frame 2 chips 1 wait 0 flip 0 rect -32 -64 32 0"
expect_line info.txt "chip 3 1 bitmap 0 dst -8 -24 8 -8 src 32 8 48 24 mode 0x8"
expect_line info.txt "frame 7 chips 1 wait 0 flip 3 rect -16 -16 16 16"
expect_line info.txt "anims 3"
expect_line info.txt "anim 0 dirs 0 mirror 0 steps 0/2 1/0 2/-1"
expect_line info.txt "anim 2 dirs 3 mirror 1 steps 4/0"
pass "spr info of the sample's test.spr"

# Waits 2, 0, -1: step 0 for three frames, step 1 for one, then step 2 stays.
"$TESSTOOL" spr anim "$SPR" --anim 0 --frames 6 > anim.txt || fail "spr anim exited $?"
expect_line anim.txt "2 frame 0 shown 0 flip 0 step 0 animating 1"
expect_line anim.txt "3 frame 1 shown 1 flip 0 step 1 animating 1"
expect_line anim.txt "4 frame 2 shown 2 flip 0 step 2 animating 0"
expect_line anim.txt "5 frame 2 shown 2 flip 0 step 2 animating 0"
# The loop wraps from its last step to the first.
"$TESSTOOL" spr anim "$SPR" --anim 1 --loop 1 --frames 9 > loop.txt || fail "spr anim --loop exited $?"
expect_line loop.txt "4 frame 3 shown 3 flip 0 step 1 animating 1"
expect_line loop.txt "8 frame 0 shown 0 flip 0 step 0 animating 1"
# Eight directions mirrored left-right: sector 5 (315 degrees) shows the
# frame of sector 3 mirrored, on top of that frame's own flips (3).
"$TESSTOOL" spr anim "$SPR" --anim 2 --angle 315 --frames 1 > dir.txt || fail "spr anim --angle exited $?"
expect_line dir.txt "0 frame 4 shown 7 flip 2 step 0 animating 1"
"$TESSTOOL" spr anim "$SPR" --anim 2 --angle 225 --frames 1 > dir4.txt || fail "spr anim sector 3 exited $?"
expect_line dir4.txt "0 frame 4 shown 7 flip 3 step 0 animating 1"
set +e
"$TESSTOOL" spr anim "$SPR" --anim 5 --frames 3 > none.txt 2> none.err
rc=$?
set -e
[ "$rc" = 1 ] || fail "an animation without steps: exit $rc, want 1"
[ -s none.err ] || fail "an animation without steps: nothing on stderr"
pass "spr anim: waits, a loop, direction frames"

# word FILE ROW COLUMN of `tesstool bmp` output.
pixel() { sed -n "$(($2 + 1))p" "$1" | cut -d' ' -f$(($3 + 1)); }
expect_pixel() {
  local got
  got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$1 row $2 column $3 is $got, want $4"
}
printf 'size 100 80\nfill 0 128 0\n' > green.bmp.txt
"$TESSTOOL" gen bmp green.bmp.txt green.bmp
draw() {
  local out=$1 layout=$2
  shift 2
  "$TESSTOOL" spr draw "$SPR" --frame 0 --at 50,60 --bg green.bmp --layout "$layout" \
    --out "$out.bmp" "$@" || fail "spr draw $* exited $?"
  "$TESSTOOL" bmp "$out.bmp" --layout "$layout" > "$out.txt"
}
# Frame 0 stands on (50, 60): x 34 to 65, y 28 to 59; the white mark is at
# the sheet's (2..9, 2..9).
draw plain 565
expect_pixel plain.txt 30 36 ffff
expect_pixel plain.txt 30 63 c945
expect_pixel plain.txt 59 50 c945
expect_pixel plain.txt 60 50 0400
expect_pixel plain.txt 27 34 0400
draw plain555 555
expect_pixel plain555.txt 30 36 7fff
expect_pixel plain555.txt 30 63 64a5
expect_pixel plain555.txt 60 50 0200
# Mirrored by the object's mode: the mark moves to the right.
draw mirror 565 --mode 1
expect_pixel mirror.txt 30 36 c945
expect_pixel mirror.txt 30 63 ffff
# Additive over the green ground.
draw add 565 --mode 8
expect_pixel add.txt 50 50 c544
# Twice the size: x 18 to 81, y -4 to 59.
draw big 565 --scale 512,512
expect_pixel big.txt 59 20 c945
expect_pixel big.txt 30 80 c945
expect_pixel big.txt 30 82 0400
pass "spr draw in 565 and 555, mirrored, additive, scaled"

# A sprite file from its text form, read back; damaged ones refused.
cat > mine.spr.txt <<'EOF'
bitmap TestSheet
frame wait 7 flip 1 unused 9
chip 0 0 0 4 4 0 0 4 4 0x40
judge 31 1 2 3 4
anim 511 dirs 6 mirror 2 0/-1
EOF
"$TESSTOOL" spr build mine.spr.txt mine.spr || fail "spr build exited $?"
mkdir -p mine && mv mine.spr mine/ && cp "$TESS_BINARY_DIR/sample-work/Bmp/TestSheet.bmp" mine/
"$TESSTOOL" spr info mine/mine.spr > mine.txt || fail "spr info mine.spr exited $?"
expect_line mine.txt "frame 0 chips 1 wait 7 flip 1 rect -4 0 0 4"
expect_line mine.txt "chip 0 0 bitmap 0 dst 0 0 4 4 src 0 0 4 4 mode 0x40"
expect_line mine.txt "judge 0 31 1 2 3 4"
expect_line mine.txt "anim 511 dirs 6 mirror 2 steps 0/-1"
head -c 40 mine/mine.spr > mine/cut.spr
printf 'SPQ' > mine/bad.spr
for f in cut bad nothere; do
  set +e
  "$TESSTOOL" spr info "mine/$f.spr" > /dev/null 2> "$f.err"
  rc=$?
  set -e
  [ "$rc" = 1 ] || fail "spr info of $f.spr: exit $rc, want 1"
  [ -s "$f.err" ] || fail "spr info of $f.spr: nothing on stderr"
done
printf 'frame\nchip 0 1 2\n' > broken.spr.txt
if "$TESSTOOL" spr build broken.spr.txt broken.spr 2> broken.err; then
  fail "a chip line of three numbers was taken"
fi
grep -q "line 2" broken.err || fail "the build error does not name line 2"
pass "spr build, and damaged files refused"

# Tasks: a picture fading in and killed, a sprite moving in a loop, the
# capture freezing and dimming the screen, the battle clean-up.
mkdir -p run
cp "$TESS_BINARY_DIR/sample-work/Bmp/TestSheet.bmp" "$TESS_BINARY_DIR/sample-work/Bmp/test.spr" run/
cat > run/script.txt <<'EOF'
0 bitmap pic TestSheet.bmp 10 10 5
0 sprite man test.spr 0 100 200 130 2
0 spriteanim walk test.spr 1 1 300 200 140
1 clear pic -1
1 blend pic 0 64 0 31 4
1 kill pic 0
1 move man 0 120 -999 5
1 loop man 0 2 0
3 capture
3 fade 31 16 3
6 deletebattle
7 release
EOF
"$TESSTOOL" task run run/script.txt --frames 8 --bg green.bmp --seed 3 \
  --dump 2:f2.bmp --dump 4:f4.bmp > run.txt || fail "task run exited $?"
expect_line run.txt "0 pic live x 10 y 10 mode 0x0 p1 0 p2 0 scale 256 256 frame -1 busy 0"
expect_line run.txt "1 pic live x 10 y 10 mode 0x40 p1 7 p2 0 scale 256 256 frame -1 busy 1"
expect_line run.txt "3 pic live x 10 y 10 mode 0x40 p1 23 p2 0 scale 256 256 frame -1 busy 1"
expect_line run.txt "4 pic dead"
expect_line run.txt "1 man live x 104 y 200 mode 0x0 p1 0 p2 0 scale 256 256 frame 0 busy 1"
expect_line run.txt "5 man live x 120 y 200 mode 0x0 p1 0 p2 0 scale 256 256 frame 0 busy 1"
expect_line run.txt "4 walk live x 300 y 200 mode 0x0 p1 0 p2 0 scale 256 256 frame 0 busy 0"
expect_line run.txt "5 walk live x 300 y 200 mode 0x0 p1 0 p2 0 scale 256 256 frame 3 busy 0"
expect_line run.txt "3 capture state 1 busy 1"
expect_line run.txt "5 capture state 1 busy 0"
# The clean-up takes the PARTS tasks and the capture's; the actor stays
# (looping back to a move that starts where the last one ended).
expect_line run.txt "6 walk dead"
expect_line run.txt "6 man live x 120 y 200 mode 0x0 p1 0 p2 0 scale 256 256 frame 0 busy 1"
expect_line run.txt "6 capture state 1 busy 0"
expect_line run.txt "7 capture state 0 busy 0"
"$TESSTOOL" bmp f2.bmp > f2.txt
# Frame 2: the live scene (the man at 88..119 x 168..199, the 100 x 80 green
# picture as the map's back layer, black beyond).
expect_pixel f2.txt 190 110 c945
expect_pixel f2.txt 190 140 0000
expect_pixel f2.txt 50 50 0400
"$TESSTOOL" bmp f4.bmp > f4.txt
# Frame 4: the frozen copy, dimmed.
[ "$(pixel f4.txt 50 50)" != 0400 ] || fail "the capture is not dimmed at frame 4"
[ "$(pixel f4.txt 50 50)" != 0000 ] || fail "the capture is black at frame 4"
pass "task run: step lists, capture and fade, battle clean-up"
