#!/usr/bin/env bash
# The adventure's start-up with the sample data: the settings written, the
# state words traced, the first script run; and the start-up refused when a
# table, a system animation, a system sound or the first script is missing.
source "$(dirname "$0")/lib.bash"

# A first script of its own: the music, the room from black, the message
# window and two lines (the sample's own begins on the title).
cat > script.txt <<'EOT'
label 0
cmd 8                           # the mouse cursor
clear
push 0
push 100
push 0
cmd 88 3                        # music: track 0 at volume 100, with its title
clear
# The room, revealed from black.
push 0
push 0
push 0
push 0
push 0
cmd 25 5                        # background: visual 0 (Room), no effect
clear
push 100
push 0
cmd 28 2                        # fade from black, 1 s
clear
push 0
cmd 68 1                        # open the message window
clear
push 1                          # speaker 1
push -1                         # no face
push "ソラ"
push "@vv0001やっと着いた。ここが、テッサリンの町……。"
cmd 70 4                        # a named line with its voice
clear
push 0
push -1
push ""
push "この町には、古い言い伝えがある。@p星の降る夜、塔の鐘がひとりでに鳴るのだという。"
cmd 70 4                        # waits at "@p" and at its end
clear
push 0
cmd 81 1
clear
EOT
"$TESSTOOL" asm script.txt System.bin || fail "asm"
"$TESSTOOL" pac build Script.pac System.bin || fail "pac build"
rm System.bin

# The A button (Z) ends the first line.
printf '150 key down Z\n151 key up Z\n' > in1.txt
timeout 20 "$TESSALINE" --headless --frames 160 --input in1.txt --trace t1.txt \
  --dump-frame 30:f30.bmp --dump-frame 65:f65.bmp 2>/dev/null || fail "run exited $?"
expect_line t1.txt "0 wait 0x0 0x2"
# The system state's first value, normal play, is traced as every later one.
[ "$(grep -m1 '^[0-9]* sys ' t1.txt)" = "0 sys 0x0 0x1" ] || fail "first sys line: $(grep -m1 ' sys ' t1.txt)"
# The room comes up from black in one second (60 frames) and the script
# waits for it: the fade ends in the update of frame 61, the wait in 62.
expect_line t1.txt '1 cmd 25 0 0 0 0 0'
expect_line t1.txt '1 cmd 28 100 0'
expect_line t1.txt "1 wait 0x2 0x40"
expect_line t1.txt "62 wait 0x40 0x2"
# Then the message window opens (12 frames) and the first line comes.
expect_line t1.txt '62 cmd 68 0'
expect_line t1.txt '62 wait 0x2 0x200'
expect_line t1.txt '75 wait 0x200 0x2'
expect_line t1.txt '75 msg 1 -1 ソラ|@vv0001やっと着いた。ここが、テッサリンの町……。'
# The line waits for the player; then the next line follows.
expect_line t1.txt '75 wait 0x2 0x4'
expect_line t1.txt '150 wait 0x4 0x2'
expect_line t1.txt '150 msg 0 -1 |この町には、古い言い伝えがある。@p星の降る夜、塔の鐘がひとりでに鳴るのだという。'
# Half-way the room is on the screen at half brightness, then in full: the
half=$(frame_pixel f30.bmp 480 300); full=$(frame_pixel f65.bmp 480 300)
[ "$full" != "0 0 0" ] || fail "the room is not shown after the fade"
for i in 1 2 3; do
  h=$(echo "$half" | cut -d' ' -f$i); f=$(echo "$full" | cut -d' ' -f$i)
  [ "$h" -lt "$f" ] && [ "$h" -gt 0 ] || fail "frame 30 is not part-way: $half against $full"
done
# The bars and lines of the whole run are made at the start; what the later
# parts build is named once, and the game goes on.
for name in SaveBar SystemBar SpeedLines FocusLines; do
  expect_line t1.txt "0 screen open $name"
done
[ -z "$(grep "not built yet" t1.txt | cut -d' ' -f2- | sort | uniq -d)" ] \
  || fail "a missing part is named more than once"
expect_no_match t1.txt " box "
# The settings were written at the start and again at the end.
[ -s Save/Config.dat ] || fail "no Save/Config.dat"
"$TESSTOOL" config show Save/Config.dat > config.txt || fail "the written settings are refused"
grep -q '^playFrames ' config.txt || fail "config show has no play time"
pass "the sample starts and runs its first script"

# without DIR ARCHIVE ENTRY: a copy of the data in DIR whose ARCHIVE.pac
# lacks ENTRY.
without() {
  mkdir "$1" && cp ./*.pac "$1/"
  local names=()
  while IFS=$'\t' read -r name _; do
    [ -n "$name" ] && [ "$name" != "$3" ] || continue
    "$TESSTOOL" pac cat "$2.pac" "$name" > "$1/$name"
    names+=("$1/$name")
  done < <("$TESSTOOL" pac list "$2.pac")
  "$TESSTOOL" pac build "$1/$2.pac" "${names[@]}"
  rm -f "${names[@]}"
}

# refused DIR TRACE: the start-up in DIR ends the program with status 1
# before any frame; what it made is released.
refused() {
  local status=0
  (cd "$1" && timeout 20 "$TESSALINE" --headless --frames 5 --trace "../$2" 2>/dev/null) \
    || status=$?
  [ "$status" = 1 ] || fail "$1: exited $status, not 1"
  ! grep -q '^[1-9]' "$2" || { cat "$2"; fail "$1: a frame ran"; }
  expect_line "$2" "0 debug  ( 終了 ) "
}

without notable Table VisualInfo.dat
refused notable t2.txt
expect_line t2.txt "0 box |ビジュアル情報テーブルの初期化に失敗しました|ok"
pass "a missing table"

without noani System Slider.ani
refused noani t3.txt
expect_line t3.txt "0 debug Adv_LoadSystemAnis: Slider.ani cannot be loaded"
pass "a missing system animation"

without nose System SystemSE_Save.wav
refused nose t4.txt
expect_line t4.txt "0 box |WAVE(SystemSE_Save.wav)の初期化に失敗しました|ok"
pass "a missing system sound"

without noscript Script System.bin
refused noscript t5.txt
expect_line t5.txt "0 debug AdventureGame::Init: System.bin cannot be loaded"
pass "a missing first script"
