#!/usr/bin/env bash
# The sample as it can be saved: each chapter has a line that waits for the
# player with the save bar on, where keypad 6 and Z save into slot 1 (chapter
# 1, after its staged battle) or the pointer on the save bar's second slot
# and a click save into slot 2 (chapter 2, at the end of its "@p" line). Each
# file names its chapter's label, so that it resumes there; the automatic
# ring (slot 100) is written as each chapter begins.
source "$(dirname "$0")/lib.bash"

{
  printf '60 key down Z\n62 key up Z\n840 key down NUMPAD6\n880 key up NUMPAD6\n'
  for f in $(seq 884 8 1240); do printf '%d key down Z\n%d key up Z\n' "$f" $((f + 2)); done
  # The line after the battle: the save bar by the keys, slot 1, away again.
  printf '1600 key down NUMPAD6\n1602 key up NUMPAD6\n1620 key down Z\n1622 key up Z\n'
  printf '1640 key down NUMPAD4\n1642 key up NUMPAD4\n1700 key down Z\n1702 key up Z\n'
  # Chapter 2 from the title: its first line (shown whole, then on), the
  # "@p" line to its end, then the pointer on slot 2 and a click.
  printf '4000 key down Z\n4002 key up Z\n4640 key down Z\n4642 key up Z\n'
  printf '4700 key down Z\n4702 key up Z\n4800 key down Z\n4802 key up Z\n'
  printf '4900 mouse 600 200\n4902 mouse 632 84\n4930 mouse down left\n4932 mouse up left\n'
} > in.txt
timeout 240 "$TESSALINE" --headless --frames 5000 --input in.txt --trace t.txt 2>/dev/null ||
  fail "the run exited $?"
cut -d' ' -f2- t.txt > lines.txt
in_order lines.txt "save 99 ok" "battle end win" "msg 0 -1 |この町の古い本には" "save 0 ok" \
  "screen open Title" "save 99 ok" "msg 0 -1 |この町には、古い言い伝えがある。" "save 1 ok"
expect_no_match lines.txt "notice red"
for slot in 1:4 2:5; do
  IFS=: read -r n label <<<"$slot"
  "$TESSTOOL" save info "Save/Save00$n.dat" > info$n.txt || fail "slot $n does not read"
  expect_line info$n.txt "script=System.bin"
  expect_line info$n.txt "label=$label"
  expect_line info$n.txt "wait=0x4"
done
[ -e Save/Save100.dat ] || fail "no automatic save"
pass "each chapter of the sample saves at its waiting line, and each save names its chapter"
