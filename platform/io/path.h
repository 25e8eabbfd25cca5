// The base directory, the path builder, the opening of named data files and
// path-string operations that respect Shift-JIS.
//
// Program paths are Shift-JIS with '\' separators; the second byte of a
// two-byte character (lead byte 0x81 to 0x9F or 0xE0 to 0xFC) is never taken
// for a separator, even when it is 0x5C.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/io/datastream.h"

// Access masks of Res_Open.
inline constexpr uint32_t GENERIC_READ = 0x80000000u;
inline constexpr uint32_t GENERIC_WRITE = 0x40000000u;

// Size of the base directory and of the buffers of Path_Make, terminator
// included. Longer results are refused.
inline constexpr size_t PATH_BUFFER_SIZE = 4096;

// The current directory at start-up followed by a backslash.
extern char BaseDir[PATH_BUFFER_SIZE];

// BaseDir = the current directory plus a backslash. 1 ok; 0 (BaseDir empty,
// a debug line) when it does not fit.
int Path_SetBaseDir();
// BaseDir = dir plus a backslash unless dir already ends in one or is
// shorter than 2 bytes (a drive or file-system root). 1 ok, 0 when it does
// not fit (BaseDir empty, a debug line).
int Path_SetBaseDirFrom(const char* dir);

// Formats a path (printf style). A result whose second byte is ':' or whose
// first byte is '/' or '\' is absolute and returned as it is; any other is
// returned behind BaseDir. The text lives in a static buffer that the next
// call overwrites. An overlong result gives "" and a debug line.
char* Path_Make(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Res_Open's result for a name that no archive holds.
#define RES_MISSING (reinterpret_cast<DataStream*>(intptr_t(-1)))

// Opens a named data file. GENERIC_READ: the entry of the battle-side
// archive (BattleArchive) named by the file-name part of path (the folders
// play no part); RES_MISSING when there is none or the archives are not
// mounted. Any other access: a new stream on the disk file path, created or
// truncated for writing; it is returned closed (see DataStream::IsOpen) when
// the file cannot be created. Null only when no memory is left. The caller
// deletes the stream.
DataStream* Res_Open(const char* path, uint32_t access);

// dst = the text behind the last backslash of path at position 1 or later,
// or all of path when there is none. dst may be path itself.
void Path_GetFileName(char* dst, const char* path);
// Path_GetFileName in place.
void Path_StripDir(char* path);
// dst = the text behind the last '.' that has at least one byte after it
// (the search runs over the whole string), or "" when there is none.
char* Path_GetExt(char* dst, const char* path);
// dst = path with the text from its last '.' on replaced by "." + ext, or
// removed when ext is empty; a path without a '.' goes to Path_AddExt.
char* Path_ChangeExt(char* dst, const char* path, const char* ext);
void Path_ChangeExtInPlace(char* path, const char* ext);
// dst = path + "." + ext unless the extension of path already is ext
// (compared without regard to ASCII case). a.bmp + spr gives a.bmp.spr.
char* Path_AddExt(char* dst, const char* path, const char* ext);
// Appends a backslash unless the last character is a single-byte backslash;
// a string shorter than 2 bytes is left as it is.
char* Path_AddBackslash(char* path);
