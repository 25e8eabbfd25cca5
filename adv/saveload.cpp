// Save files: the writer, the reader with its checks, the automatic ring
// and the slot headers (see adv/saveload.h).
#include "adv/saveload.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "adv/advgame.h"
#include "adv/backlog.h"
#include "adv/config.h"
#include "adv/image.h"
#include "adv/infotables.h"
#include "adv/message.h"
#include "adv/screenclasses.h"
#include "adv/screenobject.h"
#include "adv/scriptvm.h"
#include "adv/sound.h"
#include "adv/text.h"
#include "battle/snapshot.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "platform/host/host_files.h"
#include "platform/io/archives.h"
#include "platform/io/codec.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/sjis.h"

// Turns the live game record and a battle snapshot into slot files and back, and keeps SlotHeaders
// as the in-memory picture of the listed slots. A save builds a header, copies Save, adjusts the
// copy, packs record and snapshot separately and commits the file before the shown header changes.
// Save_ReadFile is the one path for parsing a save: slot checks, the header list and loading go
// through it, so a slot is listed by the same rules that decide whether it loads. Adv_LoadGame
// needs that check to pass before it resets the game, then rebuilds sound, pictures, message and
// wait screen from Save in a fixed order.
SaveSlotHeader SlotHeaders[SAVE_LISTED_SLOTS];

namespace {

constexpr const char* kSaveFolder = "Save";
constexpr uint32_t kMaxFileSize = 4u << 20;  // far above any file the writer makes
constexpr int32_t kSeFail = 3;
constexpr int32_t kSeSave = 5;

void Trace(const char* kind, int32_t slot, const char* what) {
    Host_Trace(kind, std::to_string(slot) + " " + what);
}

// False both when the path cannot be queried and when it names something other than a plain file,
// such as a folder.
bool FileExists(const char* path) {
    HostFileInfo info;
    return Host_Stat(path, &info) && info.kind == HOST_KIND_FILE;
}

// Copies text into a field of size bytes, cut at a character boundary so
// that a zero byte always follows.
void CopyField(char* field, size_t size, const char* text) {
    std::memset(field, 0, size);
    if (!text)
        return;
    // At most size - 1 bytes are copied, so the zeros set above still end the text when it is too
    // long for the field.
    const size_t n = Sjis_FitLength(text, size - 1);
    std::memcpy(field, text, n);
}

// A text field read from a file: zero-terminated within its size.
void TerminateField(char* field, size_t size) {
    field[size - 1] = '\0';
}

// --- The SaveState, field by field ------------------------------------------

void WriteText(DataStream* out, const char* field, uint32_t size) {
    // The whole field is written, not just the text in it, so the next field starts at the same
    // offset however short the text is.
    out->Write(field, size);
}

// The order and widths here are the file layout and must mirror ReadSaveState exactly. Neither
// side stores names or tags, so a field added, moved or resized on one side shifts everything read
// after it.
void WriteSaveState(DataStream* out, const SaveState& s) {
    for (const BacklogRecord& r : s.backlog) {
        out->WriteU32(r.speaker);
        out->WriteI32(r.face);
        WriteText(out, r.text, BACKLOG_TEXT_SIZE);
    }
    WriteText(out, s.scriptName, SCRIPT_FILE_NAME_SIZE);
    for (const auto& t : s.choiceText)
        WriteText(out, t, CHOICE_TEXT_SIZE);
    for (const auto& t : s.soundName)
        WriteText(out, t, SOUND_NAME_SIZE);
    WriteText(out, s.msgText, MSG_TEXT_SIZE);
    WriteText(out, s.msgName, MSG_NAME_SIZE);
    for (int32_t v : s.soundVolume)
        out->WriteI32(v);
    for (int32_t v : s.standKind)
        out->WriteI32(v);
    for (int32_t v : s.GameVars)
        out->WriteI32(v);
    out->WriteU32(s.waitState);
    out->WriteI32(s.screenFill);
    out->WriteU16(s.fillColour);
    // Fills the 16-bit colour up to four bytes; ReadSaveState skips the same two.
    out->WriteZeros(2);
    for (int32_t v : {s.scriptIndex, s.scriptLabel, s.commandCount})
        out->WriteI32(v);
    out->WriteU32(s.msgSpeaker);
    for (int32_t v : {s.msgFace, s.background, s.bgLevel, s.brightness})
        out->WriteI32(v);
    for (int32_t v : s.bgParams)
        out->WriteI32(v);
    out->WriteI32(s.bgm);
    out->WriteI32(s.bgmVolume);
    // A twelve-byte gap between bgmVolume and shakePower. ReadSaveState seeks over it, so it must
    // stay the same length on both sides.
    out->WriteZeros(12);
    out->WriteI32(s.shakePower);
    out->WriteU32(s.shakeMode);
    for (int32_t v : {s.waveAmp, s.waveSpeed, s.zoom, s.zoomX, s.zoomY, s.chapter, s.messageWindow,
                      s.mapAutoSaved, s.charSelMask, s.charSelCount, s.charSelDone})
        out->WriteI32(v);
}

// The last byte is overwritten with zero even when the file filled the field, so later string
// calls on it stop inside the field.
void ReadText(DataStream* in, char* field, uint32_t size) {
    in->Read(field, size);
    TerminateField(field, size);
}

// Clears the record first, then reads in the order WriteSaveState wrote. Values are taken as they
// come; the wait state, the script and the snapshot are judged afterwards in Save_ReadFile.
void ReadSaveState(DataStream* in, SaveState* s) {
    std::memset(s, 0, sizeof *s);
    for (BacklogRecord& r : s->backlog) {
        r.speaker = in->ReadU32();
        r.face = in->ReadI32();
        in->Read(r.text, BACKLOG_TEXT_SIZE);  // Adv_RestoreBacklog cuts these
    }
    ReadText(in, s->scriptName, SCRIPT_FILE_NAME_SIZE);
    for (auto& t : s->choiceText)
        ReadText(in, t, CHOICE_TEXT_SIZE);
    for (auto& t : s->soundName)
        ReadText(in, t, SOUND_NAME_SIZE);
    ReadText(in, s->msgText, MSG_TEXT_SIZE);
    ReadText(in, s->msgName, MSG_NAME_SIZE);
    for (int32_t& v : s->soundVolume)
        v = in->ReadI32();
    for (int32_t& v : s->standKind)
        v = in->ReadI32();
    for (int32_t& v : s->GameVars)
        v = in->ReadI32();
    s->waitState = in->ReadU32();
    s->screenFill = in->ReadI32();
    s->fillColour = in->ReadU16();
    // Steps over the two filler bytes after the colour, counted from the current position.
    in->Seek(2, 1);
    for (int32_t* v : {&s->scriptIndex, &s->scriptLabel, &s->commandCount})
        *v = in->ReadI32();
    s->msgSpeaker = in->ReadU32();
    for (int32_t* v : {&s->msgFace, &s->background, &s->bgLevel, &s->brightness})
        *v = in->ReadI32();
    for (int32_t& v : s->bgParams)
        v = in->ReadI32();
    s->bgm = in->ReadI32();
    s->bgmVolume = in->ReadI32();
    in->Seek(12, 1);
    s->shakePower = in->ReadI32();
    s->shakeMode = in->ReadU32();
    for (int32_t* v :
         {&s->waveAmp, &s->waveSpeed, &s->zoom, &s->zoomX, &s->zoomY, &s->chapter,
          &s->messageWindow, &s->mapAutoSaved, &s->charSelMask, &s->charSelCount, &s->charSelDone})
        *v = in->ReadI32();
}

// Thumbnail rows, caption, chapter, colour and time, in the order ReadHeader expects. Only listed
// slots get a header through here; for the others Adv_SaveGameAs writes the same number of zero
// bytes.
void WriteHeader(DataStream* out, const SaveSlotHeader& h) {
    for (const auto& row : h.thumbnail)
        for (uint16_t p : row)
            out->WriteU16(p);
    out->Write(h.caption, SAVE_CAPTION_SIZE);
    out->WriteI32(h.chapter);
    out->WriteI32(h.captionColour);
    for (uint32_t v : {h.year, h.month, h.day, h.hour, h.minute, h.second})
        out->WriteU32(v);
}

void ReadHeader(DataStream* in, SaveSlotHeader* h) {
    for (auto& row : h->thumbnail)
        for (uint16_t& p : row)
            p = in->ReadU16();
    ReadText(in, h->caption, SAVE_CAPTION_SIZE);
    h->chapter = in->ReadI32();
    h->captionColour = in->ReadI32();
    for (uint32_t* v : {&h->year, &h->month, &h->day, &h->hour, &h->minute, &h->second})
        *v = in->ReadU32();
    // A colour outside 0 to CAPTION_COLOUR_PLAIN becomes the plain one, so a bad value in the file
    // costs only the caption's colour and not the slot.
    if (h->captionColour < 0 || h->captionColour > CAPTION_COLOUR_PLAIN)
        h->captionColour = CAPTION_COLOUR_PLAIN;
}

// A wait state the game stores: none, or one reason (WAIT_STOPPED up to
// WAIT_BG_SCROLL, the message display's own ones among them). Any other
// word would hold the script for good after a load.
bool KnownWaitState(uint32_t wait) {
    // wait & (wait - 1) clears the lowest set bit, so the result is zero only for no bit or a
    // single one. 4 & 3 is 0 and passes, 6 & 5 is 4 and is refused, and 0 passes as no wait at
    // all.
    return wait <= WAIT_BG_SCROLL && (wait & (wait - 1)) == 0;
}

// Why the saved script would not run again after the load, or null: the
// restart opens it from the adventure's archive only (a name from a file
// is never taken as a path) and jumps to the saved label, and a script
// that does not open or lacks the label would leave the loaded scene with
// nothing to run.
const char* SavedScriptFault(const SaveState& s) {
    if (s.scriptName[0] == '\0')
        return "the save names no script";
    if (!AdvArchive)
        return "no adventure archive to open the saved script from";
    // The result has three cases: 1 means the script opens and has the label, 0 means it does not
    // open, and anything else is reported as a missing label.
    switch (ScriptVM::CheckStart(AdvArchive, s.scriptName, s.scriptLabel)) {
        case 1:
            return nullptr;
        case 0:
            return "the saved script does not open";
        default:
            return "the saved script has no such label";
    }
}

// Chapter -1 marks a slot as empty. Zeroing alone would not do, because 0 passes as a chapter
// number elsewhere in this code.
void EmptyHeader(SaveSlotHeader* h) {
    std::memset(h, 0, sizeof *h);
    h->chapter = -1;
}

// Packs size bytes; the packed bytes.
std::vector<uint8_t> Pack(const uint8_t* data, uint32_t size) {
    // The buffer starts at the codec's largest possible output and is cut to the size Encode
    // returns, so the vector's size is the length word that goes into the file.
    std::vector<uint8_t> out(HuffmanCodec::MaxEncodedSize(size));
    HuffmanCodec codec;
    out.resize(codec.Encode(out.data(), uint32_t(out.size()), data, size));
    return out;
}

// The whole file at path, up to kMaxFileSize bytes; null when read, else
// why not.
const char* ReadFileBytes(const char* path, std::vector<uint8_t>* bytes) {
    DataStream in(path, 0);
    if (!in.IsOpen())
        return "the file does not open";
    // The size comes from seeking to the end and asking for the position, and is checked before
    // the buffer is allocated. The second seek goes back to the start for the read.
    in.Seek(0, 2);
    const uint32_t size = in.Tell();
    if (size > kMaxFileSize)
        return "the file is too large";
    in.Seek(0, 0);
    bytes->resize(size);
    if (in.Read(bytes->data(), size) != size)
        return "the file does not read";
    return nullptr;
}

// --- Captions ---------------------------------------------------------------

struct RouteCaption {
    int32_t route;
    // Must hold exactly one %d, since BuildCaption passes it to snprintf with a single number.
    const char* format;
    int32_t colour;
};
// Searched by route, not by position, so the numbers may have gaps, as between 6 and 102. A route
// not listed here gets kBadEndCaption.
constexpr RouteCaption kRouteCaptions[] = {
    {0, "【ハーレム編クリア　%d周目】", 0}, {1, "【Mirel編 TRUE END クリア　%d周目】", 1},
    {2, "【Lusa編クリア　%d周目】", 2},     {3, "【Bexa編クリア　%d周目】", 3},
    {4, "【Kesra編クリア　%d周目】", 4},    {5, "【Rinne編クリア　%d周目】", 5},
    {6, "【Nolwe編クリア　%d周目】", 6},    {102, "【Mirel編 NORMAL END クリア　%d周目】", 1},
};
constexpr const char* kBadEndCaption = "【バッドエンド　%d周目】";

// Picks the caption from what is on screen, first match wins: an open message, a choice list, a
// map, then the wait state, and finally the chapter title. The wait state is a parameter because
// the caller may store another one than the live ScriptWaitState.
void BuildCaption(SaveSlotHeader* h, uint32_t waitState) {
    char text[256] = {};
    // Speakers 0 to 19 serve directly as the colour number and higher ones fall back to 0. The
    // value only lasts when a message is showing; the other cases set a colour again below.
    h->captionColour = Save.msgSpeaker < 20 ? int32_t(Save.msgSpeaker) : 0;
    if (const auto* message = static_cast<const TextObject*>(MessageTextObj)) {
        CopyField(h->caption, SAVE_CAPTION_SIZE, message->Excerpt());
        return;
    }
    h->captionColour = CAPTION_COLOUR_PLAIN;
    if (CurrentChoiceList) {
        snprintf(text, sizeof text, "%s", "【選択肢】");
    } else if (CurrentSelectMap) {
        snprintf(text, sizeof text, "%s", "【マップ選択】");
    } else if (waitState == WAIT_BATTLE_START) {
        snprintf(text, sizeof text, "%s", "【バトル開始】");
    } else if (waitState == WAIT_SLOT_LIST) {
        const char* format = kBadEndCaption;
        for (const RouteCaption& r : kRouteCaptions) {
            if (r.route == Save.GameVars[36]) {
                format = r.format;
                h->captionColour = r.colour;
            }
        }
        snprintf(text, sizeof text, format, Save.GameVars[8]);
    } else {
        // The chapter is checked against the table before it is used as an index; outside it the
        // title is empty and the caption is just the two dashes.
        const char* title = Save.chapter >= 0 && Save.chapter < CHAPTERINFO_COUNT
                                ? ChapterInfo[Save.chapter].title
                                : "";
        // The title may fill its array without a closing zero, so it is copied by bounded length
        // into a zeroed buffer one byte longer before %s reads it.
        char safe[sizeof ChapterInfo[0].title + 1] = {};
        std::memcpy(safe, title, strnlen(title, sizeof ChapterInfo[0].title));
        snprintf(text, sizeof text, "－%s－", safe);
    }
    CopyField(h->caption, SAVE_CAPTION_SIZE, text);
}

// Draws the scene before locking the image, since the pixels are read right after. If there is
// nothing to draw with or the lock fails, the thumbnail stays as the caller zeroed it and the save
// goes on.
void BuildThumbnail(SaveSlotHeader* h) {
    if (!ObjManager || !ScreenImage)
        return;
    ObjManager->DrawScene(1);
    if (!ScreenImage->Lock())
        return;
    Save_Thumbnail(ScreenImage->pixels, ScreenImage->pitch, ScreenImage->Width(),
                   ScreenImage->Height(), PixelFormat, h->thumbnail);
    ScreenImage->Unlock();
}

// Copies the file of slot from to slot to, atomically. 1 done.
int CopySlotFile(int32_t from, int32_t to) {
    char src[32], dst[32];
    Save_SlotPath(from, src, sizeof src);
    Save_SlotPath(to, dst, sizeof dst);
    std::vector<uint8_t> bytes;
    // The source is read completely before the target is written, so a source that is missing or
    // over the size limit leaves the target alone. The contents are copied unchecked; they are
    // judged when the copy is read.
    if (ReadFileBytes(src, &bytes))
        return 0;
    return Host_WriteFileAtomic(dst, bytes.data(), bytes.size());
}

void RefreshShownSlot(int32_t slot, int32_t delta) {
    // The slot buttons redraw from SlotHeaders themselves when they are
    // drawn next; a page that shows the slot is told through the hook.
    if (Save_SlotShown)
        Save_SlotShown(slot, delta);
}

}  // namespace

// Null when no page listens. A delta of -1 tells that a ring entry was filled from the slot before
// it, and 0 that the first ring slot was refreshed in place.
void (*Save_SlotShown)(int32_t slot, int32_t delta) = nullptr;

// File numbers start at one: slot 0 is Save\Save001.dat and slot 9 is Save\Save010.dat. With no
// buffer or a size of zero nothing is written.
void Save_SlotPath(int32_t slot, char* out, size_t size) {
    if (out && size)
        snprintf(out, size, "Save\\Save%03d.dat", slot + 1);
}

// Shrinks the picture to a fifth by averaging each 5 by 5 block per colour channel. The output is
// cleared first, so blocks that do not fit wholly inside the picture stay zero. Pitch counts
// 16-bit pixels, not bytes, because it indexes the pixel array directly.
void Save_Thumbnail(const uint16_t* pixels, int32_t pitch, int32_t width, int32_t height,
                    const PixelFormatInfo& f, uint16_t (*out)[THUMB_WIDTH]) {
    for (int32_t ty = 0; ty < THUMB_HEIGHT; ++ty)
        for (int32_t tx = 0; tx < THUMB_WIDTH; ++tx)
            out[ty][tx] = 0;
    if (!pixels)
        return;
    for (int32_t ty = 0; ty < THUMB_HEIGHT; ++ty) {
        const int32_t y0 = ty * 5;
        if (y0 + 5 > height)
            break;
        for (int32_t tx = 0; tx < THUMB_WIDTH; ++tx) {
            const int32_t x0 = tx * 5;
            if (x0 + 5 > width)
                break;
            uint32_t r = 0, g = 0, b = 0;
            for (int32_t y = y0; y < y0 + 5; ++y) {
                for (int32_t x = x0; x < x0 + 5; ++x) {
                    // The row offset is computed in 64 bits so that a tall picture with a wide
                    // pitch cannot overflow the index.
                    const uint16_t p = pixels[int64_t(y) * pitch + x];
                    // Each channel is widened by its loss before summing and narrowed again when
                    // packed. With five bits and a loss of 3, a full 31 counts as 248; thirteen
                    // such pixels and twelve of 0 sum to 3224, average 128 and pack as 16.
                    r += uint32_t((p & f.maskR) >> f.shiftR) << f.lossR;
                    g += uint32_t((p & f.maskG) >> f.shiftG) << f.lossG;
                    b += uint32_t((p & f.maskB) >> f.shiftB) << f.lossB;
                }
            }
            r /= 25;
            g /= 25;
            b /= 25;
            out[ty][tx] = uint16_t(((r >> f.lossR) << f.shiftR) | ((g >> f.lossG) << f.shiftG) |
                                   ((b >> f.lossB) << f.shiftB));
        }
    }
}

// ===========================================================================
// Reading and checking.

int Save_ReadFile(const char* path, const SaveFileParts& parts, const char** why) {
    auto fail = [why](const char* r) {
        if (why)
            *why = r;
        return 0;
    };
    // Set at the start so that why is a valid string after success too; a failure then replaces
    // it.
    if (why)
        *why = "";
    std::vector<uint8_t> bytes;
    if (const char* r = ReadFileBytes(path, &bytes))
        return fail(r);
    const uint32_t size = uint32_t(bytes.size());
    // Room for both length words is required here, which also keeps the subtraction in the first
    // length check from wrapping below zero.
    if (size < SAVE_BLOCKS_OFFSET + 8)
        return fail("the file is too short");

    DataStream file;
    file.OpenMemory(bytes.data(), size);
    if (file.ReadU32() != SAVE_FILE_VERSION)
        return fail("not a save file (version word)");
    if (file.ReadU32() != SAVE_UNPACKED_SIZE)
        return fail("not a save file (size word)");
    // The header is filled before the packed blocks are checked, so it can hold data even when the
    // call fails. Save_LoadSlotHeaders blanks it in that case. State and snapshot are handed over
    // only at the end.
    if (parts.header)
        ReadHeader(&file, parts.header);
    file.Seek(int32_t(SAVE_BLOCKS_OFFSET), 0);
    const uint32_t len1 = file.ReadU32();
    // The 8 covers both length words. If 108 bytes follow SAVE_BLOCKS_OFFSET, len1 may be at most
    // 100; the second length word then ends exactly at the end of the file and len2 must be 0.
    if (len1 > size - SAVE_BLOCKS_OFFSET - 8)
        return fail("the saved state runs past the end of the file");
    const uint32_t at1 = SAVE_BLOCKS_OFFSET + 4;
    file.Seek(int32_t(at1 + len1), 0);
    const uint32_t len2 = file.ReadU32();
    const uint32_t at2 = at1 + len1 + 4;
    // at2 cannot exceed size after the first check, so this subtraction does not wrap either.
    if (len2 > size - at2)
        return fail("the battle snapshot runs past the end of the file");

    HuffmanCodec codec;
    std::unique_ptr<uint8_t[]> state(new uint8_t[SAVE_STATE_SIZE]());
    codec.Decode(state.get(), SAVE_STATE_SIZE, bytes.data() + at1, len1);
    // Asked after each block, before the codec is used again, so the reason given names the block
    // that failed.
    if (codec.LastFault() != HuffmanCodec::HUFF_OK)
        return fail("the saved state does not unpack");
    std::unique_ptr<uint8_t[]> snapshot(new uint8_t[BAT_SNAPSHOT_SIZE]());
    codec.Decode(snapshot.get(), BAT_SNAPSHOT_SIZE, bytes.data() + at2, len2);
    if (codec.LastFault() != HuffmanCodec::HUFF_OK)
        return fail("the battle snapshot does not unpack");
    auto record = std::make_unique<SaveState>();
    {
        DataStream s;
        s.OpenMemory(state.get(), SAVE_STATE_SIZE);
        ReadSaveState(&s, record.get());
    }
    // Checked before the script, since a record with an unknown wait would stay stuck even if its
    // script opened.
    if (!KnownWaitState(record->waitState))
        return fail("the saved wait state is not one the game has");
    const char* snapWhy = nullptr;
    if (!Bat_CheckSnapshot(snapshot.get(), &snapWhy))
        return fail(snapWhy && *snapWhy ? snapWhy : "the battle snapshot is damaged");
    if (const char* r = SavedScriptFault(*record))
        return fail(r);
    // Reached only when every check has passed, so a caller's state and snapshot are either both
    // good or untouched.
    if (parts.state)
        *parts.state = *record;
    if (parts.snapshot)
        std::memcpy(parts.snapshot, snapshot.get(), BAT_SNAPSHOT_SIZE);
    return 1;
}

// Runs the full read with nowhere to put the parts, so a slot that passes meets the same
// conditions Adv_LoadGame applies to the file.
int Save_CheckSlot(int32_t slot, const char** why) {
    if (slot < 0 || slot >= SAVE_SLOT_COUNT) {
        if (why)
            *why = "no such slot";
        return 0;
    }
    char path[32];
    Save_SlotPath(slot, path, sizeof path);
    return Save_ReadFile(path, SaveFileParts{}, why);
}

// Leftover temporary files are cleared for all slots, the unlisted retry files included; headers
// are then read only for the listed ones.
void Save_LoadSlotHeaders() {
    for (int32_t slot = 0; slot < SAVE_SLOT_COUNT; ++slot) {
        char path[32];
        Save_SlotPath(slot, path, sizeof path);
        Host_RemoveStaleTemps(path);
        if (slot >= SAVE_LISTED_SLOTS)
            continue;
        SaveSlotHeader* h = &SlotHeaders[slot];
        const char* why = "";
        if (!Save_ReadFile(path, SaveFileParts{h, nullptr, nullptr}, &why)) {
            // A missing file is an ordinary empty slot and is not logged. Only a file that exists
            // but is refused leaves a debug line.
            if (FileExists(path))
                Sys_DebugPrint("save slot %d: %s; shown as empty", slot, why);
            EmptyHeader(h);
        }
    }
}

// ===========================================================================
// Writing.

int Adv_SaveGameAs(int32_t slot, uint32_t waitState) {
    if (slot < 0 || slot >= SAVE_SLOT_COUNT) {
        Sys_DebugPrint("SaveGame: slot %d is out of range", slot);
        return 0;
    }
    Trace("save", slot, "begin");
    char path[32];
    Save_SlotPath(slot, path, sizeof path);
    Host_CreateDirectory(kSaveFolder);
    // Keeps the old file in the automatic ring before it is overwritten, so this must come before
    // the new file is opened. Passing a slot number makes Adv_AutoSave copy the file rather than
    // save the live game, so the two functions do not call each other endlessly. Its result is
    // ignored: the save goes on even if the copy fails.
    if (Config.optAutoSaveOverwrite && slot < SAVE_PLAYER_SLOTS && FileExists(path))
        Adv_AutoSave(slot);

    auto header = std::make_unique<SaveSlotHeader>();
    std::memset(header.get(), 0, sizeof *header);
    // Unlisted slots skip the caption, time and thumbnail, and with them the extra drawing of the
    // scene.
    if (slot < SAVE_LISTED_SLOTS) {
        header->chapter = Save.chapter;
        BuildCaption(header.get(), waitState);
        HostLocalTime t;
        Host_LocalTime(&t);
        header->year = uint32_t(t.year);
        header->month = uint32_t(t.month);
        header->day = uint32_t(t.day);
        header->hour = uint32_t(t.hour);
        header->minute = uint32_t(t.minute);
        header->second = uint32_t(t.second);
        BuildThumbnail(header.get());
    }

    // The record as it is stored; the live one is not changed by a save.
    auto record = std::make_unique<SaveState>(Save);
    // The wait state, message text, backlog and face are set on the copy, because their current
    // values come from the parameter and the screen objects rather than from Save.
    record->waitState = waitState;
    const auto* message = static_cast<const TextObject*>(MessageTextObj);
    CopyField(record->msgText, MSG_TEXT_SIZE, message ? message->text.c_str() : "");
    const int32_t lines = Adv_BacklogCount();
    // Records past the number in use are zeroed so old lines do not reach the file. With three
    // lines, records 3 onward are cleared; a negative count clears them all.
    for (int32_t i = lines < 0 ? 0 : lines; i < BACKLOG_COUNT; ++i)
        std::memset(&record->backlog[i], 0, sizeof record->backlog[i]);
    if (FaceIconObj)
        record->msgFace = FaceIconObj->kind;

    // Zeroed so that bytes WriteSaveState does not reach are the same in each save.
    std::unique_ptr<uint8_t[]> plain(new uint8_t[SAVE_STATE_SIZE]());
    {
        DataStream s;
        s.OpenMemory(plain.get(), SAVE_STATE_SIZE);
        WriteSaveState(&s, *record);
    }
    const std::vector<uint8_t> packed1 = Pack(plain.get(), SAVE_STATE_SIZE);
    std::unique_ptr<uint8_t[]> snapshot(new uint8_t[BAT_SNAPSHOT_SIZE]());
    Bat_SaveSnapshot(snapshot.get());
    const std::vector<uint8_t> packed2 = Pack(snapshot.get(), BAT_SNAPSHOT_SIZE);

    // The header goes to the file in one write: field by field its
    // thumbnail alone would be twelve thousand of them.
    std::unique_ptr<uint8_t[]> head(new uint8_t[SAVE_HEADER_SIZE]());
    // For an unlisted slot the block stays zero but keeps its full size, so the packed blocks
    // begin at the same offset in every file.
    if (slot < SAVE_LISTED_SLOTS) {
        DataStream s;
        s.OpenMemory(head.get(), SAVE_HEADER_SIZE);
        WriteHeader(&s, *header);
    }

    DataStream out;
    if (!out.OpenFileAtomic(path)) {
        Sys_DebugPrint("SaveGame: %s cannot be created", path);
        Trace("save", slot, "failed");
        return 0;
    }
    out.WriteU32(SAVE_FILE_VERSION);
    out.WriteU32(SAVE_UNPACKED_SIZE);
    out.Write(head.get(), SAVE_HEADER_SIZE);
    // A non-zero value pauses the save between the header and the packed blocks, while the file is
    // still uncommitted.
    if (const uint32_t stall = Host_SaveStallMs())
        Host_SleepRealMs(stall);
    out.WriteU32(uint32_t(packed1.size()));
    out.Write(packed1.data(), uint32_t(packed1.size()));
    out.WriteU32(uint32_t(packed2.size()));
    out.Write(packed2.data(), uint32_t(packed2.size()));
    // Failed writes are not checked one by one; this result decides whether the save counts.
    if (!out.Commit()) {
        Sys_DebugPrint("SaveGame: %s could not be written", path);
        Trace("save", slot, "failed");
        return 0;
    }
    // Updated only after the commit, so a failed save leaves the list showing what the slot held
    // before.
    if (slot < SAVE_LISTED_SLOTS)
        SlotHeaders[slot] = *header;
    Trace("save", slot, "ok");
    return 1;
}

// Saves with the wait the script is in now; callers that need another wait stored use
// Adv_SaveGameAs.
int Adv_SaveGame(int32_t slot) {
    return Adv_SaveGameAs(slot, ScriptWaitState);
}

// Makes room at the front of the ring, then fills the first slot: from the live game when source
// is negative, else by copying the source slot's file. Returns 1 only if that first slot was
// filled.
int Adv_AutoSave(int32_t source) {
    Host_CreateDirectory(kSaveFolder);
    // Runs from the oldest entry down, so each file is copied onward before it is overwritten.
    // Going upward would spread the first file over the whole ring.
    for (int32_t n = SAVE_AUTO_LAST; n > SAVE_AUTO_FIRST; --n) {
        char older[32];
        Save_SlotPath(n - 1, older, sizeof older);
        if (!FileExists(older))
            continue;
        if (CopySlotFile(n - 1, n)) {
            // The header moves only together with its file, so the list and the files stay in step
            // when a copy fails.
            SlotHeaders[n] = SlotHeaders[n - 1];
            RefreshShownSlot(n, -1);
        }
    }
    int ok = 0;
    if (source < 0) {
        ok = Adv_SaveGame(SAVE_AUTO_FIRST);
    } else if (source < SAVE_LISTED_SLOTS) {
        // Copying the file keeps the source's own caption, time and thumbnail. A source at or
        // beyond SAVE_LISTED_SLOTS has no header to pass on and makes no new entry.
        ok = CopySlotFile(source, SAVE_AUTO_FIRST);
        if (ok)
            SlotHeaders[SAVE_AUTO_FIRST] = SlotHeaders[source];
    }
    RefreshShownSlot(SAVE_AUTO_FIRST, 0);
    if (ok && AdvGame)
        AdvGame->ShowNotice("オートセーブしました", 0);
    return ok;
}

// ===========================================================================
// Loading.

int Adv_LoadGame(int32_t slot) {
    if (slot < 0 || slot >= SAVE_SLOT_COUNT || !AdvGame) {
        Trace("load", slot, "refused");
        return 0;
    }
    char path[32];
    Save_SlotPath(slot, path, sizeof path);
    auto state = std::make_unique<SaveState>();
    std::unique_ptr<uint8_t[]> snapshot(new uint8_t[BAT_SNAPSHOT_SIZE]());
    const char* why = "";
    // The whole file is read and checked before anything in the game is touched, so a refused load
    // leaves the running scene as it was.
    if (!Save_ReadFile(path, SaveFileParts{nullptr, state.get(), snapshot.get()}, &why)) {
        Sys_DebugPrint("LoadGame: %s refused: %s", path, why);
        Trace("load", slot, "refused");
        return 0;
    }
    AdventureGame* g = AdvGame;
    Adv_ShowLoadingScreen();
    // The reset comes before Save is replaced, so nothing it does to the record can overwrite the
    // loaded values. The steps after it read from Save.
    g->ResetGameState();
    Save = *state;
    Bat_LoadSnapshot(snapshot.get());

    g->ApplySavedEffects();

    Adv_RestoreBacklog();
    // A negative number means no music was playing, and whatever still sounds is stopped.
    if (Save.bgm >= 0)
        Bgm_PlayFade(Save.bgm, 50, Save.bgmVolume, 0, 0);
    else
        Bgm_Stop();
    for (int32_t i = 0; i < SOUND_SLOT_COUNT; ++i) {
        // Slots without a name had no sound, and a slot that already holds an object is left alone
        // rather than having its pointer overwritten.
        if (Save.soundName[i][0] == '\0' || SoundSlots[i])
            continue;
        ObjectParams p;
        p.w[1] = i;
        p.w[8] = 50;
        p.w[9] = Save.soundVolume[i];
        p.w[10] = 0;
        p.SetName(Save.soundName[i]);
        auto* sound = new SoundObject();
        // The slot keeps the pointer only if the object was accepted; otherwise it stays null and
        // counts as free.
        SoundSlots[i] = Adv_AddObject(sound, &p) ? sound : nullptr;
    }
    if (Save.background >= 0) {
        // SetBackground takes the old picture down and with it the record's
        // number: the number is kept for the next save only when the picture
        // came (one outside the table is refused there with a debug line).
        const int32_t visual = Save.background;
        g->SetBackground(visual, Save.bgParams[0], Save.bgParams[1], Save.bgParams[2],
                         Save.bgParams[3]);
        // Needs both a number inside the table and a picture that came up; otherwise -1 is kept,
        // and the next save records no background.
        Save.background = visual < VISUALINFO_COUNT && CurrentBackground ? visual : -1;
        if (CurrentBackground)
            CurrentBackground->SetBrightness(Save.bgLevel);
    }
    for (int32_t i = 0; i < STAND_SLOT_COUNT; ++i)
        if (Save.standKind[i] >= 0)
            Adv_CreateStandPicture(i, Save.standKind[i], 0);
    // Set before the switch further down, which reads ScriptWaitState to decide what screen or
    // follow-up the scene needs.
    Adv_SetWaitState(Save.waitState);
    // A saved screen fill is restored only over a background, black or white by the stored colour.
    // In all other cases the scene fades in from black.
    if (CurrentBackground && Save.screenFill) {
        if (Save.fillColour == UiColours[0])
            g->FadeToBlack(50, 100, 320, 240, 0);
        else
            g->FadeToWhite(50, 100, 320, 240, 0);
    } else {
        g->FadeFromBlack(50, 100, 320, 240, 0);
    }
    // The window is opened before the message is shown. A negative number means none was open.
    if (Save.messageWindow >= 0)
        g->OpenMessageWindow(Save.messageWindow);
    if (Save.msgText[0] != '\0')
        g->ShowMessage(Save.msgSpeaker, Save.msgFace, Save.msgName, Save.msgText, 2);
    // Waits that depend on a screen need that screen built again, as the saved record holds the
    // wait but not the object. Other waits need nothing more here.
    switch (ScriptWaitState) {
        case WAIT_CHOICE:
        case WAIT_MAP_SELECT:
        case WAIT_CHAR_SELECT: {
            const int32_t id = ScriptWaitState == WAIT_CHOICE       ? SCREEN_CHOICE_LIST
                               : ScriptWaitState == WAIT_MAP_SELECT ? SCREEN_SELECT_MAP
                                                                    : SCREEN_SELECT_CHARACTER;
            if (ScreenObject* obj = Screen_New(id))
                Adv_AddObject(obj, nullptr);
            break;
        }
        // A save made at the slot list must not wait for that list again, so the script is set
        // running and the command count moves on by two.
        case WAIT_SLOT_LIST:
            Adv_SetWaitState(WAIT_RUNNING);
            // Tested before adding, because signed overflow is undefined. INT32_MAX - 2 is the
            // largest count that can still take the step.
            if (Save.commandCount > INT32_MAX - 2) {
                Sys_DebugPrint("LoadGame: command count %d cannot go two further; kept",
                               Save.commandCount);
                break;
            }
            Save.commandCount += 2;
            break;
        case WAIT_BATTLE_START:
            // Loading a battle start refreshes the battle retry file from this slot. When that
            // file is itself the one loaded, the copy would be onto itself and is skipped.
            if (slot != SAVE_RETRY_BATTLE)
                CopySlotFile(slot, SAVE_RETRY_BATTLE);
            break;
        default:
            break;
    }
    // Loading an ordinary slot drops the choice retry file, which belongs to the play just left.
    // Loading either retry slot keeps it.
    if (slot != SAVE_RETRY_BATTLE && slot != SAVE_RETRY_CHOICE) {
        char retry[32];
        Save_SlotPath(SAVE_RETRY_CHOICE, retry, sizeof retry);
        if (FileExists(retry))
            Host_DeleteFile(retry);
    }
    Trace("load", slot, "ok");
    return 1;
}

// ===========================================================================
// Reports.

namespace {

// Both formats take one %d. Slot 0 gives 1 in the player format, and SAVE_AUTO_FIRST gives 1 in
// the automatic one.
void SlotText(int32_t slot, const char* playerFormat, const char* autoFormat, char* out,
              size_t size) {
    // The ring is named by its own numbers; a player's slot and a retry
    // file by the number of the file.
    if (slot < SAVE_AUTO_FIRST || slot > SAVE_AUTO_LAST)
        snprintf(out, size, playerFormat, slot + 1);
    else
        snprintf(out, size, autoFormat, slot - (SAVE_AUTO_FIRST - 1));
}

}  // namespace

// The sound plays even without an AdvGame; only the notice needs one. Failures pass 1 to
// ShowNotice, where Adv_ReportSaved passes 0.
void Adv_RefuseEmptySlot(int32_t slot) {
    char text[64];
    SlotText(slot, "%d番にはセーブされていません", "AUTO %d番にはセーブされていません", text,
             sizeof text);
    Adv_PlaySystemSe(kSeFail);
    if (AdvGame)
        AdvGame->ShowNotice(text, 1);
}

// Only reports: the caller decides from the result of the save whether to call this or
// Adv_ReportSaved.
void Adv_ReportSaveFailed(int32_t slot) {
    char text[64];
    SlotText(slot, "%d番にセーブできませんでした", "AUTO %d番にセーブできませんでした", text,
             sizeof text);
    Adv_PlaySystemSe(kSeFail);
    if (AdvGame)
        AdvGame->ShowNotice(text, 1);
}

void Adv_ReportSaved(int32_t slot) {
    char text[64];
    SlotText(slot, "%d番にセーブしました", "AUTO %d番にセーブしました", text, sizeof text);
    Adv_PlaySystemSe(kSeSave);
    if (AdvGame)
        AdvGame->ShowNotice(text, 0);
}
