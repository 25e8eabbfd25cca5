// Private to platform/host: helpers shared by the host's source files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host_detail {

// Splits a Shift-JIS path at its separators ('\' or '/', never a 0x5C that
// is the second byte of a two-byte character). *absolute is set when the
// path starts with a separator; *trailing when it ends with one. Empty
// components (doubled separators) are dropped.
std::vector<std::string> SplitSjisPath(const std::string& sjis, bool* absolute, bool* trailing);

// The value of an environment variable, or "" when unset.
std::string Env(const char* name);

// Atomic writes on system (UTF-8) paths, for the settings store and the
// functions of host_files.h. mode is that of a new file (less the umask).
int AtomicBegin(const std::string& target, unsigned mode);  // a handle, or -1
int AtomicWrite(const std::string& target, const void* data, size_t size, unsigned mode);
int RemoveStaleTemps(const std::string& target);  // how many were removed

// X11 only (host_x11keys.cpp): 1 when the key of a virtual-key code is down
// at this moment, 0 when it is not, -1 when that cannot be asked.
int X11KeyHeld(uint32_t vk);
void X11KeysClose();

}  // namespace host_detail
