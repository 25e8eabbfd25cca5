// The zlib decoder of the method-3 archive entries.
#include <zlib.h>

#include "platform/io/codec.h"
#include "platform/io/debug.h"

ZlibCodec::ZlibCodec() = default;

ZlibCodec::~ZlibCodec() = default;

uint32_t ZlibCodec::Decode(void* out, uint32_t outLen, const void* in, uint32_t inLen) {
    if (!out || !in)
        return 0;
    // In and out for zlib: the room in out before the call, the bytes produced after it.
    uLongf size = outLen;
    const int result =
        uncompress(static_cast<Bytef*>(out), &size, static_cast<const Bytef*>(in), inLen);
    // A stream that unpacks to more than outLen also lands here, as Z_BUF_ERROR.
    if (result != Z_OK)
        Sys_DebugPrint("ZlibCodec: damaged stream (zlib %d), %lu bytes unpacked", result,
                       (unsigned long)size);
    return (uint32_t)size;
}
