#!/usr/bin/env bash
# A save made in the sample's staged battle, loaded in a new run. The
# sample's story is played with its first line and the staged battle's line
# waiting for the player (the sample lets both go on by themselves, and the
# save bar takes no save while a line does that). Run 1 saves slot 1 through the keys while the staged battle waits
# on its line, then plays on. Run 2, a new process with the same Save
# folder, loads slot 1 through the keys at the first line, before any battle:
# the two actors come back where the file has them, on the map of the file,
# with the same line, and the same commands follow as in run 1 after its
# save, with the same fight.
source "$(dirname "$0")/lib.bash"

sed -e 's/^\(push "@vv0001.*\)@a"$/\1"/' \
  -e 's/^\(push "……誰か来る！\)@a"$/\1"/' \
  "$TESS_SOURCE_DIR/sample/Script/System.asm" > story.asm
[ "$(diff "$TESS_SOURCE_DIR/sample/Script/System.asm" story.asm | grep -c '^>')" -eq 2 ] ||
  fail "the sample's story is not as this test expects"
"$TESSTOOL" asm story.asm System.bin || fail "the story does not assemble"
"$TESSTOOL" pac build Script.pac --method 2 System.bin > /dev/null || fail "no Script.pac"

# Run 1: A on the title; the first line is up from frame 642 and takes two
# presses (the first shows it whole); the staged battle's line is up 62
# frames after the second (the fade out of the room and in of the battle). Keypad 6 and Z save slot 1, keypad 4 leaves the bar,
# Z lets the line go and the fight begins.
cat > in1.txt << 'EOT'
60 key down Z
62 key up Z
700 key down Z
702 key up Z
720 key down Z
722 key up Z
842 key down NUMPAD6
844 key up NUMPAD6
852 key down Z
854 key up Z
872 key down NUMPAD4
874 key up NUMPAD4
902 key down Z
904 key up Z
EOT
timeout 240 "$TESSALINE" --headless --frames 2100 --input in1.txt --trace t1.txt 2> /dev/null ||
  fail "run 1 exited $?"
cut -d' ' -f2- t1.txt > l1.txt
saved=$(grep -m1 -nxF "save 0 ok" l1.txt | cut -d: -f1)
[ -n "$saved" ] || fail "run 1 did not save slot 1"
staged=$(grep -m1 -nxF "battle start" l1.txt | cut -d: -f1)
[ -n "$staged" ] && [ "$staged" -lt "$saved" ] || fail "run 1 did not save in the staged battle"
grep -qxF "battle fight 1" <(head -n "$saved" l1.txt) && fail "run 1 saved in the fight"
# The line on screen at the save, and the commands after it.
line=$(head -n "$saved" l1.txt | grep '^msg ' | tail -n 1)
[ "$line" = "msg 1 -1 ソラ|……誰か来る！" ] || fail "run 1 saved on '$line'"
tail -n +"$saved" l1.txt | grep '^cmd ' > after1.txt

"$TESSTOOL" save check Save/Save001.dat > /dev/null || fail "slot 1 does not check"
"$TESSTOOL" save info Save/Save001.dat > info.txt || fail "slot 1 does not read"
expect_line info.txt "script=System.bin"
expect_line info.txt "wait=0x4"
expect_line info.txt "display=1"
expect_line info.txt "map=0"
grep '^actor ' info.txt > actors.txt
[ "$(wc -l < actors.txt)" -eq 2 ] || fail "not two actors in slot 1"
expect_line actors.txt "actor 0 set 4 side 0 x 240 y 400"
grep -qE '^actor 1 set 5 side 2 x [0-9]+ y 400$' actors.txt || fail "no enemy in slot 1"
count=$(sed -n 's/^count=//p' info.txt)

# Run 2: A on the title; at the first line keypad 6 and X load slot 1; Z lets
# the restored line go.
cat > in2.txt << 'EOT'
60 key down Z
62 key up Z
680 key down NUMPAD6
682 key up NUMPAD6
690 key down X
692 key up X
800 key down Z
802 key up Z
EOT
timeout 240 "$TESSALINE" --headless --frames 2100 --input in2.txt --trace t2.txt 2> /dev/null ||
  fail "run 2 exited $?"
cut -d' ' -f2- t2.txt > l2.txt
loaded=$(grep -m1 -nxF "load 0 ok" l2.txt | cut -d: -f1)
[ -n "$loaded" ] || { grep -E '^(sys|load|notice) ' l2.txt; fail "run 2 did not load slot 1"; }
cleared=$(grep -m1 -nxF "sys 0x8 0x100" l2.txt | cut -d: -f1)
[ -n "$cleared" ] && [ "$cleared" -lt "$loaded" ] || fail "run 2 loaded without clearing the scene"
grep -q '^battle start$' <(head -n "$cleared" l2.txt) && fail "run 2 had a battle before the load"
sed -n "${cleared},${loaded}p" l2.txt > restore.txt
# The actors where the file has them, the map of the file, the same line.
diff actors.txt <(grep '^actor ' restore.txt) || fail "the actors are not restored as saved"
grep -m1 '^debug    Map = ' l1.txt > map1.txt || fail "run 1 loaded no map"
diff map1.txt <(grep '^debug    Map = ' restore.txt) || fail "the load did not bring the map back"
grep -qxF -- "$line" restore.txt || fail "the saved line is not shown again"
expect_line l2.txt "notice green 1番をロードしました"
expect_no_match l2.txt "notice red"
# The replay passes exactly the commands counted in the file, and then the
# same commands follow as in run 1.
[ "$(grep -c '^replay ' l2.txt)" -eq "$count" ] || fail "the replay did not pass $count commands"
tail -n +"$loaded" l2.txt | grep '^cmd ' > after2.txt
[ "$(wc -l < after1.txt)" -ge 12 ] || fail "run 1 ran too few commands after its save"
n=$(wc -l < after1.txt)
diff after1.txt <(head -n "$n" after2.txt) || fail "other commands follow the load than the save"
# The fight after the load is the fight after the save.
fight() { sed -n '/^battle fight 1$/,/^battle release$/p' "$1" | grep -E '^(battle|actor|hit) '; }
fight l1.txt > f1.txt
fight l2.txt > f2.txt
grep -q '^battle end win ' f1.txt || fail "run 1 did not win the fight"
cmp -s f1.txt f2.txt || { diff f1.txt f2.txt | head; fail "the fight after the load differs"; }
pass "a save in the staged battle loads in a new run: $(wc -l < actors.txt) actors, map 0, its line, $n commands as before"
