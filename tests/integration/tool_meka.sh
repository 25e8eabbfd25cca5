#!/usr/bin/env bash
# A meka's windows through the tool runner on the sample: the hero's
# character sheet clamps its one-byte jump count, a pattern inserted in the
# CPU editor with its priority typed is saved with the CPU window's セーブ,
# and the next debug start shows both (the sheet reopens where its check
# left it).
source "$(dirname "$0")/lib.bash"

run_tool() {  # run_tool FILE: output in out.txt, err.txt; the exit code in rc
  rc=0
  timeout 60 "$TESSALINE" --headless --tool "$1" > out.txt 2> err.txt || rc=$?
}

# Set 4 (主人公) is the sample's meka in its own file, Dat\Hero.wa2.
cat > edit.txt <<'TOOL'
open
check 257 1041 1
row 273 2724 4
check 268 1037 1
type 269 2854 300
get 269 2854
dump 269 2667
click 268 1053
click 138 2755
type 278 2776 5
dump 138 2754
click 138 1041
windows
TOOL
run_tool edit.txt
[ "$rc" = 0 ] || { cat out.txt err.txt; fail "the edit exited $rc"; }
expect_line out.txt "$(printf 'ctl\t2854\tedit\t300\t0\t1\t1')"
grep -qP '^row\t0\t\d\t-\t\w+\t\w+\t   0\t停止\t' out.txt || { cat out.txt; fail "no sheet row 0"; }
grep -qP '^row\t0\t\d\t-\t\w+\t\w+\t   0\t--\t○\t--\t\t  5\t無制限\t' out.txt ||
  { cat out.txt; fail "the new pattern's row"; }
for slot in '11	138' '12	278'; do
  grep -qP "^win\t$slot\t" out.txt || { cat out.txt; fail "window $slot not open"; }
done
pass "the sheet and the CPU editor edit the hero and save"

cat > again.txt <<'TOOL'
open
check 257 1041 1
row 273 2724 4
get 269 2854
click 268 1053
dump 138 2754
TOOL
run_tool again.txt
[ "$rc" = 0 ] || { cat out.txt err.txt; fail "the second start exited $rc"; }
expect_line out.txt "$(printf 'ctl\t2854\tedit\t255\t0\t1\t1')"
grep -qP '^row\t0\t\d\t-\t\w+\t\w+\t   0\t--\t○\t--\t\t  5\t無制限\t' out.txt ||
  { cat out.txt; fail "the saved pattern is not read back"; }
pass "the next debug start reads the saved meka parameters"
