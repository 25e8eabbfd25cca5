# The sample scenario's first script: one message, then the end.
label 0
push 0                          # speaker
push -1                         # no face
push "ナレーション"
push "ようこそ、テッサリンへ。"
cmd 70 4                        # show the message and add it to the backlog
end
