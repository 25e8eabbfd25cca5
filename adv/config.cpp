// The settings file: the defaults, the stored block field by field, the
// HuffPack file around it and the flags kept in it.
#include "adv/config.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/codec.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/path.h"
#include "platform/io/sjis.h"

namespace {

// Before the settings are read the shell paces frames with the automatic
// frame skip.
constexpr ConfigBlock StartupConfig() {
    ConfigBlock block{};
    block.FrameSkipMin = 1;
    block.FrameSkipMax = 5;
    return block;
}

}  // namespace

// Constant initialisation puts the frame-skip pair in place before any constructor of a static
// object can run. The pair lasts only until the first Cfg_Load: even a refused file has the
// defaults laid over the whole of Config first, and those leave both values 0.
constinit ConfigBlock Config = StartupConfig();

namespace {

const char kConfigFile[] = "Save\\Config.dat";

// The longest packed block any valid stream can need: the largest tree and
// at most 255 bits per byte (the depth of a tree of 255 internal nodes).
// Bytes of a file beyond this are never read by the decoder.
constexpr uint32_t kMaxPackedSize = 320 + (CFG_BLOCK_SIZE * 255 + 7) / 8;

// The count is in elements, taken from the member's size, so one macro serves single values,
// arrays and tables alike: a lone int32_t gives 4 / 4 = 1, keyMap 40 / 2 = 20, and ReadMarks 64 x
// 32 x 4 / 4 = 2048, treated as one flat run.
#define CFG_FIELD(member, type, count) \
    { #member, offsetof(ConfigBlock, member), type, count }
#define CFG_I32S(member) CFG_FIELD(member, CFG_I32, sizeof(ConfigBlock::member) / 4)
#define CFG_U16S(member) CFG_FIELD(member, CFG_U16, sizeof(ConfigBlock::member) / 2)
#define CFG_UNREAD(member) \
    { nullptr, offsetof(ConfigBlock, member), CFG_BYTES, sizeof(ConfigBlock::member) }

// The order here is the order in the file, because both directions run through the stream without
// seeking; the offsets only place each value in memory. A new or resized member of ConfigBlock
// needs its entry changed at the same place, or CoversBlock stops the build.
constexpr CfgField kFields[] = {
    CFG_FIELD(fontFace, CFG_CHARS, 32),
    CFG_U16S(keyMap),
    CFG_U16S(padMap),
    CFG_I32S(visualSeen),
    CFG_UNREAD(unread09B4),
    CFG_I32S(bgmHeard),
    CFG_I32S(sceneSeen),
    CFG_I32S(speakerFlags),
    CFG_UNREAD(unread0BD0),
    CFG_I32S(optSaveBarPinned),
    CFG_UNREAD(unread0BD8),
    CFG_I32S(directionKeys),
    CFG_I32S(screenMode),
    CFG_I32S(optSkipReadOnly),
    CFG_I32S(optLowerBgmForVoice),
    CFG_I32S(optLowerSeForVoice),
    CFG_UNREAD(unread0BF0),
    CFG_I32S(optSaveBarHover),
    CFG_UNREAD(unread0BF8),
    CFG_I32S(optLiveScroll),
    CFG_I32S(optShowHints),
    CFG_I32S(optShowNotices),
    CFG_UNREAD(unread0C08),
    CFG_I32S(optBgmTitle),
    CFG_UNREAD(unread0C10),
    CFG_I32S(optBattleVoices),
    CFG_I32S(optShowFrontLayers),
    CFG_I32S(optInstantReadText),
    CFG_I32S(optPunctuationPause),
    CFG_I32S(optResetAfterSelect),
    CFG_I32S(optStopVoiceOnAdvance),
    CFG_I32S(optBoldText),
    CFG_I32S(optGradientText),
    CFG_I32S(optTextShadow),
    CFG_I32S(optSkipTransitions),
    CFG_I32S(optInstantStandPictures),
    CFG_I32S(optInstantWindow),
    CFG_I32S(optInstantMenus),
    CFG_I32S(optAutoSaveChoice),
    CFG_I32S(optAutoSaveMap),
    CFG_UNREAD(unread0C50),
    CFG_I32S(optAutoSaveChapter),
    CFG_I32S(optAutoSaveBeforeLoad),
    CFG_I32S(optAutoSaveOverwrite),
    CFG_I32S(confirm),
    CFG_I32S(RunInBackground),
    CFG_UNREAD(unread0C7C),
    CFG_U16S(nameColour),
    CFG_I32S(SystemVars),
    CFG_I32S(visualSeen2),
    CFG_UNREAD(unread0F60),
    CFG_I32S(ReadMarks),
    CFG_UNREAD(unread2FC8),
    CFG_I32S(colourTriplet),
    CFG_I32S(frameSkip),
    CFG_I32S(FrameSkipMin),
    CFG_I32S(FrameSkipMax),
    CFG_I32S(slotListTop),
    CFG_I32S(configScroll),
    CFG_I32S(galleryPage),
    CFG_I32S(bgmVolume),
    CFG_I32S(voiceVolume),
    CFG_I32S(seVolume),
    CFG_I32S(textSpeed),
    CFG_I32S(autoSpeed),
    CFG_I32S(lastSavedSlot),
    CFG_I32S(playHours),
    CFG_I32S(playMinutes),
    CFG_I32S(playSeconds),
    CFG_I32S(playFrames),
    CFG_I32S(actions),
    CFG_I32S(cursorType),
    CFG_I32S(menuFocus),
    CFG_I32S(difficulty),
    CFG_I32S(effectsLevel),
    CFG_I32S(systemVoice),
    CFG_UNREAD(unread3440),
};

#undef CFG_FIELD
#undef CFG_I32S
#undef CFG_U16S
#undef CFG_UNREAD

constexpr uint32_t FieldBytes(const CfgField& f) {
    return f.type == CFG_I32 ? 4 * f.count : f.type == CFG_U16 ? 2 * f.count : f.count;
}

// The table covers the block in order, without gap or overlap.
constexpr bool CoversBlock() {
    // next is the offset where the following field must begin. fontFace takes 0 to 31, so keyMap
    // must stand at 32; its 40 bytes then put padMap at 72 (0x48).
    uint32_t next = 0;
    for (const CfgField& f : kFields) {
        if (f.offset != next)
            return false;
        next += FieldBytes(f);
    }
    // The loop cannot notice entries left off the end; this does. The last one starts at 13376 and
    // its 4 bytes bring the sum to 13380.
    return next == CFG_BLOCK_SIZE;
}
static_assert(CoversBlock());

// The name colours as sixteenths of full intensity.
const int32_t kDefaultTriplets[9][3] = {
    {8, 15, 15}, {15, 12, 12}, {15, 8, 8},   {15, 12, 8},  {10, 15, 10},
    {15, 15, 8}, {15, 10, 14}, {13, 15, 13}, {15, 15, 15},
};

// The name colours that triplet i gives: 0 to 6 one each, 7 the twelve
// entries 7 to 18, 8 the last.
void BuildColours(ConfigBlock* block, int32_t i) {
    if (i < 0 || i >= 9)
        return;
    auto component = [&](int c) {
        // The clamp comes before the narrowing cast: a component of 16 gives 256, which must
        // become 255 and would wrap to 0 in a uint8_t. A component of 15 gives 240.
        return (uint8_t)std::clamp<int32_t>(block->colourTriplet[i][c] * 16, 0, 255);
    };
    const uint16_t pixel = DD_PackColor(component(0), component(1), component(2));
    // Triplet and entry numbers agree only up to 6. Entry 8 belongs to triplet 7, so triplet 8 has
    // to be sent on to entry 19.
    int first = i, last = i;
    if (i == 7) {
        last = 18;
    } else if (i == 8) {
        first = last = 19;
    }
    for (int e = first; e <= last; ++e)
        block->nameColour[e] = pixel;
}

uint8_t* FieldAt(ConfigBlock* block, const CfgField& f) {
    return reinterpret_cast<uint8_t*>(block) + f.offset;
}
const uint8_t* FieldAt(const ConfigBlock& block, const CfgField& f) {
    return reinterpret_cast<const uint8_t*>(&block) + f.offset;
}

// The values that other code indexes with or divides by, brought into the
// range it relies on.
void ClampLoaded(ConfigBlock* b) {
    // The none value 0xFFFF is itself above 255 and so comes through unchanged, while a code such
    // as 0x100 turns into none.
    for (uint16_t& key : b->keyMap) {
        if (key > 255)
            key = 0xFFFF;
    }
    // The face goes to the font service as a C string; a lead byte that
    // lost its second byte to the terminator goes too.
    b->fontFace[sizeof b->fontFace - 1] = '\0';
    // The terminator has to be in place first, since the length is taken from a C string. If
    // sixteen two-byte characters fill all 32 bytes, the NUL replaces the last trail byte, and
    // this cuts the lone lead byte at index 30, leaving fifteen characters.
    b->fontFace[Sjis_CompleteLength(b->fontFace)] = '\0';
    // From here on a value out of range moves to the nearer bound and the rest of the file still
    // counts; a cursorType of 7 becomes 2.
    b->cursorType = std::clamp(b->cursorType, 0, 2);
    b->bgmVolume = std::clamp(b->bgmVolume, 0, 128);
    b->voiceVolume = std::clamp(b->voiceVolume, 0, 128);
    b->seVolume = std::clamp(b->seVolume, 0, 128);
    b->textSpeed = std::clamp(b->textSpeed, 0, 32);
    b->autoSpeed = std::clamp(b->autoSpeed, 0, 32);
    for (int32_t& id : b->menuFocus)
        id = std::clamp(id, 0, 65);
    b->slotListTop = std::clamp(b->slotListTop, 0, 99);
    // With components held to 16, the multiplication by 16 in BuildColours reaches at most 256 for
    // loaded triplets and cannot overflow.
    for (auto& triplet : b->colourTriplet) {
        for (int32_t& c : triplet)
            c = std::clamp(c, 0, 16);
    }
}

// Writes size bytes as the file path: into a temporary file beside it, then
// renamed over it, so that a failed write leaves the old file whole.
// The whole file through the host's atomic write: a temporary file beside
// it, flushed and renamed over it, so a failed write leaves the old one.
int ReplaceFile(const char* path, const uint8_t* bytes, uint32_t size) {
    if (!Host_WriteFileAtomic(path, bytes, size)) {
        Sys_DebugPrint("Cfg_WriteFile: cannot write %s", path);
        return 0;
    }
    return 1;
}

}  // namespace

const CfgField* Cfg_Fields(int32_t* count) {
    // A caller that wants only the table may pass null. The table is static, so the returned
    // pointer stays valid for the whole run and is not to be freed.
    if (count)
        *count = (int32_t)(sizeof kFields / sizeof kFields[0]);
    return kFields;
}

void Cfg_SetDefaults(ConfigBlock* b) {
    static const uint16_t kKeyMap[20] = {0x50, 0x4F, 0x4B, 0x47,   0x48,   0x49,  0x4D,
                                         0x51, 0x2C, 0x2D, 0x2E,   0x4C,   0x1F,  0x20,
                                         0x02, 0x03, 0x01, 0xFFFF, 0xFFFF, 0xFFFF};
    static const uint16_t kPadMap[20] = {0,    0,    0,     0,      0,      0,     0,
                                         0,    0x01, 0x02,  0x04,   0x08,   0x10,  0x20,
                                         0x40, 0x80, 0x100, 0xFFFF, 0xFFFF, 0xFFFF};
    static const int32_t kActions[6] = {1, 4, 1, 4, 4, 2};
    static const int32_t kMenuFocus[7] = {1, 11, 25, 26, 33, 29, 30};

    // Only defaults other than zero are set below. A new field that starts at zero needs no line
    // here, and the frame-skip pair is cleared along with the rest.
    memset(b, 0, sizeof *b);
    snprintf(b->fontFace, sizeof b->fontFace, "%s", "ＭＳ ゴシック");
    memcpy(b->keyMap, kKeyMap, sizeof b->keyMap);
    memcpy(b->padMap, kPadMap, sizeof b->padMap);
    b->bgmHeard[0] = 1;  // the first track counts as heard
    for (int32_t& f : b->speakerFlags)
        f = 1;
    b->unread0BD0 = 1;
    b->unread0BD8 = 1;
    b->directionKeys = 1;
    b->screenMode = 1;
    b->optSkipReadOnly = 1;
    b->optSaveBarHover = 1;
    b->optLiveScroll = 1;
    b->optShowHints = 1;
    b->optShowNotices = 1;
    b->unread0C08 = 1;
    b->optBattleVoices = 1;
    b->optShowFrontLayers = 1;
    b->optPunctuationPause = 1;
    b->optStopVoiceOnAdvance = 1;
    b->optGradientText = 1;
    b->optTextShadow = 1;
    b->optAutoSaveChoice = 1;
    b->optAutoSaveMap = 1;
    b->unread0C50 = 1;
    b->optAutoSaveChapter = 1;
    for (int32_t& c : b->confirm)
        c = 1;
    // The triplet must be copied before its colour is built, since BuildColours reads it back from
    // the same block. The nine rounds together fill all twenty nameColour entries; triplet 0, {8,
    // 15, 15}, is packed from 128, 240, 240.
    for (int i = 0; i < 9; ++i) {
        memcpy(b->colourTriplet[i], kDefaultTriplets[i], sizeof b->colourTriplet[i]);
        BuildColours(b, i);
    }
    b->bgmVolume = b->voiceVolume = b->seVolume = 128;
    b->textSpeed = 16;
    b->autoSpeed = 16;
    // ClampLoaded does not touch this field, so the -1 survives being saved and loaded.
    b->lastSavedSlot = -1;
    memcpy(b->actions, kActions, sizeof b->actions);
    memcpy(b->menuFocus, kMenuFocus, sizeof b->menuFocus);
    b->difficulty = 1;
    b->unread3440 = 20;
}

void Cfg_ToBytes(const ConfigBlock& block, uint8_t out[CFG_BLOCK_SIZE]) {
    DataStream s;
    // The stream covers exactly the output buffer. Since the fields add up to CFG_BLOCK_SIZE, the
    // loop fills it to the last byte and never runs over.
    s.OpenMemory(out, CFG_BLOCK_SIZE);
    for (const CfgField& f : kFields) {
        const uint8_t* p = FieldAt(block, f);
        for (uint32_t i = 0; i < f.count; ++i) {
            if (f.type == CFG_I32) {
                // p is a plain byte pointer, so the value is copied out with memcpy, which asks
                // nothing of alignment or type; the stream then decides the byte order in the
                // file.
                int32_t v;
                memcpy(&v, p + 4 * i, 4);
                s.WriteI32(v);
            } else if (f.type == CFG_U16) {
                uint16_t v;
                memcpy(&v, p + 2 * i, 2);
                s.WriteU16(v);
            } else {
                s.WriteU8(p[i]);
            }
        }
    }
}

void Cfg_FromBytes(const uint8_t in[CFG_BLOCK_SIZE], ConfigBlock* block) {
    DataStream s;
    // The cast is there only because OpenMemory takes a writable pointer; the loop below does
    // nothing but read from the stream.
    s.OpenMemory(const_cast<uint8_t*>(in), CFG_BLOCK_SIZE);
    for (const CfgField& f : kFields) {
        uint8_t* p = FieldAt(block, f);
        for (uint32_t i = 0; i < f.count; ++i) {
            if (f.type == CFG_I32) {
                const int32_t v = s.ReadI32();
                memcpy(p + 4 * i, &v, 4);
            } else if (f.type == CFG_U16) {
                const uint16_t v = s.ReadU16();
                memcpy(p + 2 * i, &v, 2);
            } else {
                p[i] = s.ReadU8();
            }
        }
    }
    // The range rules run once every field is in place, so a block obtained through this function
    // has them applied wherever its bytes came from.
    ClampLoaded(block);
}

int Cfg_ReadFile(const char* path, ConfigBlock* block) {
    // The defaults go in first so that each early return below leaves a complete, usable block.
    // Whatever the caller had in block is lost even when the file is refused.
    Cfg_SetDefaults(block);
    DataStream file;
    if (!path || !*path || !file.OpenFile(path, 0)) {
        Sys_DebugPrint("Cfg_Load: %s does not open; the defaults are used", path ? path : "");
        return 0;
    }
    const uint32_t version = file.ReadU32();
    const uint32_t size = file.ReadU32();
    if (version != CFG_VERSION || size != CFG_BLOCK_SIZE) {
        Sys_DebugPrint(
            "Cfg_Load: %s has version %u and size %u, not %u and %u; the defaults are "
            "used",
            path, version, size, CFG_VERSION, CFG_BLOCK_SIZE);
        return 0;
    }
    // The end position gives the file's length; the stream then goes back to offset 8, just past
    // the version and size words.
    file.Seek(0, 2);
    const uint32_t end = file.Tell();
    file.Seek(8, 0);
    // The test against 8 keeps the unsigned subtraction from wrapping on a short file. The cap,
    // 320 + 426488 = 426808 bytes, bounds the allocation however large the file is.
    const uint32_t want = end > 8 ? std::min(end - 8, kMaxPackedSize) : 0;
    std::vector<uint8_t> packed(want);
    const uint32_t got = file.Read(packed.data(), want);
    file.Close();

    // Decoding goes into a buffer of its own, so a stream that fails halfway leaves the defaults
    // in block untouched.
    std::vector<uint8_t> bytes(CFG_BLOCK_SIZE);
    HuffmanCodec codec;
    codec.Decode(bytes.data(), CFG_BLOCK_SIZE, packed.data(), got);
    if (codec.LastFault() != HuffmanCodec::HUFF_OK) {
        Sys_DebugPrint("Cfg_Load: %s has a damaged packed block (%s); the defaults are used", path,
                       codec.LastFault() == HuffmanCodec::HUFF_BAD_TREE
                           ? "more than 255 internal nodes"
                           : "codes past the end of the file");
        return 0;
    }
    Cfg_FromBytes(bytes.data(), block);
    return 1;
}

int Cfg_WriteFile(const char* path, const ConfigBlock& block) {
    if (!path || !*path)
        return 0;
    std::vector<uint8_t> bytes(CFG_BLOCK_SIZE);
    Cfg_ToBytes(block, bytes.data());
    // Room for the 8 header bytes and the codec's worst case. Only 8 + packed bytes of it are
    // written out.
    std::vector<uint8_t> file(8 + HuffmanCodec::MaxEncodedSize(CFG_BLOCK_SIZE));
    DataStream head;
    head.OpenMemory(file.data(), 8);
    head.WriteU32(CFG_VERSION);
    head.WriteU32(CFG_BLOCK_SIZE);
    HuffmanCodec codec;
    const uint32_t packed =
        codec.Encode(file.data() + 8, (uint32_t)(file.size() - 8), bytes.data(), CFG_BLOCK_SIZE);
    return ReplaceFile(path, file.data(), 8 + packed);
}

int Cfg_Load() {
    const std::string path = Path_Make("%s", kConfigFile);
    // The file is read straight into Config. When it is refused, Config holds the defaults, but
    // this function returns without handing any maps to the input.
    if (!Cfg_ReadFile(path.c_str(), &Config))
        return 0;
    Inp_Init(&GameInput, Config.keyMap, Config.padMap);
    return 1;
}

int Cfg_Save() {
    const std::string path = Path_Make("%s", kConfigFile);
    return Cfg_WriteFile(path.c_str(), Config);
}

void Cfg_SetDefaultColour(int32_t i) {
    // The check is needed here as well as in BuildColours, because the memcpy indexes both tables
    // before that function is reached. The change stays in memory until something calls Cfg_Save.
    if (i < 0 || i >= 9)
        return;
    memcpy(Config.colourTriplet[i], kDefaultTriplets[i], sizeof Config.colourTriplet[i]);
    Cfg_BuildColours(i);
}

void Cfg_BuildColours(int32_t i) {
    BuildColours(&Config, i);
}

void Adv_SetVisualSeen(int32_t visual, int32_t value) {
    if (visual < 0 || visual >= CFG_VISUAL_COUNT) {
        Sys_DebugPrint("Adv_SetVisualSeen: visual %d is out of range", visual);
        return;
    }
    // Flags 0 to 592 lie in the first run, and the second starts again from zero: visual 600 is
    // visualSeen2[7], and the last, 715, is visualSeen2[122].
    if (visual < CFG_VISUALS_FIRST)
        Config.visualSeen[visual] = value;
    else
        Config.visualSeen2[visual - CFG_VISUALS_FIRST] = value;
    // Clearing a flag changes memory only; it reaches the file with the next save.
    if (value)
        Cfg_Save();
}

void Adv_SetVisualsSeen(int32_t first, int32_t last) {
    int32_t saves = 0;
    for (int32_t v = first; v <= last; ++v) {
        if (v < 0 || v >= CFG_VISUAL_COUNT) {
            Sys_DebugPrint("Adv_SetVisualSeen: visual %d is out of range", v);
            continue;
        }
        if (v < CFG_VISUALS_FIRST)
            Config.visualSeen[v] = 1;
        else
            Config.visualSeen2[v - CFG_VISUALS_FIRST] = 1;
        // Counts the flags set, which is the number of save attempts allowed below. Visuals out of
        // range add nothing, so a range with no valid visual does not save at all.
        ++saves;
    }
    // The first save that succeeds ends the loop. With three flags set, a working disk means one
    // save, and a failing one means three attempts.
    while (saves-- > 0 && !Cfg_Save()) {
    }
}

int32_t Adv_IsVisualSeen(int32_t visual) {
    // An index out of range reads as not seen and, unlike in the setter, prints no debug line.
    if (visual < 0 || visual >= CFG_VISUAL_COUNT)
        return 0;
    return visual < CFG_VISUALS_FIRST ? Config.visualSeen[visual]
                                      : Config.visualSeen2[visual - CFG_VISUALS_FIRST];
}
