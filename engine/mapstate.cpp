// The camera block's words as stored.
#include "engine/mapstate.h"

#include <cstring>

#include "platform/io/datastream.h"

namespace {

// The words that name things of the running program: the two surface
// slots and the followed task.
bool IsProgramWord(int32_t i) {
    return i == 0 || i == 1 || i == 43 || i == 44;
}

// The header's static asserts (trivially copyable, exactly 56 words) are what make this byte copy
// valid.
void ToWords(const MapCamera& camera, int32_t* words) {
    std::memcpy(words, &camera, sizeof camera);
}

}  // namespace

uint32_t MapCamera_Write(DataStream* stream, const MapCamera& camera) {
    if (!stream)
        return 0;
    int32_t words[MAP_CAMERA_WORDS];
    ToWords(camera, words);
    uint32_t written = 0;
    // Program words are zeroed rather than skipped, so word i stays at byte i * 4: zoom, word 51,
    // at byte 204.
    for (int32_t i = 0; i < MAP_CAMERA_WORDS; ++i)
        written += stream->WriteI32(IsProgramWord(i) ? 0 : words[i]);
    return written;
}

int MapCamera_Read(DataStream* stream, MapCamera* camera) {
    if (!stream || !camera)
        return 0;
    uint8_t bytes[MAP_CAMERA_WORDS * 4];
    if (stream->Read(bytes, sizeof bytes) != sizeof bytes)
        return 0;
    int32_t words[MAP_CAMERA_WORDS];
    // Starting from the current words lets the skipped ones survive the copy back of the whole
    // block.
    ToWords(*camera, words);
    for (int32_t i = 0; i < MAP_CAMERA_WORDS; ++i) {
        if (IsProgramWord(i))
            continue;
        const uint8_t* b = bytes + i * 4;
        // Assembled low byte first and unsigned, so the host's byte order does not matter.
        words[i] = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 |
                           uint32_t(b[3]) << 24);
    }
    std::memcpy(camera, words, sizeof *camera);
    return 1;
}
