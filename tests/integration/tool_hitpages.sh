#!/usr/bin/env bash
# The attack and contact pages through the tool runner on the sample: an
# attack appended on the new row reads 敵---- and 100(10); its editor's OK
# keeps a power typed and hit counts cleared (the row grey), ｷｬﾝｾﾙ leaves a
# later change out; a contact rule set to 滑 on 地面 is saved with the move
# list's セーブ and shown by the next start.
source "$(dirname "$0")/lib.bash"

# Set 17 (enm17) is the one move set of the sample in Dat\Target.wa2; its
# first move has blocks, so the algorithm info window opens on it.
count_rows() {
  cat > count.txt <<TOOL
open
check 257 1041 1
dbl 273 2724 17
tab 210 $1
dump $2 list
TOOL
  rc=0
  timeout 60 "$TESSALINE" --headless --tool count.txt > out.txt 2> err.txt || rc=$?
  [ "$rc" = 0 ] || { cat err.txt; fail "the count exited $rc"; }
  echo $(($(grep -c '^row' out.txt) - 1))
}
attack=$(count_rows 5 233)
contact=$(count_rows 8 254)

cat > edit.txt <<TOOL
open
check 257 1041 1
dbl 273 2724 17
tab 210 5
dbl 233 list $attack
dump 233 list
dbl 233 list $attack
type 237 3130 250
check 237 3140 0
check 237 3144 0
click 237 1
dump 233 list
dbl 233 list $attack
type 237 3130 7
click 237 2
dump 233 list
tab 210 8
dbl 254 list $contact
dbl 254 list $contact
check 255 3384 1
check 255 3387 1
click 255 1
dump 254 list
click 201 2034
TOOL
rc=0
timeout 60 "$TESSALINE" --headless --tool edit.txt > out.txt 2> err.txt || rc=$?
[ "$rc" = 0 ] || { cat err.txt; fail "the edit exited $rc"; }
grep -qP "^row\t$attack\t.*\t--\t敵----\t  1\t  1\t 100\(  10\)\t" out.txt ||
  { cat out.txt; fail "no new attack row"; }
[ "$(grep -cP "^row\t$attack\t.*\t808080\tE0E0EC\t.*\t-------\t-------\t 250\(  10\)\t" out.txt)" = 2 ] ||
  { cat out.txt; fail "OK did not keep the edit, or ｷｬﾝｾﾙ did not restore it"; }
expect_line out.txt "$(printf 'modal\t237\tend\t0')"
grep -qP "^row\t$contact\t.*\t--\t滑$" out.txt || { cat out.txt; fail "the contact was not set"; }
pass "an attack appended and edited, a change cancelled and a contact set"

cat > again.txt <<'TOOL'
open
check 257 1041 1
dbl 273 2724 17
tab 210 8
dump 254 list
tab 210 5
dump 233 list
TOOL
rc=0
timeout 60 "$TESSALINE" --headless --tool again.txt > out.txt 2> err.txt || rc=$?
[ "$rc" = 0 ] || { cat err.txt; fail "the second start exited $rc"; }
grep -qP "^row\t$contact\t.*\t--\t滑$" out.txt || { cat out.txt; fail "the next start does not show the contact"; }
grep -qP "^row\t$attack\t.*\t-------\t-------\t 250\(  10\)\t" out.txt ||
  { cat out.txt; fail "the next start does not show the attack"; }
pass "the attack and the contact are saved with the move set"
