// Sprite-file slots: loading, freeing and the queries of loaded files.
#include "engine/sprite.h"

#include <cstring>

#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "engine/task.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/codec.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"
#include "platform/io/path.h"
#include "platform/io/sjis.h"

// Keeps the loaded sprite files in numbered slots and answers questions about them. A load goes
// from a stream through ReadFile, which empties the slot, checks the magic, unpacks the block and
// lets Parse fill names, frames and animations; the bitmaps come after that, or are left to the
// caller. The slot counts as loaded only once used is set, as the last step of a load. Queries
// reach a slot through Spr_GetFile, so a bad number or an empty slot gives null, 0 or -1. Pointers
// they return into a slot's data last only until that slot is freed or loaded again.
SpriteFile SprFiles[SPRFILE_COUNT];
Surface** SprTarget = nullptr;
int32_t SprOffsetX = 0;
int32_t SprOffsetY = 0;

namespace {

bool FileInRange(int32_t n) {
    return n >= 0 && n < SPRFILE_COUNT;
}

// Every load and every release of a file passes here: the frames every
// task may show change.
void ClearFile(SpriteFile& f) {
    // Resetting surfSlot below releases no surface: references that must go have to be released
    // before this call, since their slot numbers are lost here.
    TASK_NoteAllGeometry();
    f.used = false;
    f.frameCount = 0;
    f.bitmapCount = 0;
    for (int32_t& s : f.surfSlot)
        s = -1;
    f.bitmapNames.clear();
    f.frames.clear();
    // clear() alone keeps the capacity, so a big file's memory would stay with an empty slot.
    f.frames.shrink_to_fit();
    for (SpriteAnim& a : f.anims) {
        a.stepCount = 0;
        a.dirIndex = 0;
        a.mirror = 0;
        a.steps.clear();
        a.steps.shrink_to_fit();
    }
}

// Reads little-endian values from the unpacked bytes; every read past the
// end sets failed and gives 0.
class Reader {
public:
    Reader(const uint8_t* data, uint32_t size) : data_(data), size_(size) {}

    bool failed() const { return failed_; }
    uint32_t left() const { return size_ - pos_; }

    // pos_ never passes size_, so size_ - pos_ cannot wrap, whereas pos_ + n could. A failure is
    // sticky and leaves pos_ where it was, so callers may read several values and test failed()
    // once.
    bool Take(uint32_t n, const uint8_t** at) {
        if (failed_ || n > size_ - pos_) {
            failed_ = true;
            return false;
        }
        *at = data_ + pos_;
        pos_ += n;
        return true;
    }
    uint16_t U16() {
        const uint8_t* p;
        if (!Take(2, &p))
            return 0;
        return uint16_t(p[0] | (p[1] << 8));
    }
    uint8_t U8() {
        const uint8_t* p;
        if (!Take(1, &p))
            return 0;
        return p[0];
    }
    uint32_t U32() {
        const uint8_t* p;
        if (!Take(4, &p))
            return 0;
        // Each byte is widened before its shift: as a plain int, a top byte of 128 or more shifted
        // by 24 would run into the sign bit.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    int32_t I32() { return int32_t(U32()); }
    Rect R() {
        Rect r;
        r.left = I32();
        r.top = I32();
        r.right = I32();
        r.bottom = I32();
        return r;
    }
    // A zero-terminated name that ends inside the bytes.
    bool Name(std::string* out) {
        if (failed_)
            return false;
        // The search stops at the last byte, so a name without a terminator fails instead of
        // reading on. An empty name is accepted with length 0.
        const void* end = std::memchr(data_ + pos_, 0, size_ - pos_);
        if (!end) {
            failed_ = true;
            return false;
        }
        const uint32_t len = uint32_t(static_cast<const uint8_t*>(end) - (data_ + pos_));
        out->assign(reinterpret_cast<const char*>(data_ + pos_), len);
        // The extra 1 steps over the terminator, so the next read starts at the following item.
        pos_ += len + 1;
        return true;
    }

private:
    const uint8_t* data_;
    uint32_t size_;
    uint32_t pos_ = 0;
    bool failed_ = false;
};

// Sizes of the stored parts, to check counts against the bytes left before
// anything is allocated for them.
constexpr uint32_t kFrameHeadSize = 10;
// 16 bytes for each of 32 rectangles: 512 bytes in each frame.
constexpr uint32_t kJudgeSize = 16 * SPR_JUDGE_COUNT;
// 2 + 2 for bitmap and pad0, 16 + 16 for the two rectangles, 2 + 2 for mode and pad1.
constexpr uint32_t kChipSize = 40;
constexpr uint32_t kAnimHeadSize = 4;
constexpr uint32_t kStepSize = 4;

// Rectangles of a file lie within +-32767 (no surface is larger): anything
// beyond is damage, and would overflow once mirrored or measured.
constexpr int32_t kCoordLimit = 32767;
// The limits are inclusive and symmetric, so a negated edge still passes, and a width lies within
// +-65534.
bool RectInLimits(const Rect& r) {
    for (int32_t v : {r.left, r.top, r.right, r.bottom}) {
        if (v < -kCoordLimit || v > kCoordLimit)
            return false;
    }
    return true;
}

// Parses the unpacked bytes into f (names, frames, animations; no bitmaps
// loaded). false with *why on any damage.
bool Parse(const uint8_t* data, uint32_t size, SpriteFile* f, const char** why) {
    Reader r(data, size);
    const uint16_t b = r.U16();
    if (r.failed()) {
        *why = "no bitmap count";
        return false;
    }
    if (b > SPR_MAX_BITMAPS) {
        *why = "more than 512 bitmaps";
        return false;
    }
    f->bitmapNames.resize(b);
    for (uint16_t i = 0; i < b; ++i) {
        if (!r.Name(&f->bitmapNames[i])) {
            *why = "a bitmap name runs past the end";
            return false;
        }
    }
    const uint16_t frameCount = r.U16();
    if (r.failed()) {
        *why = "no frame count";
        return false;
    }
    // Every frame takes at least its head and its judgement rectangles.
    if (uint64_t(frameCount) * (kFrameHeadSize + kJudgeSize) > r.left()) {
        *why = "the frame table runs past the end";
        return false;
    }
    // The check above asks for 10 + 512 bytes a frame, so 100 frames need at least 52200 bytes
    // left.
    f->frames.resize(frameCount);
    for (uint16_t i = 0; i < frameCount; ++i) {
        SpriteFrame& fr = f->frames[i];
        fr.chipCount = r.U16();
        fr.wait = r.U16();
        fr.unused = r.U32();
        fr.flip = r.U16();
        // A frame with 3 chips needs 3 * 40 + 512 = 632 bytes here. Once this holds, the chip and
        // judgement reads below cannot run out, so they need no check of their own.
        if (r.failed() || uint64_t(fr.chipCount) * kChipSize + kJudgeSize > r.left()) {
            *why = "a frame's chips run past the end";
            return false;
        }
        fr.chips.resize(fr.chipCount);
        for (SpriteChip& c : fr.chips) {
            c.bitmap = r.U16();
            c.pad0 = r.U16();
            c.dst = r.R();
            c.src = r.R();
            c.mode = r.U16();
            c.pad1 = r.U16();
            if (!RectInLimits(c.dst) || !RectInLimits(c.src)) {
                *why = "a chip's rectangle is out of bounds";
                return false;
            }
        }
        for (Rect& j : fr.judge) {
            j = r.R();
            if (!RectInLimits(j)) {
                *why = "a judgement rectangle is out of bounds";
                return false;
            }
        }
    }
    // The 512 animation heads alone take 2048 bytes.
    if (uint64_t(SPR_ANIM_COUNT) * kAnimHeadSize > r.left()) {
        *why = "the animation table runs past the end";
        return false;
    }
    for (SpriteAnim& a : f->anims) {
        a.stepCount = r.U16();
        a.dirIndex = r.U8();
        a.mirror = r.U8();
        if (r.failed() || uint64_t(a.stepCount) * kStepSize > r.left()) {
            *why = "an animation's steps run past the end";
            return false;
        }
        a.steps.resize(a.stepCount);
        for (SpriteAnimStep& s : a.steps) {
            s.frame = r.U16();
            // The cast brings the sign back: stored 0xFFFF becomes -1, a wait that ends the
            // animation.
            s.wait = int16_t(r.U16());
        }
    }
    if (r.failed()) {
        *why = "the file ends early";
        return false;
    }
    // The counts are set last, when the vectors match them; the queries use them as bounds for
    // frames and surfSlot.
    f->frameCount = frameCount;
    f->bitmapCount = b;
    return true;
}

// path's folder part (everything up to and with its last backslash).
std::string FolderOf(const char* path) {
    // In Shift-JIS the second byte of a character can equal the backslash code, so a plain byte
    // search could cut a name in the middle of a character.
    return std::string(path, Sjis_FileNameStart(path));
}

}  // namespace

int Spr_Init() {
    Spr_Shutdown();
    // Must follow Spr_Shutdown, which sets the target to null. The variable's address is stored,
    // not the surface now in it.
    SprTarget = &BackBuffer;
    return 1;
}

void Spr_Shutdown() {
    SprTarget = nullptr;
    SprOffsetX = 0;
    SprOffsetY = 0;
    for (int32_t n = 0; n < SPRFILE_COUNT; ++n) {
        Spr_Free(n, 0);
        // Spr_Free skips unused slots, so this call is what gives a never-loaded slot its -1
        // entries; static storage starts them at 0, which is a valid surface slot number.
        ClearFile(SprFiles[n]);
    }
    SprObj_FreeAll();
}

void Spr_SetTarget(Surface** target) {
    SprTarget = target;
}

void Spr_SetOffset(int32_t x, int32_t y) {
    SprOffsetX = x;
    SprOffsetY = y;
}

// Reserves nothing: the same slot is returned until a load into it succeeds.
int32_t Spr_FindFree() {
    for (int32_t n = 0; n < SPRFILE_COUNT; ++n) {
        if (!SprFiles[n].used)
            return n;
    }
    return -1;
}

int32_t Spr_Count() {
    int32_t count = 0;
    for (const SpriteFile& f : SprFiles) {
        if (f.used)
            ++count;
    }
    return count;
}

int Spr_Load(int32_t n, const char* path, int32_t videoMemory) {
    if (!FileInRange(n) || !path)
        return 0;
    DataStream* stream = Res_Open(path, GENERIC_READ);
    // Both failure values are tested before the stream is used or deleted. Slot n has not been
    // touched yet, so a missing file leaves its old contents loaded.
    if (stream == RES_MISSING || !stream) {
        Sys_DebugPrint("Spr_Load: %s not found", path);
        return 0;
    }
    const int ok = Spr_LoadStream(n, stream, path, videoMemory);
    // The stream belongs to this function, and Spr_LoadStream does not delete it, whether it
    // succeeds or not.
    delete stream;
    return ok;
}

namespace {

// Reads the file into slot n (what the slot held freed first); the bitmaps
// are left to the caller. false with a debug line when it is refused.
bool ReadFile(int32_t n, DataStream* stream, const char* path) {
    // Runs before anything is read, so a refused file leaves the slot empty and does not bring the
    // old one back.
    Spr_Free(n, 0);
    SpriteFile& f = SprFiles[n];
    ClearFile(f);

    char magic[3];
    if (stream->Read(magic, 3) != 3 || std::memcmp(magic, "SPR", 3) != 0) {
        Sys_DebugPrint("Spr_Load: %s is not a sprite file", path);
        return false;
    }
    uint8_t* data = nullptr;
    uint32_t size = 0;
    if (!Lz_DecodeAlloc(stream, &data, &size)) {
        Sys_DebugPrint("Spr_Load: %s cannot be unpacked", path);
        return false;
    }
    const char* why = "";
    const bool parsed = Parse(data, size, &f, &why);
    // Parse has copied what it needs into f, and why points to a literal, so the bytes can go
    // before the result is looked at.
    Mem_Free(&data);
    if (!parsed) {
        Sys_DebugPrint("Spr_Load: %s refused: %s", path, why);
        // Drops the names and frames read before the damage was found.
        ClearFile(f);
        return false;
    }
    return true;
}

}  // namespace

int Spr_LoadStream(int32_t n, DataStream* stream, const char* path, int32_t videoMemory) {
    if (!FileInRange(n) || !stream || !path || !ReadFile(n, stream, path))
        return 0;
    SpriteFile& f = SprFiles[n];
    const std::string folder = FolderOf(path);
    for (uint16_t i = 0; i < f.bitmapCount; ++i) {
        // For path "chr\a.spr" and the name "body" this gives "chr\body.bmp".
        const std::string bmp = folder + f.bitmapNames[i] + ".bmp";
        f.surfSlot[i] = SurfSlot_Load(bmp.c_str(), videoMemory);
    }
    f.used = true;
    return 1;
}

// The slot should be emptied with Spr_FreeKeepBitmaps before it is loaded again: every load begins
// with Spr_Free, which would release the references the caller holds.
int Spr_LoadStreamNoBitmaps(int32_t n, DataStream* stream, const char* path) {
    if (!FileInRange(n) || !stream || !path || !ReadFile(n, stream, path))
        return 0;
    SprFiles[n].used = true;
    return 1;
}

void Spr_FreeKeepBitmaps(int32_t n, int32_t bake) {
    if (!FileInRange(n) || !SprFiles[n].used)
        return;
    // Baking comes first because it needs the frames that ClearFile drops.
    if (bake == 1)
        TASK_BakeSpritesOfFile(n);
    ClearFile(SprFiles[n]);
}

void Spr_Free(int32_t n, int32_t bake) {
    if (!FileInRange(n) || !SprFiles[n].used)
        return;
    if (bake == 1)
        TASK_BakeSpritesOfFile(n);
    SpriteFile& f = SprFiles[n];
    // The releases must precede ClearFile, which sets bitmapCount to 0 and overwrites the slot
    // numbers.
    for (uint16_t i = 0; i < f.bitmapCount; ++i)
        SurfSlot_Release(&f.surfSlot[i]);
    ClearFile(f);
}

const SpriteFile* Spr_GetFile(int32_t n) {
    return FileInRange(n) && SprFiles[n].used ? &SprFiles[n] : nullptr;
}

const SpriteFrame* Spr_GetFrame(int32_t n, int32_t frame) {
    const SpriteFile* f = Spr_GetFile(n);
    if (!f || frame < 0 || frame >= f->frameCount)
        return nullptr;
    return &f->frames[size_t(frame)];
}

Surface* Spr_GetBitmap(int32_t n, int32_t b) {
    const SpriteFile* f = Spr_GetFile(n);
    if (!f || b < 0 || b >= f->bitmapCount)
        return nullptr;
    const int32_t slot = f->surfSlot[b];
    Surface** handle = SurfSlot_Handle(slot);
    // The handle is tested before SurfSlots is indexed, so a number without a handle is never used
    // as an index. The reference count matters because a slot number may stay here after its
    // surface was released elsewhere.
    return handle && SurfSlots[slot].refCount ? *handle : nullptr;
}

int32_t Spr_GetAnimFrame(int32_t n, int32_t anim, int32_t step) {
    const SpriteFile* f = Spr_GetFile(n);
    if (!f || anim < 0 || anim >= SPR_ANIM_COUNT)
        return -1;
    const SpriteAnim& a = f->anims[anim];
    if (step < 0 || step >= a.stepCount)
        return -1;
    // The number comes straight from the file and is not compared with frameCount; Spr_GetFrame
    // makes that check.
    return a.steps[size_t(step)].frame;
}

int Spr_IsFrameLoaded(int32_t n, int32_t frame) {
    const SpriteFrame* fr = Spr_GetFrame(n, frame);
    if (!fr)
        return 0;
    for (const SpriteChip& c : fr->chips) {
        // A chip that names a bitmap number past bitmapCount also counts as not loaded.
        if (!Spr_GetBitmap(n, c.bitmap))
            return 0;
    }
    return 1;
}

int Spr_GetChipSrcRect(Rect* out, int32_t n, int32_t frame, int32_t chip) {
    const SpriteFrame* fr = Spr_GetFrame(n, frame);
    if (!out || !fr || chip < 0 || chip >= fr->chipCount)
        return 0;
    *out = fr->chips[size_t(chip)].src;
    return 1;
}

int Spr_GetFrameRect(int32_t n, int32_t frame, Rect* out) {
    return Spr_GetFrameRectFlip(n, frame, 0, out);
}

int Spr_GetFrameRectFlip(int32_t n, int32_t frame, uint32_t flip, Rect* out) {
    if (!out)
        return 0;
    *out = {0, 0, 0, 0};
    const SpriteFrame* fr = Spr_GetFrame(n, frame);
    if (!fr)
        return 0;
    // Equal bits cancel: a frame stored mirrored left-right and asked for with the same flip comes
    // out unmirrored.
    const uint32_t f = fr->flip ^ flip;
    bool first = true;
    for (const SpriteChip& c : fr->chips) {
        const bool has = Spr_GetBitmap(n, c.bitmap) != nullptr;
        if (!has) {
            // The union starts from the empty rectangle at the origin when
            // the first chip has no surface.
            first = false;
            continue;
        }
        const int32_t w = c.dst.right - c.dst.left;
        const int32_t h = c.dst.bottom - c.dst.top;
        Rect r;
        // Mirroring about the origin turns 10..30 into -30..-10: left is -30 and the width of 20
        // gives right -10. The chip's own mirror bits do not move its rectangle, so c.mode plays
        // no part.
        r.left = (f & BLEND_MIRROR_LR) ? -c.dst.right : c.dst.left;
        r.top = (f & BLEND_MIRROR_UD) ? -c.dst.bottom : c.dst.top;
        r.right = r.left + w;
        r.bottom = r.top + h;
        // Taking the first rectangle whole keeps the origin out of the union: a lone chip at
        // 100..120 gives 100..120. After a first chip without surface, the same chip gives 0..120.
        if (first) {
            *out = r;
            first = false;
            continue;
        }
        if (r.left < out->left)
            out->left = r.left;
        if (r.top < out->top)
            out->top = r.top;
        if (r.right > out->right)
            out->right = r.right;
        if (r.bottom > out->bottom)
            out->bottom = r.bottom;
    }
    return 1;
}
