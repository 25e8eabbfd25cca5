// The adventure screens that the shell watches.
#pragma once

class ScreenObject;

// The screen transition while one runs, else null: App_RunFrame then runs
// the task frame whatever the game mode.
extern ScreenObject* CurrentTransition;
// The movie scene while a movie plays, else null: frames then run unpaced,
// without composing or presenting.
extern ScreenObject* CurrentMovieScene;
