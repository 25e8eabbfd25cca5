#!/usr/bin/env bash
# BMP pictures made by ImageMagick, read back through `tesstool bmp` in
# 8-bit (palette), 16-bit (5-5-5 bit fields) and 24-bit, in both layouts;
# a refused run-length file; and blends drawn by `tesstool blit`.
source "$(dirname "$0")/lib.bash"
command -v convert >/dev/null 2>&1 || { echo "skip: ImageMagick's convert is missing"; exit 77; }

# picture NAME: a plain PPM of three pixels a row, from the lines given.
ppm() { printf 'P3\n%s\n255\n' "$1"; shift; printf '%s\n' "$@"; }

# pixel FILE ROW COLUMN: one converted word of `tesstool bmp` output.
pixel() { sed -n "$(($2 + 1))p" "$1" | cut -d' ' -f$(($3 + 1)); }
expect_pixel() {
  local got
  got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || { cat "$1"; fail "$1 row $2 column $3 is $got, want $4"; }
}

# 24-bit: red, green, blue over black, grey 132, white. Channels lose their
# low bits; black stays 0 (transparent).
ppm "3 2" "255 0 0  0 255 0  0 0 255" "0 0 0  132 132 132  255 255 255" \
  | convert ppm:- -type TrueColor BMP3:p24.bmp
"$TESSTOOL" bmp p24.bmp > p24.txt || fail "bmp p24.bmp exited $?"
expect_line p24.txt "f800 07e0 001f"
expect_line p24.txt "0000 8430 ffff"
"$TESSTOOL" bmp p24.bmp --layout 555 > p24_555.txt || fail "bmp --layout 555 exited $?"
expect_line p24_555.txt "7c00 03e0 001f"
expect_line p24_555.txt "0000 4210 7fff"
pass "24-bit"

# 16-bit 5-5-5 with bit fields (ImageMagick writes the masks in a long
# header): the words move up a bit for 5-6-5 and stay as they are in 5-5-5.
ppm "3 2" "255 0 0  0 255 0  0 0 255" "0 0 0  132 132 132  255 255 255" \
  | convert ppm:- -define bmp:subtype=RGB555 p16.bmp
"$TESSTOOL" bmp p16.bmp > p16.txt || fail "bmp p16.bmp exited $?"
expect_line p16.txt "f800 07c0 001f"
expect_line p16.txt "0000 8410 ffdf"
"$TESSTOOL" bmp p16.bmp --layout 555 > p16_555.txt || fail "bmp p16 --layout 555 exited $?"
expect_line p16_555.txt "7c00 03e0 001f"
expect_line p16_555.txt "0000 4210 7fff"
pass "16-bit 5-5-5"

# 8-bit: twenty greys (more than a 4-bit palette holds), uncompressed. Black
# is a palette colour like any other and stays visible as 1.
greys=""
for i in $(seq 0 18); do greys+="$((i * 13)) $((i * 13)) $((i * 13))  "; done
greys+="255 255 255"
ppm "20 1" "$greys" | convert ppm:- -type Palette -compress None BMP3:p8.bmp
"$TESSTOOL" bmp p8.bmp > p8.txt || fail "bmp p8.bmp exited $?"
expect_pixel p8.txt 0 0 0001
expect_pixel p8.txt 0 10 8410
expect_pixel p8.txt 0 19 ffff
"$TESSTOOL" bmp p8.bmp --layout 555 > p8_555.txt || fail "bmp p8 --layout 555 exited $?"
expect_pixel p8_555.txt 0 0 0001
expect_pixel p8_555.txt 0 10 4210
expect_pixel p8_555.txt 0 19 7fff
[ "$(wc -w < p8.txt)" = 20 ] || fail "p8.bmp does not give 20 pixels"
pass "8-bit"

# ImageMagick's default 8-bit BMP is run-length packed: refused with a
# debug line, no pixels.
ppm "20 1" "$greys" | convert ppm:- -type Palette BMP3:rle.bmp
"$TESSTOOL" bmp rle.bmp > rle.txt 2> rle.err && fail "a run-length BMP was read"
grep -qF "BMP refused" rle.err || { cat rle.err; fail "no debug line for the refused file"; }
[ ! -s rle.txt ] || fail "pixels printed for a refused file"
pass "run-length refused"

# Blits onto a grey 132 (16, 33, 16) picture of 4 x 2 of a white and a
# black (transparent) pixel.
ppm "2 1" "255 255 255  0 0 0" | convert ppm:- -type TrueColor BMP3:src.bmp
ppm "4 2" "132 132 132  132 132 132  132 132 132  132 132 132" \
  "132 132 132  132 132 132  132 132 132  132 132 132" | convert ppm:- -type TrueColor BMP3:dst.bmp
# Alpha 16 at (1, 0): white over (16, 33, 16) gives (23, 48, 23).
"$TESSTOOL" blit src.bmp dst.bmp --mode 0x40 --level 16 --x 1 --y 0 --out alpha.bmp \
  || fail "blit alpha exited $?"
[ "$(head -c 2 alpha.bmp)" = BM ] || fail "alpha.bmp is not a BMP"
"$TESSTOOL" bmp alpha.bmp > alpha.txt || fail "bmp alpha.bmp exited $?"
expect_line alpha.txt "8430 be17 8430 8430"
expect_line alpha.txt "8430 8430 8430 8430"
# Additive, scaled to 4 x 2: columns 0, 0, 0, 1 of the source; the sum
# saturates at (30, 62, 30).
"$TESSTOOL" blit src.bmp dst.bmp --mode 0x8 --level 0 --scale 4 2 --out add.bmp \
  || fail "blit add exited $?"
"$TESSTOOL" bmp add.bmp > add.txt || fail "bmp add.bmp exited $?"
expect_line add.txt "f7de f7de f7de 8430"
[ "$(sed -n 2p add.txt)" = "f7de f7de f7de 8430" ] || fail "second row of add.bmp"
# ImageMagick reads the written picture as the same colours: (23, 48, 23)
# widened to 8 bits by repeating the top bits.
[ "$(convert alpha.bmp -format '%[pixel:p{1,0}]' info:)" = "$(convert -size 1x1 'xc:rgb(189,195,189)' -format '%[pixel:p{0,0}]' info:)" ] \
  || fail "ImageMagick reads alpha.bmp differently: $(convert alpha.bmp -format '%[pixel:p{1,0}]' info:)"
pass "blit"
