#!/usr/bin/env bash
# The move editor through the tool runner on the sample: a double-click on
# a move set opens its move list, block list, block information, list
# window and algorithm info window; a move renamed in the move settings
# and saved with the move list's セーブ is in the move-set file, and the
# next debug start shows it.
source "$(dirname "$0")/lib.bash"

# Set 17 (enm17) is the one move set of the sample in Dat\Target.wa2.
cat > edit.txt <<'TOOL'
open
check 257 1041 1
dbl 273 2724 17
windows
dbl 201 2031 0
type 244 1039 改名した技
click 244 1
click 201 2034
dump 201 2031
TOOL
run_tool edit.txt
[ "$rc" = 0 ] || { cat err.txt; fail "the edit exited $rc"; }
for slot in '21	201' '22	200' '23	203' '24	236' '27	210'; do
  grep -qP "^win\t$slot\t" out.txt || { cat out.txt; fail "window $slot not open"; }
done
expect_line out.txt "$(printf 'modal\t244\tend\t1')"
grep -qP '^row\t0\t\d\t-\t\w+\t\w+\t   0\t改名した技\t' out.txt || { cat out.txt; fail "row 0 not renamed"; }
# The name in the move-set file, in code page 932.
name=$(printf '\x89\xfc\x96\xbc\x82\xb5\x82\xbd\x8b\x5a')
grep -qF "$name" Dat/Target.wa2 || fail "Dat/Target.wa2 does not hold the new name"
[ -s Script/OSY.h ] || fail "no Script/OSY.h"
pass "a move renamed and saved from the move list"

cat > again.txt <<'TOOL'
open
check 257 1041 1
dbl 273 2724 17
dump 201 2031
TOOL
run_tool again.txt
[ "$rc" = 0 ] || { cat err.txt; fail "the second start exited $rc"; }
grep -qP '^row\t0\t\d\t-\t\w+\t\w+\t   0\t改名した技\t' out.txt || { cat out.txt; fail "the next start does not show the new name"; }
pass "the next debug start reads the saved move set"

# The hero's set is the only one in Dat\Hero.wa2: its edit is saved. The
# filler characters' sets share Dat\Chr.wa2: an edit in one of them would be
# overwritten by the others' copies, so that file is kept and named.
cat > hero.txt <<'TOOL'
open
check 257 1041 1
dbl 273 2724 4
dbl 201 2031 0
type 244 1039 勇者の技
click 244 1
click 201 2034
open
check 257 1041 1
dbl 273 2724 6
dbl 201 2031 0
type 244 1039 別の技
click 244 1
answer ok
click 201 2034
TOOL
run_tool hero.txt
[ "$rc" = 0 ] || { cat err.txt; fail "the hero's edit exited $rc"; }
name=$(printf '\x97\x45\x8e\xd2\x82\xcc\x8b\x5a')
grep -qF "$name" Dat/Hero.wa2 || fail "Dat/Hero.wa2 does not hold the hero's new name"
grep -qP '^box\t.*Dat\\Chr\.wa2' out.txt || { cat out.txt; fail "no box names Dat\\Chr.wa2"; }
[ ! -e Dat/Chr.wa2 ] || ! grep -qF "$(printf '\x95\xca\x82\xcc\x8b\x5a')" Dat/Chr.wa2 ||
  fail "the shared file took one set's edit"
pass "the hero's own file is saved; a file several sets share and that now differs is kept"
