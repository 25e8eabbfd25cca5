#include "platform/input/input.h"

#include <cstring>

InputState GameInput;

// The devices are not read yet: the record stays empty every frame.
int Di_Create(HostWindow*, void*) { return 1; }
void Di_Release() {}
void Di_Acquire() {}
void Di_Unacquire() {}

void Inp_Init(InputState* state, const uint16_t* keyMap, const uint16_t* padMap) {
    std::memset(state, 0, sizeof(*state));
    state->repeatDelay = 200;
    for (uint32_t& t : state->pressTimes) t = 0xFFFFFFFF;
    state->historyIndex = 31;
    for (int i = 0; i < 20; i++) {
        state->keyMap[i] = keyMap ? keyMap[i] : 0xFFFF;
        state->padMap[i] = padMap ? padMap[i] : 0xFFFF;
    }
}

void Inp_Poll(InputState*, int, uint16_t) {}
