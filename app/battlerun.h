// The battle runner of the headless test runs (--battle FILE): after the
// normal start-up (whose first script is not run) it plays the battle that
// FILE describes under the GM_BATTLE rules, one battle frame pass per frame
// without the adventure update, and prints what each frame left on the
// standard output. Frames are paced at the frame period (headless, on the
// virtual clock); closing the window ends the run.
//
// FILE, one command a line ('#' starts a comment; blank lines are skipped):
//   map N                  MAP_Load(N), the 640 x 480 view at zoom 1000,
//                          scroll area 0, MAP_JumpTo(320, 240)
//   actor ID SIDE SET X Y [slot S] [life L] [level B] [angle A] [scale K]
//         [cpu] [player]   Meka_LoadRes(SET), then MEKA_Set with start
//                          slot S (-998), life L (-1), base level B (0),
//                          angle A (0), scale K (256), computer flag 1 with
//                          cpu, finish flag 0, not special; player makes it
//                          the battle world's player slot and set
//   camera jump X Y | camera follow ID | camera speed S M A
//   sound ID               Se_Load(ID): a battle's own sound effect held,
//                          as a scenario battle's start holds its shared
//                          sounds
//   run N                  the screen controllers reset, Bat_SetupRound,
//                          then N frames
// The whole file is read first: a line it cannot take ends the program
// with code 2 before anything runs.
//
// Output: "0 db obj=N grp=N se=N vgrp=N map=N" (the loaded counts), then
// per frame F (counted as the input script counts frames), for each live
// battle object in task-list order
//   F obj task=T cat=C slot=S set=G move=M step=I block=B x=X y=Y h=H
//         life=L/M spr=N cslot=K pad=0xPP fl=HHHHHHHH:HHHHHHHH:HHHHHHHH
// (slot -1 without an actor slot; the active life block; spr the frame
// shown, -1 none; cslot an actor's command-slot state, another object's
// command slot; pad the raw pad bits of the object's input record in this
// frame, a computer actor's forced mask, 0 without a record; fl the three
// words of the status flags, flag n as bit n mod 32 of word n / 32), then
// "F cam x=X y=Y zoom=Z" (the displayed centre),
// then "F se ID" for each sound effect started in the frame, in order.
#pragma once

#include <string>

// The battle file of the run ("": none).
extern std::string AppBattleFile;

// Runs the battle file; the program's exit code (0, or 2 for a file that
// cannot be read or has a bad line).
int App_RunBattleFile(const char* path);
