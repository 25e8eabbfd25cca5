#!/usr/bin/env bash
# tesstool config show on settings files made here from raw bytes (the
# range rules applied, refused files), tesstool gen info, and the Info
# tables of the sample data set.
source "$(dirname "$0")/lib.bash"

# settings BLOCK OUT: the settings file of a raw 13,380-byte block.
settings() { { printf '\x64\0\0\0\x44\x34\0\0'; "$TESSTOOL" huff encode < "$1"; } > "$2"; }
# poke FILE OFFSET BYTES: writes printf-escaped bytes into FILE at OFFSET.
poke() { printf "$3" | dd of="$1" bs=1 seek=$(($2)) conv=notrunc status=none; }

head -c 13380 /dev/zero > zero.bin
settings zero.bin zero.dat
"$TESSTOOL" config show zero.dat > zero.txt || fail "config show zero.dat exited $?"
[ "$(wc -l < zero.txt)" -gt 70 ] || fail "config show printed $(wc -l < zero.txt) lines"
expect_line zero.txt 'fontFace ""'
expect_line zero.txt "0x0BD0 00 00 00 00"
expect_line zero.txt "cursorType 0"
expect_line zero.txt "speakerFlags 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"
[ "$(head -1 zero.txt)" = 'fontFace ""' ] || fail "the first line is not the font face"
[ "$(tail -1 zero.txt)" = "0x3440 00 00 00 00" ] || fail "the last line is not offset 0x3440"
pass "a block of zero bytes"

# Values out of range are shown as the program keeps them; unread bytes
# as they are.
cp zero.bin odd.bin
poke odd.bin 0x0000 'Face\0'
poke odd.bin 0x0020 '\x2c\x01\xff\x00'   # key codes 300 and 255
poke odd.bin 0x33E0 '\x63\0\0\0'          # textSpeed 99
poke odd.bin 0x3414 '\xff\xff\xff\xff'    # cursorType -1
poke odd.bin 0x3440 '\x14\0\0\x7f'
settings odd.bin odd.dat
"$TESSTOOL" config show odd.dat > odd.txt || fail "config show odd.dat exited $?"
expect_line odd.txt 'fontFace "Face"'
grep -q '^keyMap 0xFFFF 0x00FF 0x0000 ' odd.txt || { cat odd.txt; fail "key codes"; }
expect_line odd.txt "textSpeed 32"
expect_line odd.txt "cursorType 0"
expect_line odd.txt "0x3440 14 00 00 7F"
pass "range rules"

# Refused: a wrong version, a wrong size, a missing file, codes past the end.
cp zero.dat v99.dat
poke v99.dat 0 '\x63'
cp zero.dat size.dat
poke size.dat 4 '\x45'
head -c $(($(stat -c %s odd.dat) - 1)) odd.dat > short.dat
for f in v99.dat size.dat short.dat missing.dat; do
  status=0
  "$TESSTOOL" config show "$f" > "$f.out" 2> "$f.err" || status=$?
  [ "$status" = 1 ] || fail "config show $f exited $status, want 1"
  [ ! -s "$f.out" ] || fail "config show $f printed fields"
  grep -q "refused" "$f.err" || fail "config show $f said nothing on stderr"
done
pass "refused files"

# gen info: the bytes of a small visual table, and an error with its line.
cat > visual.txt <<'TEXT'
table visual
record -1 0 0 "Room.bmp" "" 0 7
TEXT
"$TESSTOOL" gen info visual.txt visual.dat || fail "gen info exited $?"
[ "$(stat -c %s visual.dat)" = 148 ] || fail "visual.dat is not one 148-byte record"
[ "$(od -An -tx1 -N16 visual.dat | tr -d ' \n')" = ffffffff0000000000000000526f6f6d ] \
  || fail "visual.dat begins $(od -An -tx1 -N16 visual.dat)"
[ "$(od -An -tx1 -j144 visual.dat | tr -d ' \n')" = 07000000 ] || fail "overlay y"
printf 'table visual\nrecord "Room.bmp"\n' > bad.txt
status=0
"$TESSTOOL" gen info bad.txt bad.dat 2> bad.err || status=$?
[ "$status" = 1 ] || fail "gen info of a bad text exited $status"
grep -qF "bad.txt: line 2: value 1 is a number field" bad.err || { cat bad.err; fail "error"; }
pass "gen info"

# The sample's tables: every table, whole records.
"$TESSTOOL" pac list Table.pac > table.txt || fail "pac list Table.pac exited $?"
for entry in BGMInfo.dat:136 ScriptInfo.dat:64 CGInfo.dat:64 VisualInfo.dat:148 \
             SceneInfo.dat:64 StandInfo.dat:268 MapInfo.dat:264 ChapterInfo.dat:212; do
  name=${entry%%:*} size=${entry##*:}
  bytes=$(awk -F'\t' -v n="$name" '$1 == n { print $3 }' table.txt)
  [ -n "$bytes" ] || fail "Table.pac has no $name"
  [ $((bytes % size)) = 0 ] && [ "$bytes" -gt 0 ] || fail "$name has $bytes bytes"
done
"$TESSTOOL" pac cat Table.pac VisualInfo.dat > visualinfo.dat
head -c 20 visualinfo.dat | tail -c 8 > room.txt
[ "$(cat room.txt)" = "Room.bmp" ] || fail "VisualInfo record 0 names $(cat room.txt)"
"$TESSTOOL" pac cat Table.pac ScriptInfo.dat | head -c 10 > script.txt
[ "$(cat script.txt)" = "System.bin" ] || fail "ScriptInfo record 0 names $(cat script.txt)"
pass "sample tables"

# config get and set by the table's names; a missing file starts from the
# defaults; the game reads what set wrote.
rm -f set.dat
"$TESSTOOL" config set set.dat optBgmTitle 1 || fail "config set on a new file exited $?"
[ "$("$TESSTOOL" config get set.dat optBgmTitle)" = "optBgmTitle 1" ] || fail "optBgmTitle"
"$TESSTOOL" config set set.dat 'visualSeen[3]' 1 || fail "config set of an element exited $?"
[ "$("$TESSTOOL" config get set.dat 'visualSeen[3]')" = "visualSeen 1" ] || fail "visualSeen[3]"
[ "$("$TESSTOOL" config get set.dat textSpeed)" = "textSpeed 16" ] || fail "defaults kept"
"$TESSTOOL" config set set.dat fontFace "IPAゴシック" || fail "config set of a text exited $?"
[ "$("$TESSTOOL" config get set.dat fontFace)" = 'fontFace "IPAゴシック"' ] || fail "fontFace"
for bad in "bogus 1" "keyMap[20] 1" "textSpeed x" "keyMap[0] 70000"; do
  status=0
  "$TESSTOOL" config set set.dat $bad 2>/dev/null || status=$?
  [ "$status" = 1 ] || fail "config set $bad exited $status"
done
mkdir -p Save && cp set.dat Save/Config.dat
timeout 20 "$TESSALINE" --headless --frames 2 --trace set.trace 2>/dev/null || fail "run exited $?"
expect_no_match set.trace "Config.dat does not open"
[ "$("$TESSTOOL" config get Save/Config.dat optBgmTitle)" = "optBgmTitle 1" ] \
  || fail "the game did not keep the option"
pass "config get and set"
