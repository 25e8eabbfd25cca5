# The sample scenario's first script. The adventure opens it at label 0;
# label 1 is the title that the scenario comes back to; label 2, at the end,
# plays a scene replay of the gallery from the scene's own script (label 3
# of that script ends it); labels 4 and 5 are the two chapters.
#
# On the title, Start plays the story. Its first chapter: a chapter title,
# a scene with music, a named line with its voice (it goes on by itself, or
# at a click), a staged battle on the battle's map (won by beating every
# enemy or by holding out, lost by the player's defeat), a line shaped by the
# line-breaking rules that waits for the player (the save bar saves there),
# climax pictures that pin themselves into the background, a short movie
# that a click ends, a staff roll and an ending; then the title again. Once
# the first chapter has been seen (system variable 0), Start plays the second
# chapter: a line that waits in the middle and at its end (the save bar
# saves there too), a choice with two branches (and a third, the arena of
# the battle modes, that comes back to the choice) and the pictures one after
# another through the screen transitions, waiting for each; then the title
# again, and the next Start plays the first chapter.
#
# Times are in hundredths of a second. Arguments are pushed in order; every
# command leaves its result on the value stack, which "clear" empties. The
# last argument of a transition is its no-wait flag (0: the script waits).
# Script pictures (command 22): slot, kind, then the fifteen words 8 to 22.
label 0
cmd 8                           # the mouse cursor
clear
cmd 0                           # the title: Start goes on below
clear
jmp story
label 1
cmd 0                           # the title again
clear
:story
push 0
cmd 77 1                        # system variable 0: chapter 1 seen
push 1
eq
jnz chapter2
push 4
cmd 81 1                        # chapter 1
clear
:chapter2
push 5
cmd 81 1                        # chapter 2
clear

# Chapter 1. Each chapter has a label of its own, so that a save made in it
# resumes there whatever system variable 0 holds by the time it is loaded.
label 4
push 0
push 1
cmd 16 2                        # the chapter is 1
clear
push 1
push 0
cmd 16 2                        # the chapter title of chapter record 0
clear
push 0
push 100
push 0
cmd 88 3                        # music: track 0 at volume 100, with its title
clear
# The room, revealed from black.
push 0
push 0
push 0
push 0
push 0
cmd 25 5                        # background: visual 0 (Room), no effect
clear
push 100
push 0
cmd 28 2                        # fade from black, 1 s
clear
cmd 10                          # the system menus on: the save bar and the system bar
clear
push 0
cmd 68 1                        # open the message window
clear
push 1
push -1
push "ソラ"
push "@vv0001やっと着いた。ここが、テッサリンの町……。@a"
cmd 70 4                        # a named line with its voice; it goes on when the voice ends
clear
push 0
cmd 78 1                        # scene 0 seen: the gallery can replay it
clear

# The staged battle: map 0, the player's actor (set 4) at id 0 and an enemy
# (set 5) at id 1 that walks in while the player speaks; then the fight
# with the gauges, with a second enemy from the spawner's wave. Holding
# out for 300 battle frames (event 0) or beating every enemy (event 1) is
# a victory and the story goes on; the player's defeat (event 2) is the
# game over, whose retry starts the fight again from its retry file.
# The battle is drawn only where no background picture is: the room goes
# in a fade to black, and the battle's scene comes in from black.
push 50
push 0
cmd 29 2                        # fade to black
clear
cmd 26                          # no background: the battle's scene shows
clear
cmd 94                          # prepare the battle (staging)
clear
push 0
push 1000
push 0
cmd 141 3                       # map 0 at 100 %, scroll area 0
clear
push 0
push 4
push 0
push 0
push 240
push 0
push 1
push 1
push 256
push 0
push 0
push 0
push -1
cmd 159 13                      # the player: id 0, set 4, side 0, at x 240, facing right
clear
push 1
push 5
push 2
push 1
push 600
push 0
push 0
push 1
push 256
push 0
push 0
push 0
push 200
cmd 159 13                      # the enemy: id 1, set 5, side 2, computer, at x 600, facing left, life 200
clear
push 0
cmd 149 1                       # the camera follows the player
clear
push -999
push -999
cmd 143 2                       # and jumps onto it: the first jump draws the map's chips
clear
push 50
push 0
cmd 28 2                        # the battle's scene from black
clear
push 1
push 480
push 2
cmd 169 3                       # the enemy's pattern: walk to x 480 at 2 pixels a step
clear
push 1
push 10
cmd 167 2                       # then wait 10 steps
clear
cmd 176                         # the patterns start
clear
push 1
push -1
push "ソラ"
push "……誰か来る！@a"
cmd 70 4                        # a line while the battle is staged
clear
cmd 69                          # the message window goes for the fight
clear
cmd 188                         # the battle's end conditions
clear
push 0
push 0
push 600
push 0
cmd 189 4                       # event 0: 600 battle frames held
clear
push 1
push 6
push 1
push 0
cmd 189 4                       # event 1: no enemy left
clear
push 2
push 3
push -333
push 0
cmd 189 4                       # event 2: the player's actor beaten
clear
cmd 186
clear
push 20
push 2
push 2
push 5
push 1
push 200
push 1
push 256
push 0
cmd 187 9                       # a wave: one more enemy of set 5 after 20 steps, life 200
clear
cmd 103                         # the battle clock from 0
clear
push 1
cmd 96 1                        # the fight, with the gauges; the script waits for its end
clear
cmd 190                         # the event that ended it
push 2
eq
jnz lost
cmd 97                          # back to staging: the menus' normal play again
clear
push 0
cmd 68 1                        # the message window again
clear
push 1
push -1
push "ソラ"
push "……なんとか、しのいだ。@a"
cmd 70 4                        # the victory line, over the battle's scene
clear
push 50
push 0
cmd 29 2                        # fade to black
clear
cmd 95                          # the battle released
clear
jmp won
:lost
cmd 3                           # the game over: retry, load or title
clear
push 1
cmd 81 1
clear
:won
push 0
push 0
push 0
push 0
push 0
cmd 25 5                        # the room again
clear
push 50
push 0
cmd 28 2                        # from black
clear
push 0
push -1
push ""
push "この町の古い本には、星の降る夜のことがこう書かれているのだ「塔の鐘は、ひとりでに鳴りだす」と。"
cmd 70 4                        # waits for the player (the save bar saves here); "「" may not end a line, "、" may not start one
clear
cmd 69                          # close the message window
clear

# The climax: the collage's ground, and the pictures cut in and pin
# themselves at half size into it; picture 5 stays at full size.
push 50
push 0
cmd 29 2                        # fade to black
clear
push 6
push 0
push 0
push 0
push 0
cmd 25 5                        # background: visual 6, the collage's ground
clear
push 50
push 0
cmd 28 2                        # fade from black
clear
push 0
push 14
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # keeps the climax pictures loaded; marks their visuals seen
clear
push 1
push 13
push 5
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # climax picture 5: the slow one
clear
push 180
push 1
cmd 6 2
clear
push 1
push 0
push 0
cmd 24 3                        # pinned at full size where it stands
clear
push 2
push 13
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # climax picture 0 cuts in
clear
push 50
push 1
cmd 6 2
clear
push 2
push 160
push 120
cmd 24 3                        # and shrinks into the background at (160, 120)
clear
push 30
push 1
cmd 6 2
clear
push 3
push 13
push 1
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # climax picture 1 cuts in
clear
push 50
push 1
cmd 6 2
clear
push 3
push 480
push 120
cmd 24 3                        # and shrinks into the background at (480, 120)
clear
push 30
push 1
cmd 6 2
clear
push 4
push 13
push 2
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # climax picture 2 cuts in
clear
push 50
push 1
cmd 6 2
clear
push 4
push 160
push 360
cmd 24 3                        # and shrinks into the background at (160, 360)
clear
push 30
push 1
cmd 6 2
clear
push 5
push 13
push 3
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # climax picture 3 cuts in
clear
push 50
push 1
cmd 6 2
clear
push 5
push 480
push 360
cmd 24 3                        # and shrinks into the background at (480, 360)
clear
push 30
push 1
cmd 6 2
clear
push -1
cmd 23 1                        # close every picture: the collage stays
clear
push 100
push 1
cmd 6 2
clear

# The movie; a click ends it.
push 50
push 0
cmd 29 2                        # fade to black
clear
push "Op.mpg"
push 100
push 0
cmd 5 3                         # the movie at volume 100 from its start
clear

# The staff roll over the darkened strip of a scene.
cmd 26                          # no background
clear
push 50
push 0
cmd 28 2                        # from black
clear
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # keeps Staff.ani loaded
clear
push 1
push 6
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # the cinema bars
clear
push 2
push 7
push 5
push 0
push 440
push 160
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # visual 5 in a vertical strip at x 440, 160 wide, panning
clear
push 3
push 1
push 0
push 160
push 0
push 0
push 1
push 2
push -1
push -1
push -1
push -1
push -1
push -1
push -1
push -1
push -1
cmd 22 17                       # a page on the left: heading 0, names 0 to 2
clear
push 300
push 1
cmd 6 2
clear
push 3
cmd 23 1
clear
push 50
push 1
cmd 6 2
clear
push 3
push 1
push 0
push 240
push 1
push 3
push 4
push 5
push 6
push -1
push -1
push -1
push -1
push -1
push -1
push -1
push -1
cmd 22 17                       # heading 1, names 3 to 6
clear
push 300
push 1
cmd 6 2
clear
push 3
cmd 23 1
clear
push 50
push 1
cmd 6 2
clear
push 2
cmd 23 1                        # the strip closes
clear
push 4
push 3
push 320
push 240
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # a picture out of black
clear
push 200
push 1
cmd 6 2
clear
push 4
cmd 23 1
clear
push 60
push 1
cmd 6 2
clear
push 5
push 5
push 320
push 240
push 4
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # the band's title turning in
clear
push 250
push 1
cmd 6 2
clear
push 5
cmd 23 1
clear
push 6
push 4
push 3
push 0
push 480
push 1
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # the scrolling column; the music fades out
clear
push 400
push 1
cmd 6 2
clear
push -1
cmd 23 1                        # close every picture
clear

# The ending: rising lights, sparks, a picture, the turning cards.
push 0
push 0
push 1
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # keeps Ending3.ani loaded
clear
push 1
push 8
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # the rising lights
clear
push 2
push 12
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # the sparks
clear
push 200
push 1
cmd 6 2
clear
push 3
push 10
push 160
push 240
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # a picture slides in on the left
clear
push 150
push 1
cmd 6 2
clear
push 4
push 10
push 480
push 240
push 1
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # and one on the right
clear
push 200
push 1
cmd 6 2
clear
push 3
cmd 23 1
clear
push 4
cmd 23 1
clear
push 2
cmd 23 1
clear
push 5
push 11
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
push 0
cmd 22 17                       # the four cards turning away
clear
push 300
push 1
cmd 6 2
clear
push -1
cmd 23 1                        # close every picture
clear
push 100
push 0
cmd 29 2                        # fade to black
clear
push 0
push 1
cmd 76 2                        # chapter 1 seen: the next Start plays chapter 2
clear
push 1
cmd 81 1                        # back to the title
clear

# Chapter 2.
label 5
push 0
push 2
cmd 16 2                        # the chapter is 2
clear
push 1
push 1
cmd 16 2                        # the chapter title of chapter record 1
clear
push 0
push 100
push 0
cmd 88 3                        # music: track 0 at volume 100, with its title
clear
# The room, revealed from black.
push 0
push 0
push 0
push 0
push 0
cmd 25 5                        # background: visual 0 (Room), no effect
clear
push 100
push 0
cmd 28 2                        # fade from black, 1 s
clear
cmd 10                          # the system menus on: the save bar and the system bar
clear
push 0
cmd 68 1                        # open the message window
clear
push 1                          # speaker 1
push -1                         # no face
push "ソラ"
push "@vv0001やっと着いた。ここが、テッサリンの町……。"
cmd 70 4                        # a named line with its voice
clear
push 0
push -1
push ""
push "この町には、古い言い伝えがある。@p星の降る夜、塔の鐘がひとりでに鳴るのだという。"
cmd 70 4                        # waits at "@p" and at its end
clear
push 0
push -1
push ""
push "この町の古い本には、星の降る夜のことがこう書かれているのだ「塔の鐘は、ひとりでに鳴りだす」と。"
cmd 70 4                        # "「" may not end a line, "、" may not start one
clear
# The choice comes back here from the arena.
:choose
push 0
push "塔へ行ってみる"
cmd 13 2                        # choice 0
clear
push 1
push "宿で休む"
cmd 13 2                        # choice 1
clear
push 2
push "闘技場に寄る"
cmd 13 2                        # choice 2: the battle modes
clear
cmd 14                          # the choice list; the result is game variable 35
clear
push 35
cmd 75 1
push 2
eq
jnz arena
push 35
cmd 75 1
push 0
eq
jnz tower
# The inn: a quiet room and the second track.
push 1
push 100
push 100
push 100
push 0
cmd 89 5                        # music: track 1 faded in over 1 s
clear
push 1
push -1
push "ソラ"
push "今夜はもう休もう。鐘の話は、また明日だ。"
cmd 70 4
clear
jmp after
:tower
# The tower: night falls and the third track plays.
push 100
push 0
cmd 29 2                        # fade to black
clear
push 3
push 0
push 0
push 0
push 0
cmd 25 5                        # the night
clear
push 2
push 100
push 100
push 0
push 0
cmd 89 5                        # music: track 2 faded in over 1 s
clear
push 100
push 0
cmd 28 2                        # fade from black
clear
push 1
push -1
push "ソラ"
push "塔の上に、星がひとつ……落ちてくる？"
cmd 70 4
clear
:after
cmd 69                          # close the message window
clear

# The street, through the round rule wipe.
push 1
push 0
push 0
push 0
push 0
cmd 25 5
clear
push 150
push 0
push 0
cmd 54 3                        # rule-image cross-fade with Filter01.fil, 1.5 s
clear
push 100
push 1
cmd 6 2
clear

# The sky pushes the street out to the left.
push 2
push 0
push 0
push 0
push 0
cmd 25 5
clear
push 100
push 4
push 0
cmd 47 3                        # push, direction 4 (left), 1 s
clear
push 100
push 1
cmd 6 2
clear

# The hall with its soft black frame, zooming out of the sky's centre.
push 4
push 10
push 0
push 0
push 0
cmd 25 5
clear
push 150
push 200
push 320
push 240
push 0
cmd 42 5                        # zoom cross-fade, 200 %, about the centre
clear
push 100
push 1
cmd 6 2
clear

# A box wipe out to black, the night, a box wipe in.
push 150
push 0
cmd 49 2
clear
push 3
push 0
push 0
push 0
push 0
cmd 25 5
clear
push 100
push 0
cmd 48 2
clear
push 30
push 2
push 150
push 1
cmd 58 4                        # wave of 30 pixels over 1.5 s, waiting
clear
push 0
push 2
push 100
push 1
cmd 58 4                        # and back to none over 1 s
clear
push 100
push 1
cmd 6 2
clear

# A mosaic to white, the room in sepia, a mosaic from white.
push 100
push 0
cmd 39 2
clear
push 0
push 3
push 0
push 0
push 0
cmd 25 5
clear
push 100
push 0
cmd 38 2
clear
push 100
push 1
cmd 6 2
clear

# The brightness ramps down and back up; the screen shakes.
push 100
push 40
push 0
cmd 40 3
clear
push 50
push 1
cmd 6 2
clear
push 100
push 100
push 0
cmd 40 3
clear
push 8
push 60
push 1
push 0
cmd 55 4                        # shake of 8 pixels for 0.6 s, waiting
clear

# The room slides down to black, the street comes up from below.
push 100
push 2
push 0
cmd 44 3
clear
push 1
push 0
push 0
push 0
push 0
cmd 25 5
clear
push 100
push 6
push 0
cmd 43 3
clear
push 100
push 1
cmd 6 2
clear

# The street wipes away to black from left to right, and it all begins again.
push 150
push 1
push 0
cmd 51 3                        # rule image Filter02.fil
clear
push 50
push 1
cmd 6 2
clear
push 0
push 0
cmd 76 2                        # the next Start plays chapter 1 again
clear
push 1
cmd 81 1                        # back to the title
clear

# The arena, reached from the second chapter's choice: the battle modes,
# chosen from a list in the message window; after each the list comes back,
# and "町へ戻る" returns to the chapter's choice. The fights are drawn only
# where no background picture is, so the street goes for each of them and
# comes back after it; the menus and the character select lie over it.
# Game variable 60 keeps a result between two commands.
:arena
push 1
push 0
push 0
push 0
push 0
cmd 25 5                        # the street
clear
push 1
push -1
push "ソラ"
push "町はずれの闘技場だ。腕を試していこうか。"
cmd 70 4
clear
:arenamenu
push 0
push "試練に挑む"
cmd 13 2
clear
push 1
push "生き残りに挑む"
cmd 13 2
clear
push 2
push "ショップ"
cmd 13 2
clear
push 3
push "ガードの稽古"
cmd 13 2
clear
push 4
push "地獄に挑む"
cmd 13 2
clear
push 5
push "練習"
cmd 13 2
clear
push 6
push "町へ戻る"
cmd 13 2
clear
cmd 14                          # the list; the result is game variable 35
clear
push 35
cmd 75 1
push 0
eq
jnz trials
push 35
cmd 75 1
push 1
eq
jnz survival
push 35
cmd 75 1
push 2
eq
jnz shop
push 35
cmd 75 1
push 3
eq
jnz blocking
push 35
cmd 75 1
push 4
eq
jnz hell
push 35
cmd 75 1
push 5
eq
jnz practice
push 0
push 0
push 0
push 0
push 0
cmd 25 5                        # the room again, for the choice
clear
jmp choose

# The trials: a second list.
:trials
push 0
push "ひとりで（ランク判定つき）"
cmd 13 2
clear
push 1
push "ふたりで"
cmd 13 2
clear
push 2
push "三人で（ランク判定つき）"
cmd 13 2
clear
push 3
push "四つの試合"
cmd 13 2
clear
push 4
push "タイムアタック"
cmd 13 2
clear
push 5
push "やめる"
cmd 13 2
clear
cmd 14
clear
push 35
cmd 75 1
push 5
eq
jnz arenamenu
push 60
push 35
cmd 75 1
cmd 74 2                        # the trial chosen, in game variable 60
clear
cmd 69                          # the message window goes for the fight
clear
cmd 26                          # no background: the battle's scene shows
clear
cmd 94                          # the battle start
clear
push 60
cmd 75 1
push 0
eq
jnz solo
push 60
cmd 75 1
push 1
eq
jnz pair
push 60
cmd 75 1
push 2
eq
jnz team
push 60
cmd 75 1
push 3
eq
jnz rounds
# The time attack: three characters against the clock, then its result and
# the ranking with the new entry marked.
push 4
push 8
push 13
cmd 121 3
clear
cmd 122
clear
push 1
cmd 123 1
clear
jmp fought
:solo
cmd 131                         # the solo trial
clear
cmd 132                         # its rank check
clear
jmp fought
:pair
push 4
push 8
cmd 133 2                       # the pair trial: character 4 with 8
clear
jmp fought
:team
push 4
push 8
push 13
cmd 124 3                       # the team trial
clear
cmd 125                         # its rank result
clear
jmp fought
:rounds
push 4
push 8
push 13
cmd 119 3                       # the trial in four rounds
clear
jmp fought

# Survival: the starting round from the stage select, up to three
# characters from the character select, then the run.
:survival
cmd 69
clear
cmd 112                         # the stage select
clear
push 60
cmd 113 0                       # its round, -1 when it was left
cmd 74 2
clear
push 60
cmd 75 1
push 0
lt
jnz back
push 2
push 3
push 0
push 0
push 8
cmd 107 5                       # the character select: a character and two partners
clear
push 0
cmd 108 1                       # the first pick's slot
push 0
lt
jnz back
cmd 26
clear
cmd 94
clear
push 60
cmd 75 1                        # the round
push 0
cmd 108 1                       # the character's slot
push 1
cmd 108 1                       # the partners' (-1: none)
push 2
cmd 108 1
cmd 115 4                       # the run
clear
jmp fought

:shop
cmd 69
clear
cmd 114                         # the survival points spent
clear
jmp back

# The blocking training: a stage from its select, trained until cleared.
:blocking
cmd 69
clear
cmd 116                         # the stage select
clear
push 60
cmd 117 0                       # its stage, -1 when it was left
cmd 74 2
clear
push 60
cmd 75 1
push 0
lt
jnz back
cmd 26
clear
cmd 94
clear
push 0
push 4
push 0
push 0
push 240
push 0
push 1
push 1
push 256
push 0
push 0
push 0
push -1
cmd 159 13                      # the trainee, whom the training takes as the player: id 0, set 4
clear
push 60
cmd 75 1
push 0
cmd 118 2                       # the training
clear
jmp fought

# The Hell: its select, then its menu and the stage chosen there, again and
# again until the menu is left (game variable 35 = 1).
:hell
cmd 69
clear
push 35
push 0
cmd 74 2                        # a select that writes nothing counts as left
clear
cmd 130                         # the Hell select
clear
push 35
cmd 75 1
push 0
eq
jnz back
push 35
push 1
cmd 74 2                        # a menu that writes nothing counts as left
clear
push 0
cmd 126 1                       # the Hell menu
clear
:hellstage
push 35
cmd 75 1
push 1
eq
jnz back
cmd 26
clear
cmd 94
clear
push 197
cmd 75 1                        # the kind
push 198
cmd 75 1                        # the level
push 199
cmd 75 1                        # the character
cmd 128 3                       # the Hell stage
clear
cmd 95
clear
push 35
push 1
cmd 74 2
clear
push 1
cmd 126 1                       # the menu again, on the stage just played
clear
jmp hellstage

:practice
cmd 69
clear
cmd 26
clear
cmd 94
clear
push 4
push 8
cmd 111 2                       # practice: character 4 against 8
clear

# After a fight the battle goes, the street and the message window come back.
:fought
cmd 95                          # the battle released
clear
:back
push 1
push 0
push 0
push 0
push 0
cmd 25 5                        # the street
clear
push 0
cmd 68 1                        # the message window
clear
jmp arenamenu

# The scene replay of the gallery. A scene chosen on the gallery's scene
# page (button C on the title) plays from here: the adventure runs label 2
# with game variable 37 = the scene + 1, while the title waits behind the
# scene. Each scene is a script of its own, which has no row of read marks:
# all its lines count as read, so a click or A ends the replay at once (the
# adventure takes the scene down and goes on at that script's label 3).
label 2
push 37
cmd 75 1                        # game variable 37: the scene + 1
clear
# The sample has scene 0 only; any other number plays it too.
push "Scene00.bin"
push 0
cmd 80 2                        # scene 0's script, from its label 0
clear
