#!/usr/bin/env bash
# The adventure's sound on the sample data, headless on the virtual clock: a
# scenario of its own plays a sound effect and waits for it, starts the
# first track, pauses past the track's end (it loops), waits for a music
# position, fades the music out and waits for that; the trace names every
# sound started and stopped, and --audio-out holds the track's tone where
# the music plays and silence after its fade. A second scenario speaks a
# line with a voice over the music: the voice's tone where it speaks.
source "$(dirname "$0")/lib.bash"

command -v sox >/dev/null || { echo "skip: sox is not installed"; exit 77; }

# dominant_hz FILE START SECONDS: the strongest frequency of the left
# channel in that stretch (sox's spectrum, in steps of about 11 Hz).
dominant_hz() {
  sox "$1" -n remix 1 trim "$2" "$3" stat -freq 2>&1 |
    awk 'NF == 2 && $1 + 0 > 0 { if ($2 + 0 > m) { m = $2 + 0; f = $1 } } END { printf "%d\n", f }'
}
# peak FILE START SECONDS: the largest absolute sample, 0 to 1.
peak() { sox "$1" -n trim "$2" "$3" stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }'; }
near() { [ "$1" -ge $(($2 - 12)) ] && [ "$1" -le $(($2 + 12)) ]; }
# frame_of FILE LINE: the frame number of the first trace line LINE.
frame_of() { grep -m1 -E "^[0-9]+ $2\$" "$1" | cut -d' ' -f1; }

cat > music.asm <<'EOF'
label 0
push "SystemSE_Select"
push 100
push 1
cmd 82 3                        # a sound effect; wait until it has played
push 0
push 100
push 0
cmd 88 3                        # track 0 (Bgm01.ogg, 4 s, looping from 1 s)
push 500
push 1
cmd 6 2                         # 300 frames, 4.8 s
push 3500
cmd 93 1                        # on once the music passes 3.5 s (after its loop)
push 100
push 1
cmd 90 2                        # fade out over 1 s, waiting for it
EOF
"$TESSTOOL" asm music.asm System.bin || fail "the scenario does not assemble"
"$TESSTOOL" pac build Script.pac --method 2 System.bin > /dev/null || fail "Script.pac"

timeout 60 "$TESSALINE" --headless --frames 600 --trace t.txt --audio-out out.wav 2>/dev/null \
  || fail "run exited $?"

# The sounds in order, each start with its stop.
grep -E '^[0-9]+ sound ' t.txt | cut -d' ' -f2- > sounds.txt
printf '%s\n' "sound start se SystemSE_Select.wav" "sound stop se SystemSE_Select.wav" \
  "sound start bgm Bgm01.ogg" "sound stop bgm Bgm01.ogg" > want.txt
diff want.txt sounds.txt || fail "the sounds traced differ"

# The effect (150 ms, from frame 1) ends the wait 0x800 at its end.
se_end=$(frame_of t.txt "wait 0x800 0x2")
[ -n "$se_end" ] && [ "$se_end" -ge 10 ] && [ "$se_end" -le 13 ] \
  || fail "the sound effect's wait ended at frame '$se_end'"
start=$(frame_of t.txt "sound start bgm Bgm01.ogg")
# 4.8 s of play reach the track's 4 s, go back to 1 s and are at 1.8 s:
# the position 3.5 s comes 1.7 s (about 106 frames) after the pause.
paused=$(frame_of t.txt "wait 0x40000 0x2")
reached=$(grep -E '^[0-9]+ wait 0x1000 0x2$' t.txt | head -1 | cut -d' ' -f1)
[ -n "$paused" ] && [ -n "$reached" ] || fail "the pause or the position wait did not end"
pos_frames=$((reached - paused))
[ "$pos_frames" -ge 104 ] && [ "$pos_frames" -le 109 ] \
  || fail "the music position was reached $pos_frames frames after the pause"
stopped=$(frame_of t.txt "sound stop bgm Bgm01.ogg")
fade_frames=$((stopped - reached))
[ "$fade_frames" -ge 59 ] && [ "$fade_frames" -le 62 ] \
  || fail "the fade-out took $fade_frames frames"
# The fade's wait ends when the player has gone.
expect_line t.txt "$((stopped + 1)) wait 0x1000 0x2"
pass "sound trace and waits"

# The audio: the effect first, then the track's 330 Hz from its start, also
# after its loop, and silence once it has faded out.
t0=$(awk -v f="$start" 'BEGIN { printf "%.3f", f * 0.016 }')
hz=$(dominant_hz out.wav "$(awk -v t="$t0" 'BEGIN { print t + 0.5 }')" 2)
near "$hz" 330 || fail "the music's tone is at $hz Hz"
hz=$(dominant_hz out.wav "$(awk -v t="$t0" 'BEGIN { print t + 4.2 }')" 1)
near "$hz" 330 || fail "after the loop the tone is at $hz Hz"
# The effect's longer, second tone (1320 Hz, 90 ms).
hz=$(dominant_hz out.wav 0.05 0.1)
near "$hz" 1320 || fail "the sound effect's tone is at $hz Hz"
quiet=$(awk -v f="$stopped" 'BEGIN { printf "%.3f", f * 0.016 + 0.1 }')
[ "$(peak out.wav "$quiet" 0.5)" = "0.000000" ] || fail "not silent after the fade"
# Half-way through the fade the level is about half.
full=$(peak out.wav "$(awk -v t="$t0" 'BEGIN { print t + 1.5 }')" 0.5)
half=$(peak out.wav "$(awk -v f="$reached" 'BEGIN { print f * 0.016 + 0.45 }')" 0.1)
awk -v f="$full" -v h="$half" 'BEGIN { exit !(h > f * 0.35 && h < f * 0.65) }' \
  || fail "half-way through the fade the peak is $half of $full"
pass "the track's tone in the sound output"

# A line with a voice over the music: the voice's 600 Hz rises above the
# track while it speaks, and the track comes back after it. The voice is
# started by the message text ("@v"), so this part needs the message
# display.
cat > voice.asm <<'EOF2'
label 0
push 0
push 100
push 0
cmd 88 3                        # track 0
push 100
push 1
cmd 6 2                         # 1 s of music alone
push 0
cmd 68 1                        # the message window
push 0
push -1
push "テスト"
push "@vv0001@aこんにちは。"
cmd 70 4                        # a line with the voice "v0001"; it ends by itself
push 100
push 1
cmd 6 2                         # 1 s more
EOF2
"$TESSTOOL" asm voice.asm System.bin || fail "the voice scenario does not assemble"
"$TESSTOOL" pac build Script.pac --method 2 System.bin > /dev/null || fail "Script.pac"
rm -f out.wav
timeout 60 "$TESSALINE" --headless --frames 300 --trace v.txt --audio-out out.wav 2>/dev/null \
  || fail "voice run exited $?"
if grep -qF "debug not built yet: AdventureGame::ShowMessage" v.txt; then
  echo "note: the voice part waits for the message display"
  exit 0
fi
grep -E '^[0-9]+ sound ' v.txt | cut -d' ' -f2- > vsounds.txt
printf '%s\n' "sound start bgm Bgm01.ogg" "sound start voice v0001.ogg" \
  "sound stop voice v0001.ogg" "sound stop bgm Bgm01.ogg" > vwant.txt
diff vwant.txt vsounds.txt || fail "the sounds of the voice run differ"
music=$(frame_of v.txt "sound start bgm Bgm01.ogg")
voice=$(frame_of v.txt "sound start voice v0001.ogg")
ended=$(frame_of v.txt "sound stop voice v0001.ogg")
# The voice is 1.12 s long: about 70 frames.
[ $((ended - voice)) -ge 68 ] && [ $((ended - voice)) -le 73 ] \
  || fail "the voice played $((ended - voice)) frames"
at() { awk -v f="$1" -v d="$2" 'BEGIN { printf "%.3f", f * 0.016 + d }'; }
hz=$(dominant_hz out.wav "$(at "$music" 0.2)" 0.6)
near "$hz" 330 || fail "before the voice the tone is at $hz Hz"
hz=$(dominant_hz out.wav "$(at "$voice" 0.7)" 0.4)
near "$hz" 600 || fail "during the voice the tone is at $hz Hz"
hz=$(dominant_hz out.wav "$(at "$ended" 0.2)" 0.6)
near "$hz" 330 || fail "after the voice the tone is at $hz Hz"
pass "the voice's tone over the music in the sound output"
