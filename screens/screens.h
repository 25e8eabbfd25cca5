// The adventure screens: the screen classes that the adventure engine
// creates by id. Each registers its maker with Screen_Register
// (adv/screenclasses.h) from its own source file; the current transition and
// the movie scene are the engine's pointers (adv/screenobject.h).
#pragma once

#include "adv/screenclasses.h"
