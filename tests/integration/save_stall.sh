#!/usr/bin/env bash
# A save killed in the middle leaves the old file whole: the sample's chapter
# marker makes an automatic save into slot 99 (Save100.dat). A second run
# pauses that save after the file's header (--save-stall) and is killed
# there; the old file is still the one of the first run, every file of the
# folder still checks, and a third run starts over the leftover temporary
# file as if it were not there.
source "$(dirname "$0")/lib.bash"

printf '60 key down Z\n62 key up Z\n' > start.txt
timeout 120 "$TESSALINE" --headless --frames 400 --input start.txt --trace t1.txt \
  2>/dev/null || fail "the first run exited $?"
expect_line <(cut -d' ' -f2- t1.txt) "save 99 ok"
[ -f Save/Save100.dat ] || fail "no automatic save"
cp Save/Save100.dat old.dat
"$TESSTOOL" save info Save/Save100.dat > info1.txt || fail "the automatic save does not read"
expect_line info1.txt "version=100"
expect_line info1.txt "chapter=1"
expect_line info1.txt "display=0"
expect_line info1.txt "map=-1"

TESSALINE_SAVE_STALL=60000 "$TESSALINE" --headless --frames 400 --input start.txt \
  --trace t2.txt 2>/dev/null &
run=$!
for _ in $(seq 1 600); do
  grep -q ' save 99 begin$' t2.txt 2>/dev/null && break
  kill -0 $run 2>/dev/null || fail "the second run ended before its save"
  sleep 0.1
done
grep -q ' save 99 begin$' t2.txt || fail "the second run did not begin its save"
sleep 0.5
kill -KILL $run 2>/dev/null || fail "the second run did not stall in its save"
wait $run 2>/dev/null || true
expect_no_match t2.txt "save 99 ok"
cmp -s old.dat Save/Save100.dat || fail "the old save was changed by the killed one"
for f in Save/Save1*.dat; do
  "$TESSTOOL" save check "$f" > /dev/null || fail "$f does not check after the kill"
done

# The next run lists the slot from the old file and saves over it again.
timeout 120 "$TESSALINE" --headless --frames 400 --input start.txt --trace t3.txt \
  2>/dev/null || fail "the third run exited $?"
expect_line <(cut -d' ' -f2- t3.txt) "save 99 ok"
"$TESSTOOL" save check Save/Save100.dat > /dev/null || fail "the new save does not check"
pass "a save killed after its header leaves the old file intact"
