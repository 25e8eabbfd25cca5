#!/usr/bin/env bash
# tesstool text layout and glyph: where the layout puts glyphs (the line
# breaking rules, centring, the height and the excerpt), and a glyph of the
# default face on IPAGothic checked against ImageMagick's rendering of the
# same character from the same file at the same pixels per em.
source "$(dirname "$0")/lib.bash"

rep() { local s=""; for _ in $(seq "$2"); do s+=$1; done; printf '%s' "$s"; }

"$TESSTOOL" text layout --kind 4 --width 550 "$(rep あ 29)。い" > wrap.txt \
  || fail "text layout exited $?"
[ "$(grep -c '^glyph 0 ' wrap.txt)" = 30 ] || { cat wrap.txt; fail "the first line does not hold 30 glyphs"; }
expect_line wrap.txt "glyph 0 522 0 。"
expect_line wrap.txt "glyph 1 0 32 い"
expect_line wrap.txt "height 56"
expect_line wrap.txt "excerpt $(rep あ 22)"
pass "a closing mark takes the 30th cell"

"$TESSTOOL" text layout --kind 4 --width 550 "$(rep あ 28)い」。" > moved.txt
expect_line moved.txt "glyph 1 0 32 い"
expect_line moved.txt "glyph 1 36 32 。"
pass "a character goes down with its two closing marks"

"$TESSTOOL" text layout --kind 1 --width 550 --x 30 --y 40 "あいう@nえ" > centred.txt
expect_line centred.txt "glyph 0 269 40 あ"
expect_line centred.txt "glyph 1 287 72 え"
expect_line centred.txt "excerpt あいうえ"
pass "a message without a window is centred"

"$TESSTOOL" text layout "@vabcあ@g愛@s0030い@" > markup.txt
expect_line markup.txt "glyph 0 18 0 愛"
expect_line markup.txt "glyph 0 36 0 い"
expect_line markup.txt "excerpt あ@g愛い"
[ "$(grep -c '^glyph ' markup.txt)" = 3 ] || { cat markup.txt; fail "markup laid out as glyphs"; }
pass "markup: voice, icon, a size for names ignored, a cut code"

set +e
"$TESSTOOL" text layout >/dev/null 2>&1
code=$?
"$TESSTOOL" text layout --width x "あ" >/dev/null 2>&1
code2=$?
"$TESSTOOL" glyph "あい" >/dev/null 2>&1
code3=$?
set -e
[ "$code" = 2 ] && [ "$code2" = 2 ] && [ "$code3" = 2 ] || fail "usage errors exit $code $code2 $code3"
pass "usage errors"

# The glyph: a box, as many rows of mask values 0 to 32, the font file.
"$TESSTOOL" glyph 愛 > glyph.txt || fail "glyph exited $?"
read -r word w h word2 ox oy word3 ascent < <(head -1 glyph.txt)
[ "$word $word2 $word3" = "box origin ascent" ] || fail "first line: $(head -1 glyph.txt)"
[ "$ascent" = 20 ] || fail "ascent $ascent"
[ "$(wc -l < glyph.txt)" = $((h + 2)) ] || fail "$(wc -l < glyph.txt) lines for a box of $h rows"
awk -v w="$w" -v h="$h" 'NR > 1 && NR <= h + 1 {
    if (NF != w) bad = 1
    for (i = 1; i <= NF; ++i) { if ($i < 0 || $i > 32) bad = 1; if ($i > most) most = $i }
  } END { exit (bad || most != 32) }' glyph.txt || { cat glyph.txt; fail "mask rows"; }
font=$(tail -1 glyph.txt | sed 's/^font //')
[ "$(basename "$(realpath "$font")")" = ipag.ttf ] || fail "the default face is $font, not IPAGothic"
pass "glyph of the default face: box ${w}x$h, mask 0 to 32, IPAGothic"

"$TESSTOOL" glyph 愛 --bold > bold.txt
read -r _ bw bh _ < <(head -1 bold.txt)
[ "$bw" = $((w + 1)) ] && [ "$bh" = "$h" ] || fail "bold box ${bw}x$bh for ${w}x$h"
"$TESSTOOL" glyph "　" > space.txt
expect_line space.txt "box 0 0 origin 0 0 ascent 20"
pass "bold is one column wider; a space has no box"

if ! command -v convert >/dev/null 2>&1; then
  echo "skip: ImageMagick's convert is missing"
  exit 0
fi
# Height 24 is 22.31 pixels per em of IPAGothic: ImageMagick's picture of
# the character from the same file at that size, trimmed, is as high as the
# glyph's box (one row of anti-aliasing either way).
for ch in 愛 漢 あ 。 W g; do
  read -r _ _ gh _ < <("$TESSTOOL" glyph "$ch" | head -1)
  ih=$(convert -font "$font" -density 72 -pointsize 22.31 "label:$ch" -trim -format '%h' info:)
  [ $((gh - ih)) -le 1 ] && [ $((ih - gh)) -le 1 ] || fail "$ch: box height $gh, ImageMagick $ih"
done
pass "box heights agree with ImageMagick at 22.31 pixels per em"
