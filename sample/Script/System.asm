# The sample scenario's first script. The adventure opens it at label 0.
# A short scene with music, the message window, a named line with its
# voice, a line that waits in the middle, a line that the line-breaking rules
# shape, and a choice with two branches; then the pictures one after another
# through the screen transitions, waiting for each; then it all begins again.
#
# Times are in hundredths of a second. Arguments are pushed in order; every
# command leaves its result on the value stack, which "clear" empties. The
# last argument of a transition is its no-wait flag (0: the script waits).
label 0
cmd 8                           # the mouse cursor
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
push 0
push "塔へ行ってみる"
cmd 13 2                        # choice 0
clear
push 1
push "宿で休む"
cmd 13 2                        # choice 1
clear
cmd 14                          # the choice list; the result is game variable 35
clear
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
cmd 81 1                        # to label 0
clear
