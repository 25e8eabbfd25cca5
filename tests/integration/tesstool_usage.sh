#!/usr/bin/env bash
# tesstool's own command line: alone it lists its commands; an unknown
# command is named before the list; both are usage errors (exit 2).
source "$(dirname "$0")/lib.bash"

set +e
"$TESSTOOL" >out0.txt 2>err0.txt
code0=$?
"$TESSTOOL" bogus >out1.txt 2>err1.txt
code1=$?
set -e
[ "$code0" = 2 ] || fail "tesstool alone: exit $code0"
[ "$code1" = 2 ] || fail "tesstool bogus: exit $code1"
[ ! -s out0.txt ] && [ ! -s out1.txt ] || fail "usage written to standard output"
head -n 1 err0.txt | grep -qxF "usage: tesstool COMMAND ARGS..." || fail "no usage: $(cat err0.txt)"
grep -qF "unknown command" err0.txt && fail "tesstool alone says a command is unknown"
head -n 1 err1.txt | grep -qxF "tesstool: unknown command bogus" \
  || fail "unknown command not named: $(cat err1.txt)"
[ "$(tail -n +2 err1.txt)" = "$(cat err0.txt)" ] || fail "the usage after the unknown command differs"
pass "usage and unknown command"
