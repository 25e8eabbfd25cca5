// Decoding of Windows BMP files by the host's picture reader (SDL's), which
// stands in for the window system's painting of device-independent bitmaps:
// 1, 4 and 8 bits with a colour table (RLE4 and RLE8 too), 16 bits in 5-5-5
// or with bit fields, 24 and 32 bits, the short OS/2 header and the longer
// V4 and V5 headers, bottom-up and top-down rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The largest width and height Host_DecodeBmp accepts, and the most pixels
// (8192 x 8192).
inline constexpr int32_t HOST_BMP_MAX_SIZE = 32767;
inline constexpr int64_t HOST_BMP_MAX_PIXELS = int64_t(1) << 26;

// Decodes the whole BMP file of size bytes at data into *xrgb: width x
// height pixels 0x00RRGGBB, top row first. Before the reader sees the file
// its header is checked against the bytes given: a size outside 1 to
// HOST_BMP_MAX_SIZE or of more than HOST_BMP_MAX_PIXELS, pixel rows that
// would lie past the end (uncompressed files), a run-length file claiming
// more pixels than its bytes could encode, or a compression other than plain
// rows, RLE8, RLE4 and bit fields (JPEG and PNG inside a BMP are for
// printers) are refused. 1 ok; 0 with *error set to the reason (the reader's
// own when it refuses), outputs untouched.
int Host_DecodeBmp(const void* data, size_t size, int32_t* width, int32_t* height,
                   std::vector<uint32_t>* xrgb, std::string* error);
// The header check alone that Host_DecodeBmp makes before its reader sees
// the file: 1 when the file passes it; 0 with *error set to the reason.
int Host_CheckBmp(const void* data, size_t size, std::string* error);
