// Input devices and the logical input record polled once a frame.
#pragma once

#include <cstdint>

#include "platform/host/host.h"

struct InputState {
    uint16_t pressed;
    uint16_t released;
    uint16_t held;
    uint16_t repeat;
    uint32_t repeatDelay;
    uint32_t repeating;
    uint32_t pressTimes[20];
    uint16_t keyMap[20];
    uint16_t padMap[20];
    uint32_t source;
    uint32_t historyIndex;
    uint16_t history[32];
    uint32_t doubleTap;
};

// The game's own input record, polled by the shell at the start of a frame.
extern InputState GameInput;

int Di_Create(HostWindow* window, void* instance);
void Di_Release();
void Di_Acquire();
void Di_Unacquire();
void Inp_Init(InputState* state, const uint16_t* keyMap, const uint16_t* padMap);
void Inp_Poll(InputState* state, int readKeyboard, uint16_t forcedMask);
