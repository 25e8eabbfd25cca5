// What the headless runners' command files share: reading a file whole and
// taking a decimal word as a number.
#pragma once

#include <cstdint>
#include <string>

// The whole file (under 16 MiB) into *out. false when it cannot be read.
bool RunFile_Read(const char* path, std::string* out);
// A whole word as a 32-bit decimal number. false for anything else.
bool RunFile_ToInt(const std::string& s, int32_t* out);
