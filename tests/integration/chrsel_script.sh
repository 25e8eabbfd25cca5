#!/usr/bin/env bash
# The character select through a compiled script: command 107 opens it over
# the adventure (the script waits), the keys pick two characters, and once
# it has closed the script goes on and reads the picks with commands 108
# and 109, storing them in game variables by command 74, whose trace lines
# show them; before any pick every result is -1, and a kind outside 0 to 3
# leaves at once with no pick.
source "$(dirname "$0")/lib.bash"

# store VAR COMMAND INDEX: game variable VAR = the value of COMMAND (INDEX).
store() { printf 'push %s\npush %s\ncmd %s 1\ncmd 74 2\nclear\n' "$1" "$3" "$2"; }
{
  echo "label 0"
  store 180 108 0                 # nothing picked yet
  printf 'push 9\npush 2\npush 0\npush 0\npush 8\ncmd 107 5\nclear\n'   # a bad kind
  store 181 108 0
  printf 'push 1\npush 2\npush 0\npush 0\npush 8\ncmd 107 5\nclear\n'   # kind 1, two picks
  store 182 108 0
  store 183 108 1
  store 184 108 2
  store 185 109 0
  store 186 109 1
  printf 'cmd 2\n'
} > script.txt
pack_script script.txt

# Right twice and A: slot 2 (id 6); the second pick starts there: right
# twice and A: slot 4 (id 8).
cat > in.txt <<'EOT'
40 key down NUMPAD6
41 key up NUMPAD6
44 key down NUMPAD6
45 key up NUMPAD6
48 key down Z
49 key up Z
52 key down NUMPAD6
53 key up NUMPAD6
56 key down NUMPAD6
57 key up NUMPAD6
60 key down Z
61 key up Z
EOT
timeout 30 "$TESSALINE" --headless --frames 300 --input in.txt --trace t.txt \
  --dump-frame 50:f50.bmp 2>/dev/null || fail "run exited $?"
grep -q ' cmd 2$' t.txt || { cat t.txt | tail -20; fail "the script did not end"; }
expect_line t.txt "1 cmd 74 180 -1"
cut -d' ' -f2- t.txt > steps.txt
in_order steps.txt "cmd 107 9 2 0 0 8" "mode 4 state 7" "cmd 74 181 -1" \
  "cmd 107 1 2 0 0 8" "mode 4 state 2" "chrsel pick 0 slot 2 id 6" \
  "chrsel pick 1 slot 4 id 8" "mode 4 state 5" "cmd 74 182 2" "cmd 74 183 4" \
  "cmd 74 184 -1" "cmd 74 185 6" "cmd 74 186 8" "cmd 2"
pass "two picks read back by commands 108 and 109"

# Frame 50: the grid over the darkened capture: the second pick's open
# cell at slot 4 (x 256) is drawn, the closed one at slot 1 too.
[ "$(frame_pixel f50.bmp 290 20)" != "0 0 0" ] || fail "no cell at slot 4"
[ "$(frame_pixel f50.bmp 290 20)" != "$(frame_pixel f50.bmp 96 20)" ] ||
  fail "an open and a closed cell look the same"
pass "the grid is drawn"
