/*
 * Moves integers between memory and a stream lowest byte first, whatever the host's byte order.
 * The integer overloads of Field go through Transfer, which assembles the bytes and hands them to
 * Bytes, where the stream is read or written. A null stream, a short transfer or a refused count
 * clears ok_, and nothing here sets it again, so a caller can run a whole field list and test ok()
 * once afterwards. The name check and the index copy stand apart and keep no state.
 */
#include "engine/storedio.h"

#include <cstring>
#include <string>
#include <type_traits>

#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/memory.h"
#include "platform/io/sjis.h"

StoredIO::StoredIO(DataStream* stream, int32_t* result, bool writing)
    : stream_(stream), result_(result), writing_(writing) {
    if (!stream_)
        ok_ = false;
}

void StoredIO::Bytes(void* data, uint32_t n) {
    if (!ok_)
        return;
    const uint32_t done = writing_ ? stream_->Write(data, n) : stream_->Read(data, n);
    // Once ok_ is false, calls return before this store, so the count of a short transfer stays in
    // *result_.
    if (result_)
        *result_ = int32_t(done);
    if (done != n)
        ok_ = false;
}

namespace {

template <class T>
void Transfer(StoredIO& io, T& v) {
    uint8_t b[sizeof(T)];
    if (io.writing()) {
        const auto u = static_cast<std::make_unsigned_t<T>>(v);
        for (size_t i = 0; i < sizeof(T); ++i)
            b[i] = uint8_t(u >> (8 * i));
        io.Bytes(b, sizeof b);
        return;
    }
    // After a failure Bytes leaves b alone; the zeros make the field 0 instead of stack garbage.
    std::memset(b, 0, sizeof b);
    io.Bytes(b, sizeof b);
    std::make_unsigned_t<T> u = 0;
    // Stored bytes 34 12 give 0x1234.
    for (size_t i = 0; i < sizeof(T); ++i)
        u = std::make_unsigned_t<T>(u | (std::make_unsigned_t<T>(b[i]) << (8 * i)));
    v = static_cast<T>(u);
}

}  // namespace

void StoredIO::Field(uint8_t& v) {
    Transfer(*this, v);
}
void StoredIO::Field(int8_t& v) {
    Transfer(*this, v);
}
void StoredIO::Field(uint16_t& v) {
    Transfer(*this, v);
}
void StoredIO::Field(int16_t& v) {
    Transfer(*this, v);
}
void StoredIO::Field(uint32_t& v) {
    Transfer(*this, v);
}
void StoredIO::Field(int32_t& v) {
    Transfer(*this, v);
}

bool StoredIO::CountFits(int32_t n, uint32_t minSize, const char* what) {
    if (!ok_)
        return false;
    // The product is 64-bit: 0x40000000 elements of 4 bytes would wrap to 0 in 32 bits and pass.
    if (n < 0 || uint64_t(n) * minSize > Stored_BytesLeft(stream_)) {
        Sys_DebugPrint("%s: a count of %d does not fit the data", what, int(n));
        ok_ = false;
        return false;
    }
    return true;
}

uint32_t Stored_BytesLeft(DataStream* stream) {
    return stream ? stream->BytesLeft() : 0;
}

int Stored_IsSafeName(const char* field, size_t size) {
    if (!field)
        return 0;
    const std::string name(field, strnlen(field, size));
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() >= 2 && name[1] == ':'))
        return 0;
    // Components between separators; the second byte of a two-byte
    // character is never a separator.
    size_t start = 0;
    // Runs one past the last character so that the final component is compared too. Only a whole
    // component counts: "a\..\b" is refused, "a..b" is not.
    for (size_t i = 0; i <= name.size(); ++i) {
        const bool end = i == name.size();
        if (!end && Sjis_IsLead(uint8_t(name[i]))) {
            ++i;
            continue;
        }
        if (end || name[i] == '\\' || name[i] == '/') {
            if (name.compare(start, i - start, "..") == 0)
                return 0;
            start = i + 1;
        }
    }
    return 1;
}

// After the record's byte copy *ids still points at the source's array, so it is overwritten
// without being freed.
int Stored_CopyIds(int32_t** ids, int32_t* count, const int32_t* srcIds, int32_t srcCount,
                   const char* who) {
    *ids = nullptr;
    if (srcCount < 1 || !srcIds) {
        *count = 0;
        return 1;
    }
    *ids = static_cast<int32_t*>(Mem_Alloc(size_t(srcCount) * sizeof(int32_t)));
    if (!*ids) {
        Sys_DebugPrint("%s: no memory for %d indices", who, srcCount);
        *count = 0;
        return 0;
    }
    std::memcpy(*ids, srcIds, size_t(srcCount) * sizeof(int32_t));
    *count = srcCount;
    return 1;
}
