#!/usr/bin/env bash
# The target page through the tool runner on the sample: a direction
# element appended on the new row reads 親 → ﾁｯﾌﾟ方向(now); the lock
# settings' ｷｬﾝｾﾙ leaves it as it was after an origin changed in the link
# settings; a target set with OK is saved with the move list's セーブ and
# shown by the next start.
source "$(dirname "$0")/lib.bash"

# Set 17 (enm17) is the one move set of the sample in Dat\Target.wa2; its
# first move has blocks, so the algorithm info window opens on it.
cat > count.txt <<'TOOL'
open
check 257 1041 1
dbl 273 2724 17
tab 210 2
dump 245 list
TOOL
rc=0
timeout 60 "$TESSALINE" --headless --tool count.txt > out.txt 2> err.txt || rc=$?
[ "$rc" = 0 ] || { cat err.txt; fail "the count exited $rc"; }
new=$(($(grep -c '^row' out.txt) - 1))

cat > edit.txt <<TOOL
open
check 257 1041 1
dbl 273 2724 17
tab 210 2
dbl 245 list $new
dump 245 list
dbl 245 list $new
click 247 1341
row 252 1200 0
click 252 1
click 247 2
dump 245 list
dbl 245 list $new
click 247 1301
click 287 1351
row 252 1200 8
row 252 1201 4
click 252 1
click 247 1
dump 245 list
click 201 2034
TOOL
rc=0
timeout 60 "$TESSALINE" --headless --tool edit.txt > out.txt 2> err.txt || rc=$?
[ "$rc" = 0 ] || { cat err.txt; fail "the edit exited $rc"; }
grep -qP "^row\t$new\t.*\t親 → ﾁｯﾌﾟ方向\(now\)\t○\t-0\t0$" out.txt || { cat out.txt; fail "no new direction row"; }
expect_line out.txt "$(printf 'modal\t247\tend\t0')"
[ "$(grep -cP "^row\t$new\t.*\t親 → ﾁｯﾌﾟ方向\(now\)\t" out.txt)" = 2 ] ||
  { cat out.txt; fail "ｷｬﾝｾﾙ did not restore the origin"; }
grep -qP "^row\t$new\t.*\t親 → 標的\(3\)\t○\t-0\t0$" out.txt || { cat out.txt; fail "the target was not set"; }
pass "a direction appended, an origin change cancelled and a target set"

cat > again.txt <<'TOOL'
open
check 257 1041 1
dbl 273 2724 17
tab 210 2
dump 245 list
TOOL
rc=0
timeout 60 "$TESSALINE" --headless --tool again.txt > out.txt 2> err.txt || rc=$?
[ "$rc" = 0 ] || { cat err.txt; fail "the second start exited $rc"; }
grep -qP "^row\t$new\t.*\t親 → 標的\(3\)\t" out.txt || { cat out.txt; fail "the next start does not show the target"; }
pass "the direction is saved with the move set"
