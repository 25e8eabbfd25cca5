#!/usr/bin/env bash
# Battle sound effects and voices from outside: tesstool se and voice play a
# tone made by sox through the program's players, frame by frame, and the
# captured mix is read back sample by sample.
source "$(dirname "$0")/lib.bash"

command -v sox >/dev/null || { echo "skip: sox is not installed"; exit 77; }

# samples FILE: the 16-bit samples of a mixer capture (44-byte head), one a line.
samples() { tail -c +45 "$1" | od -An -v -td2 -w2 | tr -d ' '; }
# The output frames of program frames 0 to F-1 (16 ms each at 44,100 Hz).
frames_of() { echo $(($1 * 44100 * 16 / 1000)); }
# heard FILE FROM TO: some sample of program frames FROM to TO-1 is not 0
# (awk reads all its input: an early end would break the pipe).
heard() {
  samples "$1" | awk -v a=$((2 * $(frames_of "$2"))) -v b=$((2 * $(frames_of "$3"))) '
    NR > a && NR <= b && $1 != 0 { n++ } END { exit n ? 0 : 1 }'
}

# A 0.1-second tone (4,410 frames, stereo).
sox -n -r 44100 -c 2 -b 16 tone.wav synth 0.1 sine 440 vol 0.6

# Volume 50 halves what is heard: every sample less than 2 from half the sample
# at volume 100.
"$TESSTOOL" se tone.wav --at 0:play --frames 10 --out full.wav > full.txt || fail "se exited $?"
"$TESSTOOL" se tone.wav --volume 50 --at 0:play --frames 10 --out half.wav > half.txt \
  || fail "se --volume 50 exited $?"
expect_line full.txt "0 play result 0 looped 0"
[ "$(samples full.wav | wc -l)" = $((2 * $(frames_of 10))) ] || fail "10 frames are not 160 ms"
paste <(samples full.wav) <(samples half.wav) | awk '
  { d = $2 * 2 - $1; if (d < -3 || d > 3) { print "sample " NR ": " $1 " and " $2; bad = 1; exit } }
  $1 > max { max = $1 }
  END { if (bad || max < 10000) exit 1 }' || fail "volume 50 does not halve the tone"
# Volume 0 plays nothing, and says so by its result.
"$TESSTOOL" se tone.wav --volume 0 --at 0:play --frames 3 --out mute.wav > mute.txt
expect_line mute.txt "0 play result 1 looped 0"
heard mute.wav 0 3 && fail "volume 0 is heard"
pass "sound-effect volume"

# Looped plays: two users start the loop and each drops it; a plain play in
# between keeps it looping; it stops with the last drop.
"$TESSTOOL" se tone.wav --at 0:loop --at 2:loop --at 4:stop1 --at 5:stop0 --at 6:play \
  --at 30:stop1 --frames 40 --out loop.wav > loop.txt || fail "se loop exited $?"
cat > want.txt <<'EOF'
0 loop result 0 looped 1
2 loop result 0 looped 2
4 stop1 result 1 looped 1
5 stop0 result 1 looped 1
6 play result 0 looped 1
30 stop1 result 1 looped 0
EOF
cmp -s loop.txt want.txt || { cat loop.txt; fail "the looped plays are not counted as they should"; }
# Heard at frame 29 (long after the 0.1 s tone would have ended once: it
# loops), silent from frame 30 on.
heard loop.wav 29 30 || fail "the loop is not heard at frame 29"
heard loop.wav 30 40 && fail "the loop is heard after the last drop"
# Stop all, and the stop modes without a loop.
"$TESSTOOL" se tone.wav --at 0:loop --at 0:loop --at 1:stopall --at 2:play --at 3:stop2 \
  --frames 5 --out all.wav > all.txt
expect_line all.txt "1 stopall result - looped 0"
expect_line all.txt "3 stop2 result 1 looped 0"
pass "looped plays"

# Refused: a file that does not load, an operation outside the frames.
head -c 100 /dev/urandom > noise.wav
"$TESSTOOL" se noise.wav --frames 2 --out x.wav >/dev/null 2>err.txt && fail "noise was played"
grep -qF "cannot be loaded" err.txt || fail "no reason given: $(cat err.txt)"
set +e
"$TESSTOOL" se tone.wav --at 2:play --frames 2 --out x.wav >/dev/null 2>&1
code=$?
set -e
[ "$code" = 2 ] || fail "an operation at the last frame + 1 gave exit $code"
pass "sound-effect refusals"

# Voices: priorities on one speaker (lower values win; -1 is the record's 64).
command -v oggenc >/dev/null || { echo "skip: oggenc is not installed"; exit 77; }
sox -n -r 44100 -c 2 -b 16 long.wav synth 1 sine 330 vol 0.5
oggenc -Q -o long.ogg long.wav
"$TESSTOOL" voice long.ogg --at 0:play:32 --at 2:play:64 --at 3:play:-1 --at 4:play:32 \
  --at 5:stop --at 6:play:100 --at 7:play:-1 --at 8:play:101 --frames 10 --out voice.wav \
  > voice.txt || fail "voice exited $?"
cat > want.txt <<'EOF'
0 play 32 played
2 play 64 refused
3 play -1 refused
4 play 32 played
5 stop
6 play 100 played
7 play -1 played
8 play 101 refused
EOF
cmp -s voice.txt want.txt || { cat voice.txt; fail "the voice priorities"; }
heard voice.wav 9 10 || fail "the voice is not heard at frame 9"
# Level 0: nothing plays.
"$TESSTOOL" voice long.ogg --level 0 --at 0:play:1 --frames 3 --out quiet.wav > quiet.txt
expect_line quiet.txt "0 play 1 refused"
heard quiet.wav 0 3 && fail "level 0 is heard"
# Level 128 against 256: half.
"$TESSTOOL" voice long.ogg --level 256 --at 0:play:1 --frames 4 --out v256.wav >/dev/null
"$TESSTOOL" voice long.ogg --level 128 --at 0:play:1 --frames 4 --out v128.wav >/dev/null
paste <(samples v256.wav) <(samples v128.wav) | awk '
  { d = $2 * 2 - $1; if (d < -3 || d > 3) exit 1 }' || fail "level 128 does not halve the voice"
pass "voices"
