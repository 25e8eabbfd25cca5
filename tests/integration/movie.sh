#!/usr/bin/env bash
# Movies played headless by tesstool through the program's movie player:
# from a loose file and from inside a PAC archive, from a start position,
# and refused with a reason when they cannot be played.
source "$(dirname "$0")/lib.bash"

command -v ffmpeg >/dev/null 2>&1 || { echo "skipped: ffmpeg is not installed"; exit 77; }

# One second of a test pattern (25 pictures) and a 440 Hz tone.
ffmpeg -nostdin -hide_banner -loglevel error -f lavfi -i testsrc=duration=1:size=160x120:rate=25 \
  -f lavfi -i sine=frequency=440:duration=1 -c:v mpeg1video -c:a mp2 op.mpg \
  || fail "ffmpeg cannot make the movie"

# play SOURCE NAME ARGS...: plays SOURCE into frames-NAME/ and NAME.wav,
# standard output in NAME.out.
play() {
  local source=$1 name=$2; shift 2
  mkdir -p "frames-$name"
  timeout 60 "$TESSTOOL" movie "$source" --out-frames "frames-$name" --audio-out "$name.wav" "$@" \
    > "$name.out" 2> "$name.err" || { cat "$name.err"; fail "movie $source exited $?"; }
}

play op.mpg loose
# The end comes once the last picture is shown and the second of sound played.
last=$(tail -n 1 loose.out)
[[ $last =~ ^complete\ (10[0-9][0-9])\ 25$ ]] || fail "loose: last line '$last'"
[ "$(grep -c '^shown ' loose.out)" = 25 ] || fail "loose: not 25 pictures shown"
[ "$(ls frames-loose | wc -l)" = 25 ] || fail "loose: not 25 frame files"
[ "$(stat -c %s frames-loose/frame_00000.bmp)" = 921654 ] || fail "frame is not a 640x480 24-bit BMP"
[ "$(head -c 2 frames-loose/frame_00024.bmp)" = BM ] || fail "frame has no BMP signature"
# 16-bit stereo at 44,100 Hz for at least the movie's second.
[ "$(stat -c %s loose.wav)" -ge $((44 + 4 * 44100)) ] || fail "loose: the sound is too short"
[ "$(head -c 4 loose.wav)" = RIFF ] || fail "loose: no WAVE file"
pass "loose file"

# The same movie stored in a PAC archive plays the same, picture for
# picture and sample for sample (the virtual clock makes runs repeatable).
"$TESSTOOL" pac build Movie.pac op.mpg || fail "pac build"
play Movie.pac:OP.MPG pac
cmp -s loose.out pac.out || fail "pac: other timing than the loose file"
cmp -s loose.wav pac.wav || fail "pac: other sound than the loose file"
for f in frames-loose/*.bmp; do
  cmp -s "$f" "frames-pac/$(basename "$f")" || fail "pac: $(basename "$f") differs"
done
pass "entry in a PAC archive"

# A packed entry is unpacked into memory and plays as well.
"$TESSTOOL" pac build Packed.pac --method 3 op.mpg || fail "pac build --method 3"
play Packed.pac:op.mpg packed
cmp -s loose.wav packed.wav || fail "packed: other sound than the loose file"
pass "packed entry"

# From 500 ms: the pictures from there on, 13 of them.
play op.mpg seek --seek 500
last=$(tail -n 1 seek.out)
[[ $last =~ ^complete\ [0-9]+\ 13$ ]] || fail "seek: last line '$last'"
pass "start position"

# What cannot be played fails with the reason on the debugger output.
printf 'not a movie at all, just some text\n%.0s' {1..50} > junk.mpg
"$TESSTOOL" movie junk.mpg > junk.out 2> junk.err && fail "junk.mpg played"
grep -q 'MoviePlayer: .*junk\.mpg: cannot open (Invalid data found when processing input)' junk.err \
  || { cat junk.err; fail "no reason for junk.mpg"; }
"$TESSTOOL" movie Movie.pac:none.mpg > none.out 2> none.err && fail "a missing entry played"
grep -qF 'MoviePlayer: no entry none.mpg' none.err || { cat none.err; fail "no line for the missing entry"; }
"$TESSTOOL" movie nothing-here.mpg 2> nothing.err && fail "a missing file played"
pass "refusals"
