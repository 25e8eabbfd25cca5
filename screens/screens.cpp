#include "screens/screens.h"

ScreenObject* CurrentTransition = nullptr;
ScreenObject* CurrentMovieScene = nullptr;
