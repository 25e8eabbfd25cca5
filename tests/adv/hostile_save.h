// Hostile save files: a good save of a scene that uses every kind of word
// of the record, and cases that set one word or text of it (or a wait state
// with the words that state uses) to values a damaged or hand-edited file
// could hold: -1, INT32_MIN, INT32_MAX, 1 << 30, texts of 0xFF bytes or of
// lead bytes without a terminator, a path up out of the data folders. The
// load tests play them with the recording screen classes and with the real
// ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "adv/advgame.h"
#include "adv/backlog.h"
#include "adv/saveload.h"
#include "adv/screenobject.h"
#include "platform/io/codec.h"

namespace adv_test {

// A whole file's bytes (none when it cannot be read), and a file written
// whole.
inline std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}
inline void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct StatePatch {
    size_t at;  // offset in the unpacked record
    std::vector<uint8_t> bytes;
};
struct HostileCase {
    std::string what;
    std::vector<StatePatch> patches;
};

// The state block of a save file unpacked (empty when it does not unpack),
// and the file put together again around a changed one.
inline std::vector<uint8_t> UnpackSaveState(const std::vector<uint8_t>& file) {
    if (file.size() < SAVE_BLOCKS_OFFSET + 4)
        return {};
    uint32_t len1 = 0;
    std::memcpy(&len1, file.data() + SAVE_BLOCKS_OFFSET, 4);
    if (len1 > file.size() - SAVE_BLOCKS_OFFSET - 4)
        return {};
    std::vector<uint8_t> state(SAVE_STATE_SIZE);
    HuffmanCodec codec;
    codec.Decode(state.data(), SAVE_STATE_SIZE, file.data() + SAVE_BLOCKS_OFFSET + 4, len1);
    if (codec.LastFault() != HuffmanCodec::HUFF_OK)
        return {};
    return state;
}
inline std::vector<uint8_t> RepackSaveState(const std::vector<uint8_t>& file,
                                            const std::vector<uint8_t>& state) {
    uint32_t len1 = 0;
    std::memcpy(&len1, file.data() + SAVE_BLOCKS_OFFSET, 4);
    std::vector<uint8_t> packed(HuffmanCodec::MaxEncodedSize(SAVE_STATE_SIZE));
    HuffmanCodec codec;
    packed.resize(
        codec.Encode(packed.data(), uint32_t(packed.size()), state.data(), SAVE_STATE_SIZE));
    const size_t restAt = SAVE_BLOCKS_OFFSET + 4 + size_t(len1);
    const size_t rest = file.size() - restAt;
    const uint32_t n = uint32_t(packed.size());
    std::vector<uint8_t> out(SAVE_BLOCKS_OFFSET + 4 + packed.size() + rest);
    std::memcpy(out.data(), file.data(), SAVE_BLOCKS_OFFSET);
    std::memcpy(out.data() + SAVE_BLOCKS_OFFSET, &n, 4);
    std::memcpy(out.data() + SAVE_BLOCKS_OFFSET + 4, packed.data(), packed.size());
    std::memcpy(out.data() + SAVE_BLOCKS_OFFSET + 4 + packed.size(), file.data() + restAt, rest);
    return out;
}

// The scene of the good save: a script at a label, a background with an
// effect, a shake, a wave speed, music, a looping sound, a standing
// picture, the message window with a speaker and a face, a full backlog,
// choice texts and a character selection. (The message text is put into
// the file afterwards: the record takes it from the shown message.)
inline void SetHostileTestScene() {
    Save = SaveState{};
    std::strcpy(Save.scriptName, "Test.bin");
    Save.scriptIndex = 0;
    Save.scriptLabel = 0;
    Save.commandCount = 1;
    Save.background = 3;
    Save.bgParams[0] = 1;
    Save.bgParams[1] = 60;
    Save.bgLevel = 80;
    Save.brightness = 100;
    Save.zoom = 256;
    Save.zoomX = 320;
    Save.zoomY = 240;
    Save.shakePower = 4;
    Save.shakeMode = 0x19;  // random, the scene and the windows
    Save.waveSpeed = 3;
    Save.bgm = 2;
    Save.bgmVolume = 90;
    std::strcpy(Save.soundName[0], "Rain");
    Save.soundVolume[0] = 70;
    Save.standKind[0] = 4;
    Save.standKind[1] = Save.standKind[2] = -1;
    Save.messageWindow = 0;
    Save.msgSpeaker = 2;
    Save.msgFace = 4;
    std::strcpy(Save.msgName, "Mirel");
    std::strcpy(Save.choiceText[0], "A");
    std::strcpy(Save.choiceText[1], "B");
    Save.charSelMask = 3;
    Save.charSelCount = 1;
    for (int32_t i = 0; i < BACKLOG_COUNT; ++i)
        Adv_AddBacklog(uint32_t(i % 3), i % 2 ? 4 : -1, "line");
}
// The script of the scene, for the script's archive.
inline const char* HostileTestScript() {
    return ":0\npush 0\npush 5\ncmd 74 2\ncmd 62\npush 1\npush 6\ncmd 74 2\ncmd 4";
}
// The good file's record with the scene's message text.
inline void PutHostileTestMessage(std::vector<uint8_t>* state) {
    std::memcpy(state->data() + offsetof(SaveState, msgText), "Hello", 6);
}

inline std::vector<HostileCase> HostileSaveCases() {
    struct Field {
        const char* name;
        size_t at;
        size_t size;  // 4: a word; else a text of that many bytes
    };
    auto word = [](const char* name, size_t at) { return Field{name, at, 4}; };
    const size_t last = offsetof(SaveState, backlog) + sizeof(BacklogRecord) * (BACKLOG_COUNT - 1);
    std::vector<Field> fields = {
        word("backlog speaker", offsetof(SaveState, backlog) + offsetof(BacklogRecord, speaker)),
        word("backlog face", offsetof(SaveState, backlog) + offsetof(BacklogRecord, face)),
        {"backlog text", offsetof(SaveState, backlog) + offsetof(BacklogRecord, text),
         BACKLOG_TEXT_SIZE},
        {"last backlog text", last + offsetof(BacklogRecord, text), BACKLOG_TEXT_SIZE},
        word("last backlog face", last + offsetof(BacklogRecord, face)),
        {"scriptName", offsetof(SaveState, scriptName), SCRIPT_FILE_NAME_SIZE},
        {"choiceText", offsetof(SaveState, choiceText), CHOICE_TEXT_SIZE},
        {"last choiceText", offsetof(SaveState, choiceText) + CHOICE_TEXT_SIZE * (CHOICE_COUNT - 1),
         CHOICE_TEXT_SIZE},
        {"soundName", offsetof(SaveState, soundName), SOUND_NAME_SIZE},
        {"last soundName",
         offsetof(SaveState, soundName) + SOUND_NAME_SIZE * (SOUND_SLOT_COUNT - 1),
         SOUND_NAME_SIZE},
        {"msgText", offsetof(SaveState, msgText), MSG_TEXT_SIZE},
        {"msgName", offsetof(SaveState, msgName), MSG_NAME_SIZE},
        word("soundVolume", offsetof(SaveState, soundVolume)),
        word("standKind", offsetof(SaveState, standKind)),
        word("last standKind", offsetof(SaveState, standKind) + 4 * (STAND_SLOT_COUNT - 1)),
        word("GameVars 35", offsetof(SaveState, GameVars) + 4 * 35),
        word("GameVars 36", offsetof(SaveState, GameVars) + 4 * 36),
        word("GameVars 37", offsetof(SaveState, GameVars) + 4 * 37),
        word("waitState", offsetof(SaveState, waitState)),
        word("screenFill", offsetof(SaveState, screenFill)),
        word("fillColour", offsetof(SaveState, fillColour)),
        word("scriptIndex", offsetof(SaveState, scriptIndex)),
        word("scriptLabel", offsetof(SaveState, scriptLabel)),
        word("commandCount", offsetof(SaveState, commandCount)),
        word("msgSpeaker", offsetof(SaveState, msgSpeaker)),
        word("msgFace", offsetof(SaveState, msgFace)),
        word("background", offsetof(SaveState, background)),
        word("bgLevel", offsetof(SaveState, bgLevel)),
        word("brightness", offsetof(SaveState, brightness)),
        word("bgParams 0", offsetof(SaveState, bgParams)),
        word("bgParams 1", offsetof(SaveState, bgParams) + 4),
        word("bgParams 3", offsetof(SaveState, bgParams) + 12),
        word("bgm", offsetof(SaveState, bgm)),
        word("bgmVolume", offsetof(SaveState, bgmVolume)),
        word("reserved", offsetof(SaveState, reserved)),
        word("shakePower", offsetof(SaveState, shakePower)),
        word("shakeMode", offsetof(SaveState, shakeMode)),
        word("waveAmp", offsetof(SaveState, waveAmp)),
        word("waveSpeed", offsetof(SaveState, waveSpeed)),
        word("zoom", offsetof(SaveState, zoom)),
        word("zoomX", offsetof(SaveState, zoomX)),
        word("zoomY", offsetof(SaveState, zoomY)),
        word("chapter", offsetof(SaveState, chapter)),
        word("messageWindow", offsetof(SaveState, messageWindow)),
        word("mapAutoSaved", offsetof(SaveState, mapAutoSaved)),
        word("charSelMask", offsetof(SaveState, charSelMask)),
        word("charSelCount", offsetof(SaveState, charSelCount)),
        word("charSelDone", offsetof(SaveState, charSelDone)),
    };
    const uint32_t words[] = {0xFFFFFFFFu, 0x80000000u, 0x7FFFFFFFu, 1u << 30};
    std::vector<HostileCase> cases;
    auto bytesOf = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16),
                                    uint8_t(v >> 24)};
    };
    const std::string up = "..\\..\\x";
    for (const Field& f : fields) {
        if (f.size == 4) {
            for (uint32_t v : words)
                cases.push_back(
                    {std::string(f.name) + " " + std::to_string(int32_t(v)), {{f.at, bytesOf(v)}}});
            continue;
        }
        std::vector<uint8_t> path(up.begin(), up.end());
        path.resize(f.size, 0);
        cases.push_back(
            {std::string(f.name) + " of 0xFF bytes", {{f.at, std::vector<uint8_t>(f.size, 0xFF)}}});
        cases.push_back(
            {std::string(f.name) + " of lead bytes", {{f.at, std::vector<uint8_t>(f.size, 0x81)}}});
        cases.push_back({std::string(f.name) + " " + up, {{f.at, path}}});
    }
    // The zoom's centre counts only while the scene is zoomed.
    for (uint32_t v : words) {
        for (size_t at : {offsetof(SaveState, zoomX), offsetof(SaveState, zoomY)})
            cases.push_back({"zoomed, centre word " + std::to_string(int32_t(v)),
                             {{offsetof(SaveState, zoom), bytesOf(512)}, {at, bytesOf(v)}}});
    }
    // The wait states that rebuild more of the scene, with the words they
    // use at their extremes.
    const uint32_t waits[] = {WAIT_CHOICE, WAIT_MAP_SELECT, WAIT_CHAR_SELECT, WAIT_SLOT_LIST,
                              WAIT_BATTLE_START};
    for (uint32_t wait : waits) {
        cases.push_back({"wait " + std::to_string(wait) + " with extreme words",
                         {{offsetof(SaveState, waitState), bytesOf(wait)},
                          {offsetof(SaveState, commandCount), bytesOf(0x7FFFFFFFu)},
                          {offsetof(SaveState, charSelMask), bytesOf(0xFFFFFFFFu)},
                          {offsetof(SaveState, charSelCount), bytesOf(0x80000000u)},
                          {offsetof(SaveState, choiceText),
                           std::vector<uint8_t>(CHOICE_TEXT_SIZE * CHOICE_COUNT, 0xFF)}}});
    }
    return cases;
}

// The good record with the case's patches.
inline std::vector<uint8_t> ApplyHostileCase(const std::vector<uint8_t>& goodState,
                                             const HostileCase& c) {
    std::vector<uint8_t> state = goodState;
    for (const StatePatch& p : c.patches)
        std::memcpy(state.data() + p.at, p.bytes.data(), p.bytes.size());
    return state;
}

// The running scene taken down as a load takes it down, the slot loaded
// (the script restarted behind it when it loads), then frames of update
// and draw, with the backlog window opened halfway when asked. 1 loaded,
// 0 refused.
inline int LoadAndPlay(int32_t slot, bool openBacklog) {
    AdvGame->ResetScene(0);
    for (int32_t i = 0; i < 3; ++i)
        AdvGame->Update();
    ObjManager->KillAll();
    ObjManager->DeleteDead();
    const int loaded = Adv_LoadGame(slot);
    if (loaded) {
        AdvGame->slotChosen = slot;
        AdvGame->RestartLoadedScript();
    }
    for (int32_t frame = 0; frame < 12; ++frame) {
        if (frame == 6 && openBacklog)
            AdvGame->OpenBacklog();
        AdvGame->Update();
        ObjManager->DrawAll();
    }
    return loaded;
}

}  // namespace adv_test
