#!/usr/bin/env bash
# tesstool record show on battle record files made here by Python: every
# field by its name in offset order, a long file read to its size, values
# out of range as the game keeps them, and no file.
source "$(dirname "$0")/lib.bash"

# A record of 2,468 bytes (plus 16 more, which the game does not read):
# entry k's words are k*100 + w, with odd values in the record's fields.
python3 - <<'PY'
import struct
out = b''.join(struct.pack('<11i', *[k * 100 + w for w in range(11)]) for k in range(40))
stages = bytes([0, 1, 2, 3, 9] + [1] * 302)
out += struct.pack('<4iB3xi4x30s82s307sbI256x', 12, 200000, 1000, 3, 5, -8,
                   bytes([1, 0, 7] + [0] * 27), bytes([0] * 81 + [1]), stages, 40, 77)
assert len(out) == 2468
open('Survival.dat', 'wb').write(out + b'\xff' * 16)
PY
"$TESSTOOL" record show Survival.dat > show.txt 2>err.txt || fail "record show exited $?"
[ "$(wc -l < show.txt)" = 51 ] || fail "record show printed $(wc -l < show.txt) lines"
[ "$(head -1 show.txt)" = "entry 0 0 1 2 3 4 5 6 7 8 9 10" ] || fail "entry 0: $(head -1 show.txt)"
# Levels above 9 and flags above 1 as the game keeps them.
expect_line show.txt "entry 39 1 1 3902 9 3904 3905 3906 3907 3908 3909 3910"
names=$(tail -n 11 show.txt | cut -d' ' -f1 | tr '\n' ' ')
[ "$names" = "bestRound lastRound startRoundGap partnerSlots repeatPicks shopPoints rewardTaken itemBought blockingStage blockingRankShown blockingPoints " ] \
  || fail "fields: $names"
expect_line show.txt "bestRound 12"
expect_line show.txt "lastRound 100000"
expect_line show.txt "startRoundGap 999"
expect_line show.txt "partnerSlots 2"
expect_line show.txt "repeatPicks 1"
expect_line show.txt "shopPoints 0"
expect_line show.txt "rewardTaken 101000000000000000000000000000"
expect_line show.txt "itemBought $(printf '0%.0s' $(seq 81))1"
expect_line show.txt "blockingStage 01233$(printf '1%.0s' $(seq 302))"
expect_line show.txt "blockingRankShown 34"
expect_line show.txt "blockingPoints 77"
grep -q "more than 2468 bytes" err.txt || fail "no debug line for the long file: $(cat err.txt)"
pass "a long record file with values out of range"

set +e
"$TESSTOOL" record show missing.dat > out.txt 2>&1
code=$?
: > empty.dat
"$TESSTOOL" record show empty.dat >> out.txt 2>&1
code2=$?
set -e
[ "$code" = 1 ] && [ "$code2" = 1 ] || fail "no file or an empty one: exit $code and $code2"
pass "no file"
