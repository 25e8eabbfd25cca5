// ANI animation sets and their cache.
#include "adv/ani.h"

#include <cstring>

#include "adv/image.h"
#include "adv/imagecache.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/pacarchive.h"
#include "platform/io/sjis.h"

namespace {

// The largest ANI file read, and the most ticks all animations of one set
// may take together (each tick is one entry of a table).
constexpr uint32_t kMaxFileSize = 64u << 20;
// At four bytes a tick this bounds the expanded tables at 16 MiB. The file size alone gives no
// such bound, since one 8-byte frame can claim a duration of over four billion ticks.
constexpr uint64_t kMaxTicks = uint64_t(1) << 22;

// Assembled byte by byte, so p needs no alignment and the host's byte order does not matter. Each
// byte is widened to unsigned before its shift, which keeps a high top byte out of the sign bit of
// an int.
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool IsAniMagic(const uint8_t* p) {
    return p[0] == 'A' && p[1] == 'N' && p[2] == 'I' && p[3] == 0;
}

// The bytes from the stream's position to its end; false when there are
// more than an ANI file may have.
bool ReadRest(DataStream* stream, std::vector<uint8_t>* out) {
    const uint32_t start = stream->Tell();
    stream->Seek(0, 2);
    const uint32_t end = stream->Tell();
    stream->Seek(int32_t(start), 0);
    // The order of the two tests matters: with end below start the unsigned difference would wrap
    // to a huge value.
    if (end < start || end - start > kMaxFileSize)
        return false;
    out->resize(end - start);
    // A short read shrinks the buffer to the bytes that arrived, so the later bounds checks work
    // with real data and not with zero padding.
    out->resize(stream->Read(out->data(), uint32_t(out->size())));
    return true;
}

}  // namespace

AniFile::~AniFile() {
    Free();
}

bool AniFile::Load(PacArchive* archive, const char* entry, Image* sheetImage) {
    Free();
    DataStream stream;
    if (!archive || !entry || !stream.OpenEntry(archive, entry))
        return false;
    return LoadStream(&stream, entry, sheetImage);
}

bool AniFile::LoadStream(DataStream* stream, const char* entry, Image* sheetImage) {
    // The old set goes before any check, and the members are filled only after the whole file has
    // been parsed. A refused file therefore leaves an empty set, not the previous one or half of a
    // new one.
    Free();
    const char* label = entry ? entry : "";
    std::vector<uint8_t> bytes;
    if (!stream || !stream->IsOpen() || !ReadRest(stream, &bytes)) {
        Sys_DebugPrint("AniFile: %s cannot be read", label);
        return false;
    }
    const size_t size = bytes.size();
    // The size test must come first: the magic test and the two counts at offsets 40 and 44 read
    // inside these 48 bytes without checks of their own.
    if (size < ANI_HEADER_SIZE || !IsAniMagic(bytes.data())) {
        Sys_DebugPrint("AniFile: %s is not an ANI file", label);
        return false;
    }
    const uint8_t* p = bytes.data();
    const uint32_t cells32 = U32(p + 40);
    const uint32_t anims32 = U32(p + 44);
    size_t pos = ANI_HEADER_SIZE;
    // Counts are checked against what the file can hold before anything is
    // made for them.
    if (cells32 > (size - pos) / ANI_CELL_SIZE) {
        Sys_DebugPrint("AniFile: %s claims %u cells, its %zu bytes hold fewer", label, cells32,
                       size);
        return false;
    }
    // The division above keeps this product within the file. With 136 bytes, 88 follow the header,
    // so at most 3 cells pass; they end at 132 and leave room for one animation's frame count.
    const size_t cellBytesEnd = pos + size_t(cells32) * ANI_CELL_SIZE;
    // An animation takes at least the 4 bytes of its frame count, so this bounds the four vectors
    // sized from anims32 below.
    if (anims32 > (size - cellBytesEnd) / 4) {
        Sys_DebugPrint("AniFile: %s claims %u animations, its %zu bytes hold fewer", label, anims32,
                       size);
        return false;
    }
    // The animations first, so that a damaged one refuses the file whole.
    std::vector<std::vector<int32_t>> ticks(anims32), starts(anims32);
    std::vector<int32_t> lens(anims32, 0), counts(anims32, 0);
    size_t at = cellBytesEnd;
    uint64_t total = 0;
    for (uint32_t a = 0; a < anims32; ++a) {
        // The earlier check allowed for animations without frames only. Frames of the preceding
        // ones may have used up the rest, so the space is tested again. Since at never passes
        // size, the subtraction cannot wrap.
        if (size - at < 4) {
            Sys_DebugPrint("AniFile: %s ends inside animation %u", label, a);
            return false;
        }
        const uint32_t n = U32(p + at);
        at += 4;
        if (n > (size - at) / 8) {
            Sys_DebugPrint("AniFile: %s claims %u frames in animation %u, more than it holds",
                           label, n, a);
            return false;
        }
        // Summed in 64 bits, because a few 32-bit durations can overflow 32. The sum is held
        // against the limit before memory is reserved, and that limit also makes the casts to
        // int32_t below exact.
        uint64_t length = 0;
        for (uint32_t k = 0; k < n; ++k)
            length += U32(p + at + size_t(k) * 8 + 4);
        total += length;
        if (total > kMaxTicks) {
            Sys_DebugPrint("AniFile: %s has animations of more than %llu ticks", label,
                           (unsigned long long)kMaxTicks);
            return false;
        }
        counts[a] = int32_t(n);
        lens[a] = int32_t(length);
        if (n > 0) {
            starts[a].resize(n);
            ticks[a].reserve(size_t(length));
            int32_t start = 0;
            for (uint32_t k = 0; k < n; ++k) {
                const uint32_t cell = U32(p + at + size_t(k) * 8);
                const uint32_t duration = U32(p + at + size_t(k) * 8 + 4);
                starts[a][k] = start;
                // An index that is not a cell of the set is kept as -1: that
                // tick shows nothing.
                const int32_t c = cell < cells32 ? int32_t(cell) : -1;
                // Durations 3, 0 and 2 for cells A, B and C give the table A A A C C, the starts
                // 0, 3, 3 and the length 5. A frame of duration 0 keeps its start but is never
                // shown.
                ticks[a].insert(ticks[a].end(), duration, c);
                start += int32_t(duration);
            }
        }
        at += size_t(n) * 8;
    }
    // Nothing below refuses the file. The sheet is set before the loop because each cell receives
    // it when constructed.
    sheet = sheetImage;
    cellCount = int32_t(cells32);
    animCount = int32_t(anims32);
    cells.reserve(cells32);
    for (uint32_t i = 0; i < cells32; ++i) {
        const uint8_t* c = p + ANI_HEADER_SIZE + size_t(i) * ANI_CELL_SIZE;
        const PartRect r = {int32_t(U32(c)),      int32_t(U32(c + 4)),  int32_t(U32(c + 8)),
                            int32_t(U32(c + 12)), int32_t(U32(c + 16)), int32_t(U32(c + 20))};
        cells.push_back(new ImagePart(sheet, r));
    }
    tickCells = std::move(ticks);
    frameStarts = std::move(starts);
    lengths = std::move(lens);
    frameCounts = std::move(counts);
    name = label;
    return true;
}

void AniFile::Free() {
    for (ImagePart* c : cells)
        delete c;
    cells.clear();
    tickCells.clear();
    frameStarts.clear();
    lengths.clear();
    frameCounts.clear();
    cellCount = 0;
    animCount = 0;
    sheet = nullptr;
    name.clear();
}

int32_t AniFile::CellAt(int32_t anim, int32_t tick) const {
    // The table of an animation has exactly lengths[anim] entries, so this test also bounds the
    // index into tickCells. An animation without ticks answers -1 for every tick.
    if (anim < 0 || anim >= animCount || tick < 0 || tick >= lengths[size_t(anim)])
        return -1;
    const int32_t c = tickCells[size_t(anim)][size_t(tick)];
    return c >= 0 && c < cellCount ? c : -1;
}

// Accepts the -1 of CellAt and turns it into null, which lets the drawing methods chain the two
// calls and test only the result.
const ImagePart* AniFile::Cell(int32_t index) const {
    return index >= 0 && index < cellCount ? cells[size_t(index)] : nullptr;
}

int32_t AniFile::Length(int32_t anim) const {
    return anim >= 0 && size_t(anim) < lengths.size() ? lengths[size_t(anim)] : 0;
}

int32_t AniFile::NextTick(int32_t anim, int32_t tick) const {
    // With a length of 5, tick 3 gives 4 and tick 4 gives 0. The length 0 of an unknown animation
    // sends any tick from -1 upwards to 0.
    return ++tick >= Length(anim) ? 0 : tick;
}

void AniFile::Draw(Image* dst, int32_t x, int32_t y, int32_t anim, int32_t tick, int32_t mode,
                   int32_t param) const {
    if (const ImagePart* c = Cell(CellAt(anim, tick)))
        c->Draw(dst, x, y, mode, param);
}

void AniFile::DrawScaled(Image* dst, int32_t x, int32_t y, int32_t scaleX, int32_t scaleY,
                         int32_t anim, int32_t tick, int32_t mode, int32_t param) const {
    if (const ImagePart* c = Cell(CellAt(anim, tick)))
        c->DrawScaled(dst, x, y, scaleX, scaleY, mode, param);
}

void AniFile::DrawRotated(Image* dst, int32_t x, int32_t y, int32_t angle, int32_t scale,
                          int32_t anim, int32_t tick, int32_t mode, int32_t param) const {
    if (const ImagePart* c = Cell(CellAt(anim, tick)))
        c->DrawRotated(dst, x, y, angle, scale, mode, param);
}

// ---------------------------------------------------------------------------
// AniCache

struct AniCache::Entry {
    // The entry owns ani and, through it, one reference to the sheet in the image cache. The
    // archive pointer serves only as part of the key.
    AniFile* ani;
    PacArchive* archive;
    std::string name;  // the part of the given name after its last backslash
    int32_t refs;
};

AniCache::AniCache() {
    Init();
}

AniCache::~AniCache() {
    Clear();
}

int AniCache::Init() {
    Clear();
    images_ = new ImageCache;
    for (PtrList*& bucket : buckets_)
        bucket = new PtrList;
    return 1;
}

AniFile* AniCache::Get(PacArchive* archive, const char* name, int32_t flags) {
    // Init sets the image cache and the buckets together and Clear drops both, so this test also
    // covers the null buckets after a Clear.
    if (!name || !images_)
        return nullptr;
    // Only the tail is hashed and compared, while the entry is opened by the full name:
    // "a\walk.ani" and "b\walk.ani" of one archive share whichever set loaded first. The hash
    // indexes buckets_ directly, so it must stay below kBuckets.
    const char* tail = name + Sjis_FileNameStart(name);
    PtrList* bucket = buckets_[Res_HashName(tail)];
    for (void* p = bucket->First(); p; p = bucket->Next()) {
        Entry* e = static_cast<Entry*>(p);
        if (e->archive == archive && Sjis_EqualNoCase(e->name.c_str(), tail)) {
            // On a hit flags is not looked at; the sheet stays as the first Get loaded it.
            ++e->refs;
            return e->ani;
        }
    }
    DataStream stream;
    if (!archive || !stream.OpenEntry(archive, name)) {
        Sys_DebugPrint("AniCache: %s is missing", name);
        return nullptr;
    }
    uint8_t header[ANI_HEADER_SIZE];
    // The header is read here ahead of LoadStream because the sheet it names must exist before the
    // cells are built.
    if (stream.Read(header, ANI_HEADER_SIZE) != ANI_HEADER_SIZE || !IsAniMagic(header)) {
        Sys_DebugPrint("AniCache: %s is not an ANI file", name);
        return nullptr;
    }
    // The sheet's name field may lack its terminator.
    header[39] = 0;
    const char* sheetName = reinterpret_cast<const char*>(header + 8);
    Image* sheet = images_->Get(archive, sheetName, flags);
    if (!sheet)
        Sys_DebugPrint("AniCache: the sheet %s of %s does not load; its cells draw nothing",
                       sheetName, name);
    // LoadStream reads from the current position, which is now past the header; without the rewind
    // its magic test would fail.
    stream.Seek(0, 0);
    AniFile* ani = new AniFile;
    if (!ani->LoadStream(&stream, name, sheet)) {
        delete ani;
        images_->Release(sheet);
        return nullptr;
    }
    Entry* e = new Entry{ani, archive, tail, 1};
    // A negative result means the list did not take the entry, so set, entry and sheet reference
    // are all given up again.
    if (bucket->AddTail(e) < 0) {
        delete ani;
        delete e;
        images_->Release(sheet);
        return nullptr;
    }
    return ani;
}

void AniCache::Release(AniFile* ani) {
    if (!ani)
        return;
    // Only the pointer is known here, not the key it was stored under, so the buckets are searched
    // one after another.
    for (PtrList* bucket : buckets_) {
        if (!bucket)
            continue;
        for (void* p = bucket->First(); p; p = bucket->Next()) {
            Entry* e = static_cast<Entry*>(p);
            if (e->ani != ani)
                continue;
            if (--e->refs <= 0) {
                // Removes the element at the list's own cursor, so no First or Next may come
                // between finding e and this call. The sheet is released next, while ani can still
                // be read.
                bucket->RemoveCurrent();
                if (images_)
                    images_->Release(e->ani->sheet);
                delete e->ani;
                delete e;
            }
            return;
        }
    }
}

void AniCache::Clear() {
    // Counts are ignored: pointers from earlier Get calls dangle afterwards. The slots are taken
    // by reference so that they become null, which makes a second Clear harmless.
    for (PtrList*& bucket : buckets_) {
        if (!bucket)
            continue;
        for (void* p = bucket->First(); p; p = bucket->Next()) {
            Entry* e = static_cast<Entry*>(p);
            if (images_)
                images_->Release(e->ani->sheet);
            delete e->ani;
            delete e;
        }
        delete bucket;
        bucket = nullptr;
    }
    delete images_;
    images_ = nullptr;
}

// Although const, this moves the cursors of the lists, so it must not be called during a walk over
// the same buckets.
int32_t AniCache::RefCount(const AniFile* ani) const {
    for (PtrList* bucket : buckets_) {
        if (!bucket)
            continue;
        for (void* p = bucket->First(); p; p = bucket->Next()) {
            const Entry* e = static_cast<const Entry*>(p);
            if (e->ani == ani)
                return e->refs;
        }
    }
    return 0;
}
