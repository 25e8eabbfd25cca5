// The logical input record: the frame's mask from keyboard or joystick, the
// pressed, released, held and repeat words, the 32-frame history and the
// double-tap and menu tests.
#include <cstdio>
#include <cstring>

#include "platform/input/input.h"

// Indexes 0 to 7 are the directions (down, down-left, left, up-left, up,
// up-right, right, down-right), then A, B, C, four more buttons and escape.
const uint16_t ButtonBits[INP_BUTTONS] = {
    0x2,  0x6,  0x4,   0x5,   0x1,   0x9,   0x8,    0xA, 0x10, 0x20,
    0x40, 0x80, 0x100, 0x200, 0x400, 0x800, 0x1000, 0,   0,    0,
};

// Keypad 2, 1, 4, 7, 8, 9, 6, 3 for the directions; Z, X, C, keypad 5, S, D,
// 1, 2 and Escape for the buttons.
const uint16_t DefaultKeyMap[INP_BUTTONS] = {
    0x50, 0x4F, 0x4B, 0x47, 0x48, 0x49, 0x4D, 0x51,       0x2C,       0x2D,
    0x2E, 0x4C, 0x1F, 0x20, 0x02, 0x03, 0x01, INP_NO_KEY, INP_NO_KEY, INP_NO_KEY,
};

const uint16_t DefaultPadMap[INP_BUTTONS] = {
    0,   0,   0,    0,    0,    0,    0,     0,      0x1,    0x2,
    0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0xFFFF, 0xFFFF, 0xFFFF,
};

InputState GameInput;

namespace {

constexpr uint32_t kRepeatPeriod = 66;  // ms between pulses after the first repeat
constexpr int kAxisThreshold = 80;

void TracePad(const InputState* s) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "held 0x%04X pressed 0x%04X released 0x%04X source %u",
                  unsigned(s->held), unsigned(s->pressed), unsigned(s->released),
                  unsigned(s->source));
    Host_Trace("pad", buf);
}

}  // namespace

void Inp_Init(InputState* state, const uint16_t* keyMap, const uint16_t* padMap) {
    std::memset(state, 0, sizeof(*state));
    state->repeatDelay = 200;
    for (uint32_t& t : state->pressTimes)
        t = INP_NOT_HELD;
    state->historyIndex = 31;
    std::memcpy(state->keyMap, keyMap ? keyMap : DefaultKeyMap, sizeof(state->keyMap));
    std::memcpy(state->padMap, padMap ? padMap : DefaultPadMap, sizeof(state->padMap));
}

void Inp_Poll(InputState* state, int readKeyboard, uint16_t forcedMask) {
    state->historyIndex = (state->historyIndex + 1) & 31;
    state->source = INP_SOURCE_NONE;
    state->history[state->historyIndex] = 0;
    if (readKeyboard)
        Di_ReadKeyboard();

    uint16_t mask = 0;
    if (forcedMask != INP_NO_MASK) {
        mask = forcedMask;
        if (mask)
            state->source = INP_SOURCE_KEYBOARD;
    } else {
        for (int i = 0; i < INP_BUTTONS; i++) {
            if (state->keyMap[i] != INP_NO_KEY && Di_KeyDown(state->keyMap[i]))
                mask |= ButtonBits[i];
        }
        if (mask)
            state->source = INP_SOURCE_KEYBOARD;
        Di_PollJoysticks();  // every frame, whatever the keyboard gave
        int32_t x = 0, y = 0;
        uint32_t buttons = 0;
        if (state->source == INP_SOURCE_NONE && Di_GetJoystick(0, &x, &y, &buttons)) {
            if (y < -kAxisThreshold)
                mask |= BTN_UP;
            if (y >= kAxisThreshold)
                mask |= BTN_DOWN;
            if (x < -kAxisThreshold)
                mask |= BTN_LEFT;
            if (x >= kAxisThreshold)
                mask |= BTN_RIGHT;
            for (int i = 8; i <= 16; i++) {
                // 0xFFFF marks an unassigned entry, not "every button".
                if (state->padMap[i] != 0xFFFF && (state->padMap[i] & buttons))
                    mask |= ButtonBits[i];
            }
            if (mask)
                state->source = INP_SOURCE_JOYSTICK;
        }
    }
    // The history keeps the raw mask of every frame for the double taps and
    // the command inputs of the battle.
    state->history[state->historyIndex] = mask;
    Inp_Update(state, mask);
    if (state == &GameInput && (state->pressed || state->released))
        TracePad(state);
}

void Inp_Update(InputState* state, uint16_t mask) {
    const uint32_t now = Host_TimeMs();
    state->pressed = uint16_t(mask & ~state->held);
    state->released = uint16_t(state->held & ~mask);
    state->held = mask;
    for (int i = 0; i < INP_BUTTONS; i++) {
        const uint32_t bit = 1u << i;
        const bool down = (state->held & bit) != 0;
        uint32_t& t = state->pressTimes[i];
        if (t != INP_NOT_HELD) {
            state->repeat = uint16_t(state->repeat & ~bit);
            if (down) {
                const uint32_t since = now - t;
                if (state->repeating & bit) {
                    if (since >= kRepeatPeriod) {
                        state->repeat = uint16_t(state->repeat | bit);
                        t = Host_TimeMs();
                    }
                } else if (since >= state->repeatDelay) {
                    state->repeat = uint16_t(state->repeat | bit);
                    t = Host_TimeMs();
                    state->repeating |= bit;
                }
            } else {
                t = INP_NOT_HELD;
            }
        }
        if (t == INP_NOT_HELD && down) {  // a new press
            state->repeating &= ~bit;
            t = Host_TimeMs();
            state->repeat = uint16_t(state->repeat | bit);
        }
    }
}

uint16_t Inp_History(const InputState* state, int n) {
    if (n < 0 || n > 31)
        return 0;
    return state->history[(state->historyIndex - uint32_t(n)) & 31];
}

int Inp_DoubleTap(const InputState* state, int window) {
    const uint16_t d = state->held & 0xF;
    if (!d || window <= 1)
        return 0;
    // The counting below reads up to 2 x window - 2 frames back; the ring
    // holds 32, so a longer window would count this frame's slot again.
    if (window > 16)
        window = 16;
    int n = 1;
    while (n < window && !(Inp_History(state, n) & 0xF))
        n++;
    if (n >= window || n == 1)
        return 0;
    int count = 0;
    for (int m = n; m < n + window; m++) {
        if ((Inp_History(state, m) & 0xF) == d)
            count++;
    }
    return count > 0 && count < window ? 1 : 0;
}

int Inp_MenuKey(InputState state, uint32_t mouseBits, int action, int field) {
    uint16_t word = 0;
    uint32_t primary = 0, secondary = 0;
    switch (field) {
        case 0:
            word = state.pressed;
            primary = 0x4;
            secondary = 0x8;
            break;
        case 1:
            // The mouse word has no released bits (0x10 and 0x40 there are the
            // middle button), so releases come from the buttons only; so do
            // the repeat pulses.
            word = state.released;
            break;
        case 2:
            word = state.held;
            primary = 0x1;
            secondary = 0x2;
            break;
        case 3:
            word = state.repeat;
            break;
        default:
            return 0;
    }
    switch (action) {
        case 0:
            return (word & BTN_A) || (mouseBits & primary) ? 1 : 0;
        case 1:
            return (word & BTN_B) || (mouseBits & secondary) ? 1 : 0;
        case 2:
            return (word & BTN_C) ? 1 : 0;
        case 3:
            return (word & BTN_ESCAPE) ? 1 : 0;
        default:
            return 0;
    }
}
