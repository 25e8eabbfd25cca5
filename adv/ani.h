// ANI animation sets and their cache.
//
// ANI file (little-endian):
//   0   4   magic "ANI" and a NUL
//   4   4   not read
//   8   32  the sheet bitmap's name, a BMP entry of the same archive
//           (byte 39 is taken as NUL)
//   40  4   u32 cell count
//   44  4   u32 animation count
//   48      cells, 28 bytes each: i32 x, y, w, h, originX, originY, 4 bytes
//           not read
//   then    animations: u32 frame count n, then n frames {u32 cell, u32
//           duration in ticks}
// Every animation is expanded into a table of one cell index per tick.
//
// The file is outside input: counts that the file cannot hold (more cells or
// frames than its remaining bytes could describe), and animations of more
// than 4,194,304 ticks in all, refuse it. A cell index,
// animation or tick out of range draws and hits nothing. A sheet that does
// not load leaves a set whose cells draw nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/io/ptrlist.h"

class Image;
class ImageCache;
class ImagePart;
class PacArchive;
class DataStream;

inline constexpr uint32_t ANI_HEADER_SIZE = 48;
inline constexpr uint32_t ANI_CELL_SIZE = 28;

class AniFile {
public:
    AniFile() = default;
    virtual ~AniFile();  // Free
    AniFile(const AniFile&) = delete;
    AniFile& operator=(const AniFile&) = delete;

    // Reads the entry name of archive; sheet is the picture its cells cut
    // (null: cells without a picture). False when the entry does not open,
    // is not an ANI file or its counts do not fit.
    bool Load(PacArchive* archive, const char* name, Image* sheet);
    // The same from a stream positioned at the file's start.
    bool LoadStream(DataStream* stream, const char* name, Image* sheet);
    // Deletes the cells and tables; the sheet stays with its owner.
    void Free();

    // The cell shown by animation anim at tick, or -1 when either is out of
    // range or the cell index is not a cell of the set.
    int32_t CellAt(int32_t anim, int32_t tick) const;
    const ImagePart* Cell(int32_t index) const;
    // The ticks of animation anim, 0 when it is out of range.
    int32_t Length(int32_t anim) const;
    // The tick after tick in a looping animation: tick + 1, back to 0 at the
    // animation's length (always 0 for an animation out of range).
    int32_t NextTick(int32_t anim, int32_t tick) const;

    // The cell of (anim, tick) drawn at (x, y) through ImagePart; nothing for
    // anything out of range.
    void Draw(Image* dst, int32_t x, int32_t y, int32_t anim, int32_t tick, int32_t mode,
              int32_t param) const;
    void DrawScaled(Image* dst, int32_t x, int32_t y, int32_t scaleX, int32_t scaleY, int32_t anim,
                    int32_t tick, int32_t mode, int32_t param) const;
    void DrawRotated(Image* dst, int32_t x, int32_t y, int32_t angle, int32_t scale, int32_t anim,
                     int32_t tick, int32_t mode, int32_t param) const;

    Image* sheet = nullptr;
    std::vector<ImagePart*> cells;
    // Per animation, per tick: the cell index, -1 where the file names a
    // cell the set does not have.
    std::vector<std::vector<int32_t>> tickCells;
    std::vector<std::vector<int32_t>> frameStarts;  // per animation, per frame
    std::vector<int32_t> lengths;                   // per animation, in ticks
    std::vector<int32_t> frameCounts;               // per animation
    int32_t cellCount = 0;
    int32_t animCount = 0;
    std::string name;
};

// Loaded sets shared by archive and name (the part after the last
// backslash, ASCII case ignored, compared whole), with reference counts.
// Owns the ImageCache through which the sheets are loaded.
class AniCache {
public:
    static constexpr int32_t kBuckets = 1024;
    AniCache();           // Init
    virtual ~AniCache();  // Clear
    AniCache(const AniCache&) = delete;
    AniCache& operator=(const AniCache&) = delete;

    int Init();  // Clear, a new ImageCache and empty buckets; 1
    // The set of that archive and name, its count raised by one; else newly
    // loaded (its sheet from the image cache with flags as the colour-key
    // flag). Null (nothing cached, the sheet's count as before) when the
    // entry is missing or not an ANI file.
    AniFile* Get(PacArchive* archive, const char* name, int32_t flags);
    // One reference fewer; at 0 the sheet goes back to the image cache and
    // the set is deleted. A set the cache does not hold is ignored.
    void Release(AniFile* ani);
    // Deletes every set (their sheets released) and then the image cache.
    void Clear();
    ImageCache* Images() const { return images_; }
    int32_t RefCount(const AniFile* ani) const;  // 0 when not held (tests)

private:
    struct Entry;
    PtrList* buckets_[kBuckets] = {};
    ImageCache* images_ = nullptr;
};
