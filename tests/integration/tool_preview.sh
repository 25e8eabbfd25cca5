#!/usr/bin/env bash
# The sprite viewer and the sprite-file list through the tool runner on the
# sample: the move editor of a set whose move has blocks opens the viewer,
# and `preview` writes its 240 x 240 picture as a 24-bit BMP: the process
# editor that opens with it shows the first sprite step of the block, the
# sample's target, on the background with its grid lines; the main window's OBJ check opens the sprite-file list
# with the project's files and the extra row.
source "$(dirname "$0")/lib.bash"

cat > view.txt <<'TOOL'
open
check 257 1041 1
dbl 273 2724 17
windows
click 205 1045
preview view.bmp
TOOL
run_tool view.txt
[ "$rc" = 0 ] || { cat err.txt; fail "the viewer run exited $rc"; }
expect_line out.txt "$(printf 'win\t25\t235\t0\t0\tスプライト閲覧')"
[ -s view.bmp ] || fail "no picture written"
python3 - view.bmp <<'PY' || fail "the picture is not the target's sprite on the grid, 240 x 240, 24-bit"
import struct, sys
from collections import Counter
d = open(sys.argv[1], "rb").read()
assert d[:2] == b"BM"
assert struct.unpack("<iiHH", d[18:30]) == (240, 240, 1, 24)
off = struct.unpack("<I", d[10:14])[0]
px = d[off:off + 240 * 240 * 3]
assert len(px) == 240 * 240 * 3
colours = Counter(px[i:i + 3] for i in range(0, len(px), 3))
# The background (pixel value 1: the darkest blue), the grey grid and the
# sprite's own colours: the blue picture of "nothing to show" is not it.
assert colours[b"\x08\x00\x00"] > 240 * 240 // 2, colours.most_common(4)
assert sum(n for c, n in colours.items() if c[0] == c[2] and c[0] > 0x60) >= 240, colours.most_common(4)
assert sum(n for c, n in colours.items() if c[2] > 0xa0 and c[0] < 0x60) > 1000, colours.most_common(4)
PY
pass "the viewer opens with the move editor and its picture is written"

cat > objs.txt <<'TOOL'
open
check 257 1037 1
windows
dump 274 2554
TOOL
run_tool objs.txt
[ "$rc" = 0 ] || { cat err.txt; fail "the list run exited $rc"; }
expect_line out.txt "$(printf 'win\t1\t274\t0\t0\tＯＢＪの一覧')"
expect_line out.txt "$(printf 'cols\tNo:1:32\tファイル名:0:160\t仮ﾛｰﾄﾞ:2:48')"
grep -q "$(printf '\t■新規作成\t')" out.txt || grep -q "$(printf '\t■新規作成$')" out.txt ||
  fail "no extra row"
pass "the OBJ check opens the sprite-file list"

cat > bad.txt <<'TOOL'
open
preview nothing.bmp
TOOL
run_tool bad.txt
[ "$rc" = 3 ] || fail "a preview without the viewer exited $rc"
pass "a preview without the viewer is refused"
