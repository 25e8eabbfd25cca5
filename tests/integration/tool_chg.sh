#!/usr/bin/env bash
# The change conditions through the tool runner on the sample: the page of
# tab 9 lists the block's change elements; the change dialog's OK after a
# group switch gives the element the new group and what was typed on its
# page, ｷｬﾝｾﾙ after a switch leaves the element; the move list's セーブ
# writes it and the next debug start shows it.
source "$(dirname "$0")/lib.bash"

# Set 17 (enm17): its first move's block starts two moves on key input.
cat > edit.txt <<'TOOL'
open
check 257 1041 1
dbl 273 2724 17
dbl 211 list 0
row 212 ｸﾞﾙｰﾌﾟ/list 4
type 243 数値1 250
check 212 条件付加/条件を反転 1
click 212 1
dbl 211 list 1
row 212 ｸﾞﾙｰﾌﾟ/list 2
check 256 地面/重なり 1
click 212 2
dump 211 list
click 201 2034
TOOL
run_tool edit.txt
[ "$rc" = 0 ] || { cat err.txt; fail "the edit exited $rc"; }
expect_line out.txt "$(printf 'modal\t212\tend\t1')"
expect_line out.txt "$(printf 'modal\t212\tend\t0')"
changed=$(printf 'row\t0\t0\t-\t000040\tF6F6FF\t   0\t確率（10000 = 100%%）\t○\t250\t実--\t技\t右歩き')
kept=$(printf 'row\t1\t1\t-\t000040\tF6F6FF\t   1\tキーを押していたら\t\t←\t実--\t技\t左歩き')
expect_line out.txt "$changed"
expect_line out.txt "$kept"
pass "OK keeps the new group and its value, ｷｬﾝｾﾙ the element as it was"

cat > again.txt <<'TOOL'
open
check 257 1041 1
dbl 273 2724 17
dump 211 list
TOOL
run_tool again.txt
[ "$rc" = 0 ] || { cat err.txt; fail "the second start exited $rc"; }
expect_line out.txt "$(printf 'row\t0\t1\t-\t000040\tF6F6FF\t   0\t確率（10000 = 100%%）\t○\t250\t実--\t技\t右歩き')"
pass "the next debug start reads the saved change element"
