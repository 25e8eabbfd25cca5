#!/usr/bin/env bash
# The bullet fire and move command pages through the tool runner on the
# sample: a launch entry appended on the new row and edited in the bullet
# settings (OK keeps the loop count, ｷｬﾝｾﾙ puts it back), a command table
# appended with its 50 grey default slots, one slot made unusable; the move
# list's セーブ writes both and the next start shows them.
source "$(dirname "$0")/lib.bash"

# Set 17 (enm17): its first move has blocks, so the algorithm info window
# opens on it.
cat > count.txt <<'TOOL'
open
check 257 1041 1
dbl 273 2724 17
tab 210 7
dump 246 list
tab 210 10
dump 264 list
TOOL
run_tool count.txt
[ "$rc" = 0 ] || { cat err.txt; fail "the count exited $rc"; }
launch=$(awk -F'\t' '/^row/ && /\(■新規作成\)/ {print $2}' out.txt)
table=$(awk -F'\t' '/^row/ && $NF == "NEW" {print $2}' out.txt)

cat > edit.txt <<TOOL
open
check 257 1041 1
dbl 273 2724 17
tab 210 7
dbl 246 list $launch
dbl 246 list $launch
type 249 1823 4
click 249 1
dbl 246 list $launch
type 249 1823 9
click 249 2
dump 246 list
tab 210 10
dbl 264 list $table
dbl 264 list $table
dump 265 1920
row 265 1920 0
click 265 1907
click 265 1
click 201 2034
TOOL
run_tool edit.txt
[ "$rc" = 0 ] || { cat err.txt; fail "the edit exited $rc"; }
expect_line out.txt "$(printf 'modal\t249\tend\t1')"
expect_line out.txt "$(printf 'modal\t249\tend\t0')"
grep -qP "^row\t$launch\t.*\t4$" out.txt || { cat out.txt; fail "the loop count was not kept"; }
! grep -qP "^row\t$launch\t.*\t9$" out.txt || { cat out.txt; fail "ｷｬﾝｾﾙ kept the loop count"; }
[ "$(grep -cP '^row\t\d+\t.*\t808080\tE0E0EC\t.*\tデフォルト指定の技\tデフォルト指定の技\t' out.txt)" -ge 50 ] ||
  { cat out.txt; fail "the new table's slots are not 50 grey defaults"; }
[ "$(grep -cP '\t強----\t' out.txt)" = 8 ] || { cat out.txt; fail "the lever-twice slots do not show 強----"; }
pass "a launch entry appended and edited, a command table appended with its default slots"

cat > again.txt <<TOOL
open
check 257 1041 1
dbl 273 2724 17
tab 210 7
dump 246 list
tab 210 10
dbl 264 list $table
dump 265 1920
click 265 2
TOOL
run_tool again.txt
[ "$rc" = 0 ] || { cat err.txt; fail "the second start exited $rc"; }
grep -qP "^row\t$launch\t.*\t4$" out.txt || { cat out.txt; fail "the next start does not show the entry"; }
grep -qP "^row\t0\t.*\t606060\tC0C0E0\t   0\t.*\tデフォルト\t技は出せない\t" out.txt ||
  { cat out.txt; fail "the next start does not show the unusable slot"; }
pass "the entry and the table are saved with the move set"
