#!/usr/bin/env bash
# The sample's project file and move sets through `tesstool osy` and
# `tesstool wa2` (read and written back byte for byte), damaged files
# refused, and `tesstool db resave` in the sample folder: the tool's saves
# equal the archive's files, the generated header names the sets, and a
# resave reads the loose Dat folder before Dat.pac.
source "$(dirname "$0")/lib.bash"

"$TESSTOOL" osy Dat.pac:Morvane.osy again.osy > osy.txt || fail "osy exited $?"
expect_line osy.txt "grp 93 obj 2 se 229 vgroup 0 map 55"
"$TESSTOOL" pac cat Dat.pac Morvane.osy > orig.osy
cmp -s orig.osy again.osy || fail "Morvane.osy not written back byte for byte"
pass "osy round trip of the sample's project file"

for set in Shot:1:1:0 Spare:0:0:0 Effect:1:142:0 Hero:2:13:1 Enemy:2:12:1; do
  IFS=: read -r name kind moves params <<< "$set"
  "$TESSTOOL" wa2 "Dat.pac:$name.wa2" again.wa2 > wa2.txt || fail "wa2 $name exited $?"
  expect_line wa2.txt "kind $kind moves $moves params $params"
  "$TESSTOOL" pac cat Dat.pac "$name.wa2" > orig.wa2
  cmp -s orig.wa2 again.wa2 || fail "$name.wa2 not written back byte for byte"
done
pass "wa2 round trips of the sample's move sets"

# Damaged: cut files are refused (exit 1) and nothing is written.
head -c 100 orig.osy > cut.osy
head -c 30 orig.wa2 > cut.wa2
set +e
"$TESSTOOL" osy cut.osy out.osy 2> err1.txt; code1=$?
"$TESSTOOL" wa2 cut.wa2 out.wa2 2> err2.txt; code2=$?
set -e
[ "$code1" = 1 ] && [ "$code2" = 1 ] || fail "damaged files: exit $code1 and $code2"
[ ! -e out.osy ] && [ ! -e out.wa2 ] || fail "a refused file was written"
grep -qF "refused" err1.txt || fail "no refusal named: $(cat err1.txt)"
pass "damaged files refused"

"$TESSTOOL" db resave > resave.txt || fail "db resave exited $?"
expect_line resave.txt "resaved grp 93"
for f in Morvane.osy Shot.wa2 Spare.wa2 Effect.wa2 Hero.wa2 Enemy.wa2; do
  "$TESSTOOL" pac cat Dat.pac "$f" > orig.bin
  cmp -s orig.bin "Dat/$f" || fail "db resave changed $f"
done
iconv -f CP932 -t UTF-8 Script/OSY.h | tr -d '\r' > osy_h.txt
expect_line osy_h.txt "$(printf '\tGRP_HERO,\t\t\t\t\t\t\t//   4：主人公')"
expect_line osy_h.txt "$(printf '\tWAZA_HERO_SHOT,\t\t\t\t\t\t//   2：ショット')"
expect_line osy_h.txt "$(printf '\tMAP_DUEL,\t\t\t\t\t\t\t//   0：Duel')"
pass "db resave writes the sample's files back and the header"

# The loose Dat folder comes first: a project of one set saved there is
# the one read on the next resave.
printf 'grp name="only" path="Dat\\\\Shot.wa2" header="ONLY"\n' > one.txt
"$TESSTOOL" gen osy one.txt Dat/Morvane.osy || fail "gen osy exited $?"
"$TESSTOOL" db resave > resave2.txt || fail "second db resave exited $?"
expect_line resave2.txt "resaved grp 1"
pass "db resave reads the loose Dat folder before Dat.pac"
