# The sample scenario's first script. The adventure opens it at label 0.
# It shows the sample pictures one after another through the screen
# transitions, waiting for each, and then starts again.
#
# Times are in hundredths of a second. Arguments are pushed in order; the
# last argument of a transition is its no-wait flag (0: the script waits).
label 0
# The room, revealed from black.
push 0
push 0
push 0
push 0
push 0
cmd 25 5                        # background: visual 0 (Room), no effect
push 100
push 0
cmd 28 2                        # fade from black, 1 s
push 0                          # speaker
push -1                         # no face
push "ナレーション"
push "ようこそ、テッサリンへ。"
cmd 70 4                        # show the message and add it to the backlog
push 100
push 1
cmd 6 2                         # pause 1 s

# The street, through the round rule wipe.
push 1
push 0
push 0
push 0
push 0
cmd 25 5
push 150
push 0
push 0
cmd 54 3                        # rule-image cross-fade with Filter01.fil, 1.5 s
push 100
push 1
cmd 6 2

# The sky pushes the street out to the left.
push 2
push 0
push 0
push 0
push 0
cmd 25 5
push 100
push 4
push 0
cmd 47 3                        # push, direction 4 (left), 1 s
push 100
push 1
cmd 6 2

# The hall with its soft black frame, zooming out of the sky's centre.
push 4
push 10
push 0
push 0
push 0
cmd 25 5
push 150
push 200
push 320
push 240
push 0
cmd 42 5                        # zoom cross-fade, 200 %, about the centre
push 100
push 1
cmd 6 2

# A box wipe out to black, the night, a box wipe in.
push 150
push 0
cmd 49 2
push 3
push 0
push 0
push 0
push 0
cmd 25 5
push 100
push 0
cmd 48 2
push 30
push 2
push 150
push 1
cmd 58 4                        # wave of 30 pixels over 1.5 s, waiting
push 0
push 2
push 100
push 1
cmd 58 4                        # and back to none over 1 s
push 100
push 1
cmd 6 2

# A mosaic to white, the room in sepia, a mosaic from white.
push 100
push 0
cmd 39 2
push 0
push 3
push 0
push 0
push 0
cmd 25 5
push 100
push 0
cmd 38 2
push 100
push 1
cmd 6 2

# The brightness ramps down and back up; the screen shakes.
push 100
push 40
push 0
cmd 40 3
push 50
push 1
cmd 6 2
push 100
push 100
push 0
cmd 40 3
push 8
push 60
push 1
push 0
cmd 55 4                        # shake of 8 pixels for 0.6 s, waiting

# The room slides down to black, the street comes up from below.
push 100
push 2
push 0
cmd 44 3
push 1
push 0
push 0
push 0
push 0
cmd 25 5
push 100
push 6
push 0
cmd 43 3
push 100
push 1
cmd 6 2

# The street wipes away to black from left to right, and it all begins again.
push 150
push 1
push 0
cmd 51 3                        # rule image Filter02.fil
push 50
push 1
cmd 6 2
push 0
cmd 81 1                        # to label 0
