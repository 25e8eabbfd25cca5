#!/usr/bin/env bash
# The animation-process editor through the tool runner on the sample: a
# move with blocks opens window 202 beside the other block windows; its
# ｽﾌﾟﾗｲﾄ page lists the first block's sprite channel with running totals
# and the new row; a double-click on the new row appends a WAIT step.
source "$(dirname "$0")/lib.bash"

# Set 17 (enm17) is the one move set of the sample in Dat\Target.wa2.
cat > proc.txt <<'TOOL'
open
check 257 1041 1
dbl 273 2724 17
windows
dump 215 list
TOOL
run_tool proc.txt
[ "$rc" = 0 ] || { cat err.txt; fail "the run exited $rc"; }
grep -qP "^win\t26\t202\t" out.txt || { cat out.txt; fail "window 26 not open"; }
rows=$(grep -cP '^row\t' out.txt)
[ "$rows" -ge 1 ] || { cat out.txt; fail "no rows on the sprite page"; }
grep -qP '^row\t\d+\t.*\t（■新規）' out.txt || { cat out.txt; fail "no new row"; }
pass "the process editor opens on the sprite page ($rows rows)"

new=$((rows - 1))
cat > append.txt <<TOOL
open
check 257 1041 1
dbl 273 2724 17
dbl 215 list $new
dump 215 list
TOOL
run_tool append.txt
[ "$rc" = 0 ] || { cat err.txt; fail "the append exited $rc"; }
grep -qP "^row\t$new\t.*\tWAIT\t" out.txt || { cat out.txt; fail "row $new is no WAIT step"; }
grep -qP "^row\t$((new + 1))\t.*\t（■新規）" out.txt || { cat out.txt; fail "no new row after it"; }
pass "a double-click on the new row appends a WAIT step"
