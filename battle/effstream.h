// Effect streams: eight emitters that the scenario switches on and off.
// A stream in use creates one effect object after another at its point (or
// at a followed actor), at a fixed or random interval, optionally scattered
// around the point, a given number of times or endlessly.
//
// Stream numbers are 0 to EFT_STREAMS - 1; any other number shows an error
// box and does nothing. Actor slots are MekaSlot numbers (0 to 31, -998
// none); a slot that is out of range or not in use names no actor.
//
// Main thread only.
#pragma once

#include <cstdint>

inline constexpr int32_t EFT_STREAMS = 8;
inline constexpr int32_t EFT_NONE = -998;

struct EffectStream {
    uint8_t inUse;
    uint8_t pad[3];
    int32_t x;
    int32_t height;  // above the ground line
    int32_t set;
    int32_t move;
    int32_t parentSlot;  // the actor that becomes each effect's parent, -998 none
    int32_t scatter;     // radius, 0 none
    int32_t remaining;   // effects still to create, -998 endless
    int32_t interval;    // frames between effects; negative: 0 to -interval at random
    int32_t followSlot;  // the actor whose position the point follows, -998 none
    int32_t countdown;   // frames to the next effect
};
static_assert(sizeof(EffectStream) == 44);

extern EffectStream EffectStreams[EFT_STREAMS];

// 1 started (its move's resources loaded); 0 when the stream is in use or
// the number is out of range (an error box).
int Eft_StreamStart(int32_t n, int32_t set, int32_t move, int32_t count, int32_t interval,
                    int32_t parentSlot);
// Frees stream n and releases its move's resources (an error box when it is
// not in use); n < 0 frees every stream in use the same way.
void Eft_StreamStop(int32_t n);
// Each needs the stream in use (else an error box). Move sets the point and
// stops following; Follow needs an actor in the slot (else an error box).
void Eft_StreamMove(int32_t n, int32_t x, int32_t height);
void Eft_StreamFollow(int32_t n, int32_t slot);
void Eft_StreamScatter(int32_t n, int32_t radius);
// Every stream free, nothing released.
void Eft_StreamClear();

// Once per battle logic pass after the battle objects: every stream in use
// ticks, in number order.
void Eft_StreamUpdate();
void Eft_StreamTick(int32_t n);
