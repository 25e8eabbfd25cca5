// The cursor counter over SDL's cursor.
#include "platform/host/host_cursor.h"

#include <SDL.h>

namespace {
int g_counter = 0;
}  // namespace

int Host_ShowCursor(bool show) {
    g_counter += show ? 1 : -1;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(g_counter >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_counter;
}

int Host_CursorCounter() {
    return g_counter;
}
