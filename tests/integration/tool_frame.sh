#!/usr/bin/env bash
# The tool's frame in the whole program (the runner, --headless --tool):
# Ossary and its groups, the trace of its windows, the save equal to
# `tesstool db resave`, the saved files and the layout read back at the next
# debug start, and a folder that refuses writes.
source "$(dirname "$0")/lib.bash"

run_tool() {  # run_tool FILE [OPTIONS...]: output in out.txt, err.txt; the exit code in rc
  local file=$1
  shift
  rc=0
  timeout 60 "$TESSALINE" --headless --tool "$file" "$@" > out.txt 2> err.txt || rc=$?
  [ "$rc" = 0 ] || { cat err.txt; fail "$file exited $rc"; }
}
tab=$'\t'

# F9's Tool_Open: the main window; 技 opens the move-set list and settings.
cat > open.txt <<'TOOL'
open
windows
check 257 1041 1
windows
get 257 1042
get 268 2555
TOOL
run_tool open.txt --trace t1.txt
expect_line out.txt "win${tab}0${tab}257${tab}0${tab}0${tab}Ossary"
expect_line out.txt "win${tab}8${tab}273${tab}0${tab}0${tab}技集合体の一覧"
expect_line out.txt "win${tab}9${tab}268${tab}0${tab}0${tab}技集合体設定"
expect_line out.txt "ctl${tab}1042${tab}check${tab}(未定)${tab}0${tab}0${tab}1"
expect_line out.txt "ctl${tab}2555${tab}edit${tab}自機弾${tab}0${tab}1${tab}1"
cut -d' ' -f2- t1.txt > t1-text.txt
in_order t1-text.txt "tool open 0 257 0 0 Ossary" "tool open 8 273 0 0 技集合体の一覧" \
  "tool close 0 257 0 0" "debug  ( 終了 ) "
pass "Ossary opens, 技 opens its pair, the trace names them"

# An unedited save writes what tesstool db resave writes.
mkdir resave
cp Dat.pac Bmp.pac Se.pac resave/
(cd resave && "$TESSTOOL" db resave > /dev/null) || fail "tesstool db resave failed"
rm -rf Dat Script
printf 'open\nclick 257 2553\n' > save.txt
run_tool save.txt
for f in $(cd resave && find Dat Script -type f | sort); do
  cmp "resave/$f" "$f" || fail "$f differs from the resave's"
done
expect_no_match out.txt "box"
pass "an unedited save equals the resave"

# Edits saved are read at the next debug start: a name in the project file,
# a kind in a move-set file, and the open groups and places in Dbg.dat.
cat > edit.txt <<'TOOL'
open
check 257 1041 1
row 273 2724 0
type 268 2555 新しい名前
answer yes
check 268 2659 1
click 257 2553
TOOL
run_tool edit.txt
expect_line out.txt "box${tab}ちょ、ちょっと待って${tab}現在のデータは失われますがよろしいですか？${tab}yes"
cat > reread.txt <<'TOOL'
open
windows
get 268 2555
get 268 2659
TOOL
run_tool reread.txt
expect_line out.txt "win${tab}8${tab}273${tab}0${tab}0${tab}技集合体の一覧"
expect_line out.txt "ctl${tab}2555${tab}edit${tab}新しい名前${tab}0${tab}1${tab}1"
expect_line out.txt "ctl${tab}2659${tab}radio${tab}なし${tab}1${tab}1${tab}1"
pass "the saved files are read back at the next start"

# A place off the screen opens clamped onto it; the program's end closes the
# windows first, so the layout file keeps where they were.
python3 - <<'PY'
import struct
pos = [0] * 56
pos[0:2] = [5000, 5000]        # the main window, off a 1024 x 768 screen
pos[16:18] = [-20, 100]        # the move-set list, enough of it on the screen
flags = [0] * 28
flags[8] = 3                   # any non-zero flag counts as 1
open('Dat/Dbg.dat', 'wb').write(struct.pack('<56i28B', *pos, *flags))
PY
printf 'open\nwindows\n' > place.txt
run_tool place.txt --screen-size 1024x768
grep -q "^win${tab}0${tab}257${tab}[0-9]*${tab}[0-9]*${tab}Ossary$" out.txt || { cat out.txt; fail "not clamped"; }
expect_line out.txt "win${tab}8${tab}273${tab}-20${tab}100${tab}技集合体の一覧"
read -r x y < <(grep "^win${tab}0${tab}" out.txt | cut -f4,5)
[ "$x" -lt 1024 ] && [ "$y" -lt 768 ] || fail "the main window at $x $y"
python3 - "$x" "$y" <<'PY' || fail "the layout file does not hold the places the windows had"
import struct, sys
v = struct.unpack('<56i28B', open('Dat/Dbg.dat', 'rb').read())
assert v[0:2] == (int(sys.argv[1]), int(sys.argv[2])), v[0:2]
assert v[16:18] == (-20, 100), v[16:18]
assert v[56 + 8] == 1, v[56 + 8]  # reopened: the toggle stores 1
PY
pass "places clamped onto the screen, captured at the end"

# A folder that refuses writes keeps the old files, and the box names them.
# As root a plain mode does not stop the writer: the folder is also made
# immutable where the file system allows it.
refuse() { chmod 555 Dat; chattr +i Dat 2> /dev/null || true; }
allow() { chattr -i Dat 2> /dev/null || true; chmod 755 Dat; }
trap 'allow; cleanup_scratch' EXIT
refuse
if touch Dat/.probe 2> /dev/null; then
  rm -f Dat/.probe
  allow
  skip "the folder cannot be made to refuse writes here"
fi
sums=$(md5sum Dat/*)
printf 'open\ncheck 257 1041 1\nrow 273 2724 4\ntype 268 2555 x\nclick 257 2553\n' > refused.txt
run_tool refused.txt
allow
[ "$(md5sum Dat/*)" = "$sums" ] || fail "the old files changed"
grep -q "^box${tab}伝達事項${tab}.*Dat\\\\Morvane.osy.*Dat\\\\Hero.wa2.*${tab}ok$" out.txt ||
  { cat out.txt; fail "no box naming the files"; }
[ "$(grep -c '^box' out.txt)" = 1 ] || fail "more than one box"
pass "a folder refusing writes keeps the old files and says so"
