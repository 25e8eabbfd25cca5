#!/usr/bin/env bash
# The tool's sound windows in the whole program (the runner, --headless
# --tool): a sound effect inserted and given a file by 参照 plays it (one
# "play PATH" line each time a preview starts, none for a row without a
# file); the sample's first voice group and voice are made from the extra
# rows, and a chosen voice file gives the voice its header and priority.
source "$(dirname "$0")/lib.bash"
tab=$'\t'

mkdir -p Se/Voice
printf 'rate 22050\ntone 440 60\n' > tone.txt
"$TESSTOOL" gen wav tone.txt Se/Tone.wav || fail "tesstool gen wav failed"
if command -v oggenc > /dev/null; then
  oggenc -Q -o Se/Voice/hero0103.ogg Se/Tone.wav || fail "oggenc failed"
else
  cp Se/Tone.wav Se/Voice/hero0103.ogg  # the chooser only needs the file
fi

cat > sound.txt <<'TOOL'
open
check 257 1038 1
row 275 2728 1
click 275 2729
file Se/Tone.wav
click 276 2738
get 276 2737
dbl 275 2728 1
dbl 275 2728 0
check 257 1039 1
dbl 283 2788 0
dbl 281 2789 0
file Se/Voice/hero0103.ogg
click 284 2791
get 284 2799
get 284 2793
dump 281 2789
TOOL
rc=0
timeout 60 "$TESSALINE" --headless --audio-out mix.wav --tool sound.txt > out.txt 2> err.txt || rc=$?
[ "$rc" = 0 ] || { cat err.txt; fail "sound.txt exited $rc"; }

expect_line out.txt "ctl${tab}2737${tab}edit${tab}Se\\Tone${tab}0${tab}1${tab}1"
plays=$(grep -c "^play${tab}.*Se\\\\Tone\\.wav\$" out.txt || true)
[ "$plays" = 2 ] || { cat out.txt; fail "expected 2 previews of Tone.wav, saw $plays"; }
[ "$(grep -c "^play${tab}" out.txt)" = 3 ] || { cat out.txt; fail "a preview without a file"; }
pass "参照 and the double-click play the chosen file; a row without a file plays nothing"

expect_line out.txt "play${tab}Se\\Voice\\hero0103"
expect_line out.txt "ctl${tab}2799${tab}edit${tab}SP03${tab}0${tab}1${tab}1"
expect_line out.txt "ctl${tab}2793${tab}edit${tab}72${tab}0${tab}1${tab}1"
expect_line out.txt "row${tab}0${tab}1${tab}-${tab}808080${tab}E0E0EC${tab}   0${tab}未定${tab}Se\\Voice\\hero0103${tab} 72${tab}×"
pass "the first voice group and voice; the voice file gives SP03 and 72"
