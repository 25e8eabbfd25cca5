# Scene 0 of the gallery's scene replay: the arrival in the room, as the
# first chapter opens. The script has no record in ScriptInfo, so all its
# lines count as read: a click or A ends the replay at any line, and the
# adventure goes on at label 3. The lines go on by themselves; the last one
# waits for the player (and is shown again should auto mode let it go).
label 0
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
push 1
push -1
push "ソラ"
push "やっと着いた。ここが、テッサリンの町……。@a"
cmd 70 4                        # goes on by itself
clear
push 0
push -1
push ""
push "遠くで、塔の鐘が鳴ったような気がした。@a"
cmd 70 4                        # goes on by itself
clear
:last
push 1
push -1
push "ソラ"
push "……誰か来る！"
cmd 70 4                        # waits for the player's click
clear
jmp last

# The end of a replay: no scene is replayed any more, and the title again.
label 3
push 37
push 0
cmd 74 2                        # game variable 37 back to 0
clear
push "System.bin"
push 1
cmd 80 2                        # the first script's title
clear
