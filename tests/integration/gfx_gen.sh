#!/usr/bin/env bash
# tesstool gen writes pictures, masks and animation sets from their text
# forms; ImageMagick reads the pictures back; tesstool ani show prints a set
# as the program reads it, from a file and from an archive entry, and refuses
# damaged ones.
source "$(dirname "$0")/lib.bash"

cat > pic.txt <<'TEXT'
# a 6 x 2 picture, 8 bits, run-length packed
size 6 2
depth 8
rle
fill 0 0 255
rect 1 0 2 2 255 0 0
pixel 5 1 0 255 0
TEXT
"$TESSTOOL" gen bmp pic.txt pic.bmp || fail "gen bmp exited $?"
if command -v convert >/dev/null 2>&1; then
  got=$(convert pic.bmp -depth 8 txt:- | grep -v '^#' | awk '{print $3}' | tr '\n' ' ')
  [ "$got" = "#0000FF #FF0000 #FF0000 #0000FF #0000FF #0000FF #0000FF #FF0000 #FF0000 #0000FF #0000FF #00FF00 " ] \
    || fail "ImageMagick reads pic.bmp as: $got"
  pass "gen bmp read back by ImageMagick"
fi

# A text line in the settings' default face is the one that names it.
printf 'size 64 24\ntext 2 2 20 255 255 255 "テキスト"\n' > text.txt
printf 'size 64 24\ntext 2 2 20 255 255 255 "ＭＳ ゴシック" "テキスト"\n' > face.txt
"$TESSTOOL" gen bmp text.txt text.bmp || fail "gen bmp of a text exited $?"
"$TESSTOOL" gen bmp face.txt face.bmp || fail "gen bmp of a text in a face exited $?"
cmp -s text.bmp face.bmp || fail "the default face is not \"ＭＳ ゴシック\""
[ "$(od -An -tu1 -j54 text.bmp | tr -s ' \n' '\n\n' | sort -u | wc -l)" -gt 20 ] \
  || fail "the text has no grey levels"
pass "gen bmp draws text in the default face"

printf 'size 4 1\ngradient horizontal 0 30\n' > mask.txt
"$TESSTOOL" gen fil mask.txt mask.fil || fail "gen fil exited $?"
[ "$(od -An -tu1 mask.fil | tr -s ' ')" = " 0 10 20 30" ] || fail "mask.fil is $(od -An -tu1 mask.fil)"
pass "gen fil"

cat > set.txt <<'TEXT'
sheet Sheet.bmp
cell 0 0 16 16 8 8
cell 16 0 16 16 0 0
anim 0/2 1/0 1/1
anim
anim 1/1 5/2
TEXT
"$TESSTOOL" gen ani set.txt set.ani || fail "gen ani exited $?"
"$TESSTOOL" ani show set.ani > show.txt || fail "ani show exited $?"
cat > want.txt <<'WANT'
cell 0 0 0 16 16 8 8
cell 1 16 0 16 16 0 0
anim 0 3 0 0 1
anim 1 0
anim 2 3 1 -1 -1
WANT
diff want.txt show.txt || fail "ani show printed something else"
"$TESSTOOL" pac build anis.pac --method 3 set.ani || fail "pac build exited $?"
"$TESSTOOL" ani show anis.pac:SET.ANI > show_pac.txt || fail "ani show from a PAC exited $?"
diff want.txt show_pac.txt || fail "ani show of the archive entry differs"
pass "gen ani and ani show"

# Refusals: a line on the standard error and exit 1.
head -c 60 set.ani > cut.ani
set +e
"$TESSTOOL" ani show cut.ani > /dev/null 2> err.txt; rc=$?
set -e
[ "$rc" = 1 ] || fail "ani show of a cut file exited $rc"
[ -s err.txt ] || fail "ani show of a cut file said nothing"
# gen_refused TEXT ERROR: gen bmp of TEXT exits 1 with ERROR on the standard
# error and writes no file.
gen_refused() {
  printf "$1" > bad.txt
  set +e
  "$TESSTOOL" gen bmp bad.txt bad.bmp 2> err.txt; rc=$?
  set -e
  [ "$rc" = 1 ] || fail "gen bmp of '$1' exited $rc"
  grep -qF "$2" err.txt || { cat err.txt; fail "no '$2' for '$1'"; }
  [ ! -e bad.bmp ] || fail "gen bmp wrote a file for '$1'"
}
gen_refused 'size 2 2\nfill 1 2\n' 'line 2: fill takes 3 arguments'
gen_refused 'size 2 2\n# a text\ntext 0 0 12 255 255 255 "A\n' 'line 3: the text is not closed'
pass "refusals"
