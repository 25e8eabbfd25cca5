#!/usr/bin/env bash
# The tool runner (--headless --tool FILE): the file is read first (a bad
# line exits 2 with its number), then one line a frame in debug mode with
# the first script not run; a line a person could not carry out exits 3
# with its number; the program closes as after --frames at the end or at
# quit.
source "$(dirname "$0")/lib.bash"

# Five lines, five frames; the tool's windows (whatever opens) are listed
# as win lines only; the first script does not run; debug mode is on.
cat > five.txt <<'TOOL'
# the tool, then its windows
open

windows
windows
windows
windows
TOOL
run_tool five.txt --trace t1.txt
[ "$rc" = 0 ] || { cat err.txt; fail "five lines exited $rc"; }
expect_line t1.txt "5 debug  ( 終了 ) "
expect_no_match t1.txt " cmd "
grep -q "■Bat_Release" err.txt || fail "debug mode is not on: no debug lines on standard error"
if grep -v -P '^(win\t\d+\t\d+\t-?\d+\t-?\d+\t.*|modal\t\d+\t.*)$' out.txt; then
  fail "windows printed other lines"
fi
pass "one line a frame, debug mode, no first script"

# quit ends the run there: later lines are not carried out.
printf 'quit\nclick 257 2553\n' > quit.txt
run_tool quit.txt --trace t2.txt
[ "$rc" = 0 ] || fail "quit exited $rc"
expect_line t2.txt "1 debug  ( 終了 ) "
pass "quit"

# Lines a person could not carry out: 3, the line's number on standard
# error, nothing after it; the program still closes as usual.
printf '# none open yet\nclick 257 2553\nquit\n' > closed.txt
run_tool closed.txt --trace t3.txt
[ "$rc" = 3 ] || fail "a click on a window not open exited $rc"
grep -q "closed.txt:2: window not open" err.txt || fail "no line number: $(cat err.txt)"
expect_line t3.txt "1 debug  ( 終了 ) "  # the comment takes no frame
for line in 'dump 257 list' 'get 9001 1001' 'close 258' 'tab 257 0' 'row 257 list 0' \
            'type 257 1037 abc' 'key 258 list up' 'tick 258 list 0 1'; do
  printf '%s\n' "$line" > three.txt
  run_tool three.txt
  [ "$rc" = 3 ] || fail "'$line' without its window exited $rc"
done
pass "lines that cannot be carried out exit 3"

# Bad lines: 2 with the number, before anything runs (no frame).
for line in 'bogus' 'click 257' 'click x 2553' 'check 257 2553 2' 'type 257' \
            'select 257 1037 x' 'row 257 list' 'tick 257 list 0' 'key 257 list sideways' \
            'tab 257' 'close' 'answer maybe' 'file' 'windows now' 'click 257 "open' 'quit 1'; do
  printf 'open\n# fine so far\n%s\n' "$line" > bad.txt
  run_tool bad.txt --trace t4.txt
  [ "$rc" = 2 ] || fail "bad line '$line' exited $rc"
  grep -q "bad.txt:3: bad line" err.txt || fail "'$line': no line number: $(cat err.txt)"
  expect_no_match t4.txt "1 debug  ( 終了 ) "
done
# What reads well: quoted labels, answers and files queued, comments.
cat > good.txt <<'TOOL'
answer yes
answer no
answer ok
file Dat/x.wa2
file /tmp/y.wa2
file cancel
# a quoted label may hold spaces
check 9001 "組/追加 x" 1   # a comment after a line
type 9001 1010 a # b "c"
TOOL
run_tool good.txt
[ "$rc" = 3 ] || fail "the good lines exited $rc (3 expected at the first window line)"
grep -q "good.txt:8: window not open" err.txt || fail "good lines: $(cat err.txt)"
pass "bad lines exit 2 with their number"

# The runner needs the headless model.
rc=0
timeout 20 "$TESSALINE" --tool five.txt > /dev/null 2> err.txt || rc=$?
[ "$rc" = 2 ] || fail "--tool without --headless exited $rc"
pass "--tool needs --headless"
