#!/usr/bin/env bash
# The sample's first chapter as the whole program plays it: A on the title
# starts the story, and with no other input but A at the line that waits for
# the player, the chapter title, the scene and its lines (with the staged
# battle after the first, won by holding out), the climax pictures, the
# movie, the staff roll and the ending follow one another, and the title is
# back within 4,400 frames. The
# chapter is then marked seen in the settings file, so that the next Start
# plays the second chapter.
source "$(dirname "$0")/lib.bash"

printf '60 key down Z\n62 key up Z\n1950 key down Z\n1952 key up Z\n' > start.txt
timeout 240 "$TESSALINE" --headless --frames 4400 --input start.txt --trace t.txt \
  --audio-out a.wav 2>/dev/null || fail "the run exited $?"

# The screens in their order (repeats folded; the bars and the effect lines,
# which live from the start to the end, left out).
grep -E '^[0-9]+ screen open ' t.txt | cut -d' ' -f4 |
  grep -vxE 'SaveBar|SystemBar|SpeedLines|FocusLines' | uniq > order.txt
movie=
[ -n "$("$TESSTOOL" pac list System.pac | grep -i '^Op\.mpg')" ] && movie=MovieScene
{
  printf '%s\n' Title ChapterTitle VisualClimax ClimaxPicture
  [ -n "$movie" ] && echo MovieScene
  printf '%s\n' StaffAniKeeper CinemaBars StaffEffect StaffRollPage StaffPictureA \
    StaffPictureC StaffPictureB StaffAniKeeper Ending1Scene Ending1Emitter Ending2Scene \
    Ending3Scene Title
} > want.txt
diff want.txt order.txt || fail "the first chapter's screens are not in order"
[ "$(grep -c ' screen open ClimaxPicture$' t.txt)" -eq 5 ] || fail "not five climax pictures"
if [ -n "$movie" ]; then
  expect_line <(cut -d' ' -f2- t.txt) "movie end complete"
fi

# Both lines went on by themselves, the voiced one when its voice ended; the
# battle's two lines (during the staging and after the victory) between them.
[ "$(grep -c ' msg ' t.txt)" -eq 4 ] || fail "not four lines"
voice_end=$(grep -m1 ' sound stop voice v0001.ogg$' t.txt | cut -d' ' -f1)
second=$(grep -m1 ' msg 0 -1 |' t.txt | cut -d' ' -f1)
[ -n "$voice_end" ] && [ "$second" -gt "$voice_end" ] || fail "the voiced line did not wait for its voice"

# Back at the title in time, and the chapter is marked seen.
back=$(grep ' screen open Title$' t.txt | sed -n 2p | cut -d' ' -f1)
[ -n "$back" ] && [ "$back" -le 4400 ] || fail "not back at the title within 4,400 frames"
[ "$("$TESSTOOL" config get Save/Config.dat 'SystemVars[0]' | awk '{ print $2 }')" = 1 ] || fail "the chapter is not marked seen"
expect_no_match t.txt "not built yet: ChapterTitle"
pass "the first chapter plays and comes back to the title at frame $back"
