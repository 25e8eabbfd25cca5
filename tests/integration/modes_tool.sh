#!/usr/bin/env bash
# `tesstool survival wave` and `tesstool rank`: the survival waves of rounds
# and the rank screens' grades from the shell. The waves of rounds 0 to 720
# (a whole cycle of the special picks) and of four large rounds are compared
# with golden/survival_waves.txt, worked out apart from the program by a
# separate model of the fixed waves and the budget rule.
source "$(dirname "$0")/lib.bash"
GOLDEN=$(dirname "$(realpath "$0")")/golden/survival_waves.txt

rounds=$(sed 's/^survival wave \([0-9]*\).*/\1/' "$GOLDEN")
# shellcheck disable=SC2086
"$TESSTOOL" survival wave $rounds > waves.txt || fail "survival wave exited $?"
diff -u "$GOLDEN" waves.txt | head -20 > waves.diff || true
[ -s waves.diff ] && { cat waves.diff; fail "the waves differ from the golden ones"; }
pass "survival waves of $(wc -l < waves.txt) rounds"

set +e
"$TESSTOOL" survival wave 3 -1 > neg.txt 2> neg.err
code=$?
"$TESSTOOL" survival wave 12x > bad.txt 2> bad.err
code2=$?
set -e
[ "$code" = 1 ] || fail "a negative round: exit $code"
expect_line neg.txt "survival wave 3 61x1@256"
expect_line neg.err "tesstool survival: round -1 refused"
[ "$code2" = 2 ] && [ ! -s bad.txt ] || fail "a round that is no number: exit $code2"
pass "refused rounds"

"$TESSTOOL" rank check 4 50 100 60 300 200 30 > check.txt || fail "rank check exited $?"
cat > check.expected <<'END'
rank input defeats 4 life 50 max 100 hits 60 damage 300 score 200 combo 30
rank row 0 target 84 grade 3
rank row 1 target 100 grade 4
rank row 2 target 72 grade 3
rank row 3 target 240 grade 6
rank row 4 target 240 grade 6
rank row 5 target 24 grade 1
rank row 6 target 144 grade 6
END
diff -u check.expected check.txt || fail "rank check"
# Ten hours of clock at normal difficulty leave no time bar; no maximum
# life grades the life row 0.
"$TESSTOOL" rank result 4 50 0 60 300 200 30 2160000 1 > result.txt || fail "rank result exited $?"
cat > result.expected <<'END'
rank input defeats 4 life 50 max 0 hits 60 damage 300 score 200 combo 30 clock 2160000 difficulty 1
rank row 0 target 84 grade 3
rank row 1 target 0 grade 0
rank row 2 target 0 grade 0
rank row 3 target 72 grade 3
rank row 4 target 240 grade 6
rank row 5 target 240 grade 6
rank row 6 target 24 grade 1
rank row 7 target 103 grade 4
END
diff -u result.expected result.txt || fail "rank result"
for args in "check 1 2 3" "result 4 50 100 60 300 200 30" "check 4 50 100 60 300 200 x" "grade"; do
  set +e
  # shellcheck disable=SC2086
  "$TESSTOOL" rank $args > usage.txt 2> usage.err
  code=$?
  set -e
  [ "$code" = 2 ] && [ ! -s usage.txt ] || fail "rank $args: exit $code"
  head -n 1 usage.err | grep -qF "usage: tesstool rank" || fail "rank $args: no usage"
done
pass "rank check and rank result"

# The ranking from empty: the places 0, 1, 1, 3 of 50, 40, 40, 30, an equal
# triple marked at the later entry, the file rewritten after each insert.
"$TESSTOOL" ranking 4,6,50 8,-1,40 9,10,40 13,-1,30 4,6,40 --out r.dat > ranking.txt \
  || fail "ranking exited $?"
cat > ranking.expected << 'END'
ranking insert 4 6 50 marked 0
ranking insert 8 -1 40 marked 1
ranking insert 9 10 40 marked 2
ranking insert 13 -1 30 marked 3
ranking insert 4 6 40 marked 3
END
diff -u ranking.expected ranking.txt || fail "ranking lines"
printf '0,50,4,6;\r\n1,40,8,-1;\r\n1,40,9,10;\r\n1,40,4,6;\r\n4,30,13,-1;\r\n' > r.expected
cmp -s r.expected r.dat || { od -c r.dat; fail "ranking file"; }
for args in "4,6,50" "--out r.dat" "4,6 --out r.dat" "4,6,x --out r.dat"; do
  set +e
  # shellcheck disable=SC2086
  "$TESSTOOL" ranking $args > usage.txt 2> usage.err
  code=$?
  set -e
  [ "$code" = 2 ] && [ ! -s usage.txt ] || fail "ranking $args: exit $code"
  head -n 1 usage.err | grep -qF "usage: tesstool ranking" || fail "ranking $args: no usage"
done
pass "ranking"
