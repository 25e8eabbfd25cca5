#!/usr/bin/env bash
# Sound from outside: tesstool's decoder output against sox's, a loop
# streamed through the mixer into a WAVE file, and the game's --audio-out.
source "$(dirname "$0")/lib.bash"

command -v sox >/dev/null || { echo "skip: sox is not installed"; exit 77; }

# wav_data FILE: the sample bytes of a 44-byte-head WAVE file as written by
# the mixer.
wav_data() { tail -c +45 "$1"; }
# wav_u32 FILE OFFSET: a little-endian u32 of the head.
wav_u32() { od -An -tu4 -j "$2" -N4 "$1" | tr -d ' '; }

# A 0.7-second tone; decoding gives the samples sox gives.
sox -n -r 44100 -c 2 -b 16 tone.wav synth 0.7 sine 440 sine 660 vol 0.7
sox tone.wav -t raw -e signed-integer -b 16 -L tone.raw
"$TESSTOOL" sound decode tone.wav > decoded.raw 2> decode.err || fail "decode exited $?"
cmp -s decoded.raw tone.raw || fail "decoded PCM differs from sox's"
grep -qF "2 channels, 44100 Hz" decode.err || fail "decode did not name the format"
pass "PCM decode"

# The same tone as MS-ADPCM, from an archive entry.
sox tone.wav -e ms-adpcm adpcm.wav
sox adpcm.wav -t raw -e signed-integer -b 16 -L adpcm.raw
"$TESSTOOL" pac build sounds.pac adpcm.wav
"$TESSTOOL" sound decode sounds.pac:adpcm.wav > decoded2.raw 2>/dev/null || fail "PAC decode"
cmp -s decoded2.raw adpcm.raw || fail "MS-ADPCM from the archive differs from sox's"
pass "MS-ADPCM decode from an archive"

# The same tone as the program's .snd files, read as the game reads them
# (through the battle-side archive): raw from a loose file, LzPack-packed
# from an archive entry named in another letter case.
le() { for ((i = 0; i < $2; i++)); do printf "\\x$(printf %02x $((($1 >> (8 * i)) & 255)))"; done; }
snd_head() { printf 'SN%s' "$1"; le 1 2; le 2 2; le 44100 4; le 176400 4; le 4 2; le 16 2; le 0 2; le "$2" 4; }
{ snd_head R "$(stat -c %s tone.raw)"; cat tone.raw; } > raw.snd
{ snd_head D "$(stat -c %s tone.raw)"; "$TESSTOOL" lzpack encode < tone.raw; } > PACKED.SND
"$TESSTOOL" pac build snds.pac PACKED.SND
"$TESSTOOL" sound decode raw.snd > snd1.raw 2> snd1.err || fail "raw .snd decode exited $?"
cmp -s snd1.raw tone.raw || fail "raw .snd PCM differs"
grep -qF "2 channels, 44100 Hz, 16 bits" snd1.err || fail "raw .snd decode did not name the format"
"$TESSTOOL" sound decode snds.pac:packed.snd > snd2.raw 2>/dev/null || fail "packed .snd decode exited $?"
cmp -s snd2.raw tone.raw || fail "packed .snd PCM differs"
cp tone.wav notsnd.snd
"$TESSTOOL" sound decode notsnd.snd > /dev/null 2>&1 && fail "a WAVE file named .snd was read as one"
pass ".snd decode"

# Streamed for 2 seconds, looping to 0: the tone three times over, cut at
# two seconds, without a gap.
"$TESSTOOL" sound play tone.wav --seconds 2 --loop-from 0 --out loop.wav || fail "play exited $?"
[ "$(wav_u32 loop.wav 24)" = 44100 ] || fail "the capture is not at 44,100 Hz"
[ "$(wav_u32 loop.wav 40)" = $((88200 * 4)) ] || fail "the capture does not hold 2 seconds"
# (Through a file: cat into an early-closing head may die of SIGPIPE.)
cat tone.raw tone.raw tone.raw > three.raw
head -c $((88200 * 4)) three.raw > want.raw
wav_data loop.wav | cmp -s - want.raw || fail "the looped capture differs"
# Once: the tone, then silence.
"$TESSTOOL" sound play tone.wav --seconds 1 --out once.wav || fail "play once exited $?"
{ cat tone.raw; head -c $((44100 * 4 - $(stat -c %s tone.raw))) /dev/zero; } > want1.raw
wav_data once.wav | cmp -s - want1.raw || fail "the capture played once differs"
pass "streamed playback"

# The game writes what it mixed: one frame period of sound per frame, the
# same in every run (the sample's music has begun).
for run in 1 2; do
  timeout 20 "$TESSALINE" --headless --frames 30 --audio-out game$run.wav 2>/dev/null \
    || fail "game run $run exited $?"
done
cmp -s game1.wav game2.wav || fail "two runs wrote different sound"
bytes=$(wav_u32 game1.wav 40)
[ "$bytes" -gt $((28 * 16 * 44100 / 1000 * 4)) ] && [ "$bytes" -le $((30 * 16 * 44100 / 1000 * 4 + 4)) ] \
  || fail "the game's capture holds $bytes bytes for 30 frames"
[ "$(stat -c %s game1.wav)" = $((bytes + 44)) ] || fail "the capture's size and head disagree"
wav_data game1.wav | cmp -s - <(head -c "$bytes" /dev/zero) && fail "the game's capture is silent"
# Without --audio-out a headless run has no sound device and writes nothing.
timeout 20 "$TESSALINE" --headless --frames 5 2>/dev/null || fail "plain run exited $?"
pass "game --audio-out"
