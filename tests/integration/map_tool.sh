#!/usr/bin/env bash
# Battle maps through `tesstool map`: the sample's map "Map\Duel.map" read
# from the battle-side archive of the data folder, loose maps written by
# `tesstool gen map` with the chip image beside them, and damaged maps that
# the game refuses (exit 1, a line on the standard error, nothing printed).
source "$(dirname "$0")/lib.bash"

# The sample's map, by its bare name and by the record's path.
"$TESSTOOL" map Duel.map --chips 2 > duel.txt || fail "map Duel.map exited $?"
expect_line duel.txt "size 1280 480"
expect_line duel.txt "grid 80 30"
expect_line duel.txt "ground 400"
expect_line duel.txt "chips 2400"
expect_line duel.txt "chip 1 0 0 0 0"
[ "$(wc -l < duel.txt)" = 6 ] || fail "--chips 2 printed $(wc -l < duel.txt) lines"
"$TESSTOOL" map 'Map\Duel.map' --chips 2400 > duel2.txt || fail "map Map\\Duel.map exited $?"
# The rock (chip 3 of a chip image four chips wide) at row 23, column 38;
# grass (chip 1) from row 25; earth (chip 2) at the last chip.
expect_line duel2.txt "chip 1878 48 0 1 0"
expect_line duel2.txt "chip 2000 16 0 1 0"
expect_line duel2.txt "chip 2399 32 0 1 0"
"$TESSTOOL" map Dat.pac:Duel.map --chips 2001 > duel3.txt || fail "map Dat.pac:Duel.map exited $?"
expect_line duel3.txt "chip 2000 16 0 1 0"
pass "map: the sample's Duel.map"

# A loose map beside its chip image (4 x 2 chips): the width is cut down to
# whole chips; the words 5 5 3 7 0xFFFF fill chips 0 to 2 with chip 5 and
# chip 3 with chip 7; the attribute bytes 1 1 2 0 9 0xFF set attribute 1 of
# chips 0 and 1 to 1 and of chip 2 to 9.
mkdir loose
printf 'size 64 32\nfill 200 0 0\n' > loose/Chip.bmp.txt
"$TESSTOOL" gen bmp loose/Chip.bmp.txt loose/Chip.bmp
cat > loose/Small.map.txt <<'MAP'
chipimage Bmp\Chip.bmp
size 100 40
entry 0 50 30
chipstream 5 5 3 7 0xFFFF
attr1stream 1 1 2 0 9 0xFF
attr2 0 4
MAP
"$TESSTOOL" gen map loose/Small.map.txt loose/Small.map || fail "gen map exited $?"
"$TESSTOOL" map loose/Small.map --chips 5 > small.txt || fail "map loose/Small.map exited $?"
expect_line small.txt "size 96 32"
expect_line small.txt "grid 6 2"
expect_line small.txt "ground 30"
expect_line small.txt "chips 4"
expect_line small.txt "chip 0 16 16 1 0"
expect_line small.txt "chip 1 16 16 1 4"
expect_line small.txt "chip 2 16 16 9 0"
expect_line small.txt "chip 3 48 16 0 0"
expect_line small.txt "chip 4 0 0 0 0"
pass "map: a loose map, its streams and its chip image"

# Without its chip image every chip shows the square at (0, 0); a chip
# stream that ends at once fills no chip.
printf 'chipimage Nowhere.bmp\nsize 32 16\nchips 5 6\n' > loose/NoImage.map.txt
"$TESSTOOL" gen map loose/NoImage.map.txt loose/NoImage.map
"$TESSTOOL" map loose/NoImage.map --chips 2 > noimage.txt || fail "a map without its chip image: exit $?"
expect_line noimage.txt "chips 2"
expect_line noimage.txt "chip 1 0 0 0 0"
printf 'size 32 16\nchipstream 0xFFFF 5\n' > loose/Ended.map.txt
"$TESSTOOL" gen map loose/Ended.map.txt loose/Ended.map
"$TESSTOOL" map loose/Ended.map > ended.txt || fail "a chip stream ending at once: exit $?"
expect_line ended.txt "chips 0"
pass "map: no chip image, a chip stream that ends at once"

# Damaged maps: NAME|LINES (the lines of a map of 64 x 32 with one chip).
refused=(
  "magic|magic MapVer02"
  "magic-cut|truncate 5"
  "head-cut|truncate 3148"
  "offset-past-end|offsets 3149 9999 3151 3152 3153"
  "huge-offset|offsets 4294967280 4294967295 3151 3152 3153"
  "chips-end-before-start|offsets 3151 3149 3151 3152 3153"
  "attr1-end-before-start|offsets 3149 3151 3153 3152 3153"
  "attr2-end-before-start|offsets 3149 3151 3151 3153 3152"
  "empty-chip-stream|offsets 3149 3149 3151 3152 3153"
  "width-below-16|size 15 32"
  "negative-height|size 64 -16"
  "grid-past-i16|size 64 1048576"
)
for entry in "${refused[@]}"; do
  name=${entry%%|*}
  printf 'size 64 32\nchips 1\n%s\n' "${entry#*|}" > "bad-$name.txt"
  "$TESSTOOL" gen map "bad-$name.txt" "bad-$name.map" || fail "gen map $name exited $?"
  set +e
  "$TESSTOOL" map "bad-$name.map" --chips 1 > "bad-$name.out" 2> "bad-$name.err"
  rc=$?
  set -e
  [ "$rc" = 1 ] || fail "$name: exit $rc, want 1"
  [ ! -s "bad-$name.out" ] || fail "$name: printed $(cat "bad-$name.out")"
  grep -qF "is not a map the program reads" "bad-$name.err" || fail "$name: $(cat "bad-$name.err")"
done
pass "map: ${#refused[@]} damaged maps refused"

# A missing map is refused; a bad command line is a usage error.
set +e
"$TESSTOOL" map Missing.map > /dev/null 2> missing.err
rc_missing=$?
"$TESSTOOL" map > /dev/null 2>&1
rc_none=$?
"$TESSTOOL" map Duel.map --chips -1 > /dev/null 2>&1
rc_negative=$?
"$TESSTOOL" map Duel.map --count 3 > /dev/null 2>&1
rc_option=$?
set -e
[ "$rc_missing" = 1 ] || fail "a missing map: exit $rc_missing"
grep -qF "no map file Missing.map" missing.err || fail "a missing map: $(cat missing.err)"
[ "$rc_none$rc_negative$rc_option" = 222 ] || fail "usage errors: $rc_none $rc_negative $rc_option"
pass "map: a missing map, usage errors"
