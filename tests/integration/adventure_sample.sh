#!/usr/bin/env bash
# The sample scenario's second chapter spoken headless, as a player who
# presses A at every wait: A on the title starts the story, the chapter
# title is skipped, the music starts, the window opens, the named line with
# its voice, the line that waits at "@p", the line shaped by the
# line-breaking rules, the choice; both branches, each with its own music.
# The trace gives the msg, choice and sound lines in their order;
# --audio-out holds the first track's tone, the voice's tone where it speaks,
# and the branch's track. The first chapter, which plays by itself, is seen:
# system variable 0 is set in the settings file of a first start.
source "$(dirname "$0")/lib.bash"

command -v sox >/dev/null || { echo "skip: sox is not installed"; exit 77; }

dominant_hz() {
  sox "$1" -n remix 1 trim "$2" "$3" stat -freq 2>&1 |
    awk 'NF == 2 && $1 + 0 > 0 { if ($2 + 0 > m) { m = $2 + 0; f = $1 } } END { printf "%d\n", f }'
}
near() { [ "$1" -ge $(($2 - 12)) ] && [ "$1" -le $(($2 + 12)) ]; }
# frame_of FILE TEXT: the frame of the first trace line whose text is TEXT.
frame_of() { grep -m1 -F " $2" "$1" | cut -d' ' -f1; }
seconds() { awk -v f="$1" 'BEGIN { printf "%.3f\n", f * 0.016 }'; }

# taps FILE [DOWN-AT]: A pressed every 45 frames from frame 60; with DOWN-AT,
# the down key once at that frame (the choice's second plate).
taps() {
  : > "$1"
  for f in $(seq 60 45 1300); do
    echo "$f key down Z" >> "$1"
    echo "$((f + 2)) key up Z" >> "$1"
  done
  if [ -n "${2:-}" ]; then
    echo "$2 key down NUMPAD2" >> "$1"
    echo "$(($2 + 2)) key up NUMPAD2" >> "$1"
    sort -n -o "$1" "$1"
  fi
}

# A first start writes the settings file; the first chapter counts as seen.
"$TESSALINE" --headless --frames 2 >/dev/null 2>&1 || fail "the first start exited $?"
"$TESSTOOL" config set Save/Config.dat 'SystemVars[0]' 1 || fail "config set"

# The first plate: the tower.
taps tower.txt
timeout 60 "$TESSALINE" --headless --frames 1000 --trace t1.txt --input tower.txt \
  --audio-out a1.wav 2>/dev/null || fail "run 1 exited $?"
grep -qxE '[0-9]+ cmd 16 1 1' t1.txt || fail "the second chapter's title was not shown"
grep -E ' (msg|choice|sound (start|stop) (bgm|voice)) ' t1.txt | grep -v Title.ogg |
  cut -d' ' -f2- > order1.txt
cat > want1.txt <<'EOT'
sound start bgm Bgm01.ogg
msg 1 -1 ソラ|@vv0001やっと着いた。ここが、テッサリンの町……。
sound start voice v0001.ogg
sound stop voice v0001.ogg
msg 0 -1 |この町には、古い言い伝えがある。@p星の降る夜、塔の鐘がひとりでに鳴るのだという。
msg 0 -1 |この町の古い本には、星の降る夜のことがこう書かれているのだ「塔の鐘は、ひとりでに鳴りだす」と。
choice item 0 塔へ行ってみる
choice item 1 宿で休む
choice item 2 闘技場に寄る
choice take 0
sound start bgm Bgm03.ogg
sound stop bgm Bgm01.ogg
msg 1 -1 ソラ|塔の上に、星がひとつ……落ちてくる？
sound stop bgm Bgm03.ogg
EOT
diff want1.txt order1.txt || fail "the tower's lines are not in order"
# The last track stops only when the program ends.
grep -qE '^1000 sound stop bgm Bgm03.ogg$' t1.txt || fail "the tower's track stopped early"
# The "@p" line waits in its middle (8) and at its end (4).
f=$(frame_of t1.txt 'msg 0 -1 |この町には')
grep -qE "^$f wait 0x4 0x8\$" t1.txt || fail "the @p line did not wait at its mark"
# The tones: the first track (330 Hz) before the voice, the voice (600 Hz)
# while it speaks, the tower's track (494 Hz) as it starts.
voice=$(frame_of t1.txt 'sound start voice')
first=$(frame_of t1.txt 'sound start bgm Bgm01.ogg')
near "$(dominant_hz a1.wav "$(seconds $((first + 20)))" 0.5)" 330 || fail "no first track"
near "$(dominant_hz a1.wav "$(seconds $((voice + 5)))" 0.4)" 600 || fail "no voice"
tower=$(frame_of t1.txt 'sound start bgm Bgm03.ogg')
near "$(dominant_hz a1.wav "$(seconds $((tower + 20)))" 0.5)" 494 || fail "no tower track"
pass "the tower"

# The second plate: the inn (the same input up to the choice, then down).
choice=$(frame_of t1.txt 'choice item 1')
taps inn.txt $((choice + 5))
timeout 60 "$TESSALINE" --headless --frames 1000 --trace t2.txt --input inn.txt \
  --audio-out a2.wav 2>/dev/null || fail "run 2 exited $?"
grep -qF ' choice take 1' t2.txt || fail "the second plate was not taken"
grep -qF ' sound start bgm Bgm02.ogg' t2.txt || fail "the inn's track did not start"
grep -qF 'msg 1 -1 ソラ|今夜はもう休もう。' t2.txt || fail "the inn's line was not shown"
expect_no_match t2.txt "Bgm03.ogg"
inn=$(frame_of t2.txt 'sound start bgm Bgm02.ogg')
near "$(dominant_hz a2.wav "$(seconds $((inn + 70)))" 0.5)" 262 || fail "no inn track"
pass "the inn"
