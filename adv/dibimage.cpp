// BMP files painted through the host's reader.
#include "adv/dibimage.h"

#include <algorithm>
#include <cstdlib>

#include "platform/gfx/ddraw.h"
#include "platform/host/host_bmp.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"

namespace {

// The largest file read: far beyond any picture of 32767 x 32767 that the
// surfaces can hold.
constexpr uint32_t kMaxFileSize = 256u << 20;

uint32_t U16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t U32(const uint8_t* p) {
    return U16(p) | U16(p + 2) << 16;
}

}  // namespace

bool DibImage::Load(DataStream* stream) {
    Free();
    return Read(stream);
}

bool DibImage::Read(DataStream* stream) {
    if (!stream || !stream->IsOpen())
        return false;
    const uint32_t start = stream->Tell();
    stream->Seek(0, 2);
    const uint32_t end = stream->Tell();
    stream->Seek(int32_t(start), 0);
    if (end <= start)
        return false;
    const uint32_t size = end - start;
    if (size > kMaxFileSize) {
        Sys_DebugPrint("DibImage: %s has %u bytes, more than a picture can hold", name_.c_str(),
                       size);
        return false;
    }
    std::vector<uint8_t> bytes(size);
    bytes.resize(stream->Read(bytes.data(), size));
    if (bytes.size() < 2 || bytes[0] != 'B' || bytes[1] != 'M')
        return false;
    // The size as the info header gives it: the short OS/2 header has two
    // 16-bit fields, the others two 32-bit ones.
    int32_t w = 0, h = 0;
    if (bytes.size() >= 18) {
        const uint32_t infoSize = U32(&bytes[14]);
        if (infoSize == 12 && bytes.size() >= 22) {
            w = int32_t(U16(&bytes[18]));
            h = int16_t(U16(&bytes[20]));
        } else if (infoSize != 12 && bytes.size() >= 26) {
            w = int32_t(U32(&bytes[18]));
            h = int32_t(U32(&bytes[22]));
        }
    }
    bytes_ = std::move(bytes);
    width_ = w;
    height_ = h == INT32_MIN ? 0 : std::abs(h);
    return true;
}

bool DibImage::LoadEntry(PacArchive* archive, const char* name) {
    Free();
    DataStream stream;
    if (!archive || !name || !stream.OpenEntry(archive, name))
        return false;
    name_ = name;
    const bool ok = Read(&stream);
    stream.Close();
    return ok;
}

void DibImage::Free() {
    bytes_.clear();
    bytes_.shrink_to_fit();
    xrgb_.clear();
    xrgb_.shrink_to_fit();
    width_ = height_ = 0;
    decoded_ = 0;
    name_.clear();
}

bool DibImage::Decode() {
    if (decoded_ != 0)
        return decoded_ > 0;
    if (bytes_.empty()) {
        decoded_ = -1;
        return false;
    }
    int32_t w = 0, h = 0;
    std::string error;
    if (!Host_DecodeBmp(bytes_.data(), bytes_.size(), &w, &h, &xrgb_, &error)) {
        Sys_DebugPrint("DibImage: %s cannot be painted: %s", name_.c_str(), error.c_str());
        decoded_ = -1;
        return false;
    }
    width_ = w;
    height_ = h;
    decoded_ = 1;
    return true;
}

int32_t DibImage::Draw(Surface* surface, int32_t x, int32_t y) {
    if (!surface || !Decode())
        return 0;
    SurfaceDesc desc;
    if (!Surf_Lock(surface, &desc))
        return 0;
    const PixelFormatInfo& f = PixelFormat;
    const int32_t x0 = std::max(x, 0),
                  x1 = int32_t(std::min<int64_t>(int64_t(x) + width_, desc.width));
    const int32_t y0 = std::max(y, 0),
                  y1 = int32_t(std::min<int64_t>(int64_t(y) + height_, desc.height));
    int32_t rows = 0;
    for (int32_t dy = y0; dy < y1; ++dy, ++rows) {
        const uint32_t* in = xrgb_.data() + size_t(dy - y) * width_;
        uint16_t* out = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(desc.pixels) +
                                                    size_t(dy) * desc.pitch);
        for (int32_t dx = x0; dx < x1; ++dx) {
            const uint32_t p = in[dx - x];
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            out[dx] = uint16_t((r >> f.lossR) << f.shiftR | (g >> f.lossG) << f.shiftG |
                               (b >> f.lossB) << f.shiftB);
        }
    }
    Surf_Unlock(surface);
    return x0 < x1 ? rows : 0;
}
