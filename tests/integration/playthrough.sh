#!/usr/bin/env bash
# The whole sample demo played as a person plays it, from a fresh settings
# folder, with one recorded input file (keys and the mouse): the title, the
# first chapter with its staged battle fought and won by beating the enemies
# and its line that waits, the chapter's movie, staff roll and ending; the
# second chapter, saved at its waiting line (the pointer on the save bar's
# first slot) and its choice taken with the keys, to its end; the first
# chapter again, its battle won again, and at its waiting line a load of
# that save (a right click on the slot), the second chapter played on with
# the mouse: its choice's third plate, the arena, and there with the keys the
# trial in four rounds, quit with Escape in its fight, and survival from round
# 1 of the stage select with the first character of the character select,
# given up in its pause menu, the Hell from its select and menu (a stage of
# kind 0 started, left with Escape twice, the menu resumed on it and left),
# practice, ended in its settings, the shop, left through its question, and
# the blocking training on stage 64 from its select, cleared by five perfect
# guards (C just before each shot) and left, then back to the choice, which
# takes the inn, and on to its end; the gallery opened and closed, then its
# scene page and scene 0 replayed to its last line and ended with a click;
# the config menu from the title, the direction item set to the cursor keys;
# and with the cursor keys the title's exit, after which the program ends
# with status 0.
#
# A first run gives the trace; a second one, the same in every frame, dumps
# the pictures at the moments the trace names, and every 50th frame, none of
# which may be all black outside a screen transition or the movie.
#
# The runs seed the random generator with 1, so that the battles go the same
# way in a window: when the sample changes, play the route again in the
# sample's folder (build/sample) from a fresh settings folder and record it,
#   tessaline --seed 1 --record-input tests/integration/playthrough.input
# (the checks below name what the route must hold). A visit added to the
# route after its last fight can instead be spliced into the recording
# (splice_input.py), which keeps the fights as they were recorded.
source "$(dirname "$0")/lib.bash"

INPUT=$TESS_SOURCE_DIR/tests/integration/playthrough.input
LIMIT=20000
run() { timeout 600 "$TESSALINE" --headless --seed 1 --frames $LIMIT --input "$INPUT" "$@" 2>/dev/null; }

run --trace t.txt || fail "the run exited $?"
cut -d' ' -f2- t.txt > lines.txt
last=$(tail -n 1 t.txt | cut -d' ' -f1)
[ "$last" -lt $LIMIT ] || fail "the program did not end by itself (last frame $last)"
expect_line lines.txt "menu title decide 2"

# The steps, in this order.
in_order lines.txt "menu title decide 0" "battle fight 1" "battle end win event 1" \
  "msg 0 -1 |この町の古い本には" "movie end" "screen open Title" \
  "menu title decide 0" "msg 0 -1 |この町には、古い言い伝えがある。" "save 0 ok" "choice take" \
  "screen open Title" "menu title decide 0" "battle end win event 1" "load 0 ok" \
  "msg 0 -1 |この町の古い本には" "choice take 2" "msg 1 -1 ソラ|町はずれの闘技場だ。" \
  "choice take 0" "choice take 3" "cmd 119 4 8 13" "mode 11 state 2" "mode 11 state 7" \
  "choice take 1" "stagesel result 0" "chrsel pick 0 slot 0 id 4" "cmd 115 0 0 -1 -1" \
  "round 0 map 0" "mode 8 state 9" "mode 8 state 8" "record save Survival.dat ok" \
  "choice take 4" "cmd 130" "cmd 126 0" "cmd 128 0 0 4" "mode 17 state 3" \
  "record save Hell.dat ok" "cmd 126 1" "choice take 5" "cmd 111 4 8" "mode 5 state 3" \
  "record save Practice.dat ok" "choice take 2" "cmd 114" "mode 7 state 3" "mode 7 state 6" \
  "choice take 3" "cmd 116" "cmd 118 64 0" "blocking stage 64 attempt 1 blocks 5 of 3 cleared 1" \
  "mode 9 state 6" "record save Survival.dat ok" "choice take 6" "choice take 1" "screen open Title" \
  "menu title extra" "screen close ExtraMode" "menu title extra" "replay start 0" "replay end" \
  "screen open Title" "menu title decide 1" "config 34 0" "screen close ConfigMenu" \
  "menu title decide 2"
[ "$(grep -c '^battle end win event 1 ' lines.txt)" = 2 ] || fail "not both battles won by fighting"
expect_no_match lines.txt "battle end lose"
expect_no_match lines.txt "notice red"
[ "$("$TESSTOOL" config get Save/Config.dat directionKeys)" = "directionKeys 0" ] ||
  fail "the config change is not kept"

# The moments to look at.
fight=$(($(trace_frame t.txt 'battle fight 1') + 60))
saved=$(($(trace_frame t.txt 'save 0 ok') - 1))
loaded=$(($(trace_frame t.txt 'sys 0x200 0x1') + 120))
back=$(($(trace_frame t.txt 'screen close ExtraMode') + 60))
replay=$(($(trace_frame t.txt 'replay start 0') + 150))
rounds=$(($(trace_frame t.txt 'mode 11 state 2') + 60))
survival=$(($(trace_frame t.txt 'mode 8 state 2') + 60))
# (the Hell stage's enemies come 100 frames into it)
hell=$(($(trace_frame t.txt 'mode 17 state 1') + 160))
shop=$(($(trace_frame t.txt 'mode 7 state 2') + 60))
dumps=(--dump-frame 58:title.bmp --dump-frame $fight:fight.bmp --dump-frame $saved:saved.bmp
  --dump-frame $loaded:loaded.bmp --dump-frame $back:back.bmp --dump-frame $replay:replay.bmp
  --dump-frame $rounds:rounds.bmp --dump-frame $survival:survival.bmp
  --dump-frame $hell:hell.bmp --dump-frame $shop:shop.bmp)
for f in $(seq 50 50 "$last"); do dumps+=(--dump-frame "$f:every$f.bmp"); done
rm -rf Save
run --trace t2.txt "${dumps[@]}" || fail "the second run exited $?"
cmp -s <(grep -v ' debug ' t.txt) <(grep -v ' debug ' t2.txt) || fail "the two runs differ"

# The battle's map chips, the player and the enemy.
expect_battle_frame fight.bmp
# The arena's trial in rounds: its map, the team and an enemy (the camera
# shows the ground 15 pixels higher than the staged battle's).
expect_battle_frame rounds.bmp -15
expect_battle_frame survival.bmp -15
expect_battle_frame hell.bmp -15
# The shop's rows with their price and round panels.
[ "$(frame_row_count shop.bmp 100 "41 121 148")" -gt 40 ] || fail "the shop shows no price panel"
[ "$(frame_row_count shop.bmp 100 "148 121 41")" -gt 40 ] || fail "the shop shows no round panel"
# The loaded scene is the saved one: the room and the line, left of the save
# bar and below the slot's hint window, above the notice line.
[ "$(compare -metric AE -extract 600x340+0+110 saved.bmp loaded.bmp null: 2>&1)" = 0 ] ||
  fail "the loaded scene differs from the saved one"
[ "$(compare -metric AE -extract 290x110+0+0 saved.bmp loaded.bmp null: 2>&1)" = 0 ] ||
  fail "the loaded scene's top differs from the saved one"
# The title again after the gallery; the replayed scene over the title's
# black (the room, not the title).
same_title back.bmp title.bmp
[ "$(frame_pixel replay.bmp 440 200)" != "0 0 0" ] || fail "the replayed scene is black"
[ "$(frame_pixel replay.bmp 440 200)" != "$(frame_pixel title.bmp 440 200)" ] ||
  fail "the title shows during the replay"

# No frame all black but in a screen transition, the movie or survival's
# darkening after its last fight.
head -c 54 title.bmp > black.bmp
head -c $((640 * 480 * 3)) /dev/zero >> black.bmp
awk '$2 == "transition" && $3 == "start" || $2 == "movie" && $3 == "open" { s = $1 }
     $2 == "transition" && $3 == "end" || $2 == "movie" && $3 == "end" { print s, $1 }
     $0 ~ / mode 8 state 8$/ { s = $1 } $0 ~ / mode 8 state 10$/ { print s, $1 }' t.txt > fades.txt
for f in $(seq 50 50 "$last"); do
  cmp -s "every$f.bmp" black.bmp || continue
  awk -v f="$f" '$1 <= f && f <= $2 { found = 1 } END { exit !found }' fades.txt ||
    fail "frame $f is all black outside a fade"
done
pass "the sample played through: both chapters, two battles won, a save and its load, the arena, the gallery, a replay, a setting, the exit"
