// The program's registry key and its values (window mode and rectangle).
#pragma once

#include <cstdint>

struct RegSettingsRecord {
    char maker[260];
    char product[260];
    char subkey[260];
};
extern RegSettingsRecord RegSettings;

void Reg_SetKey(const char* maker, const char* product, const char* subkey);
// 1 when the value exists and fits in size bytes (copied whole), else 0.
int Reg_Read(const char* name, void* buffer, uint32_t size);
// 1 when the value exists and has exactly size bytes (copied), else 0 and
// the buffer may hold any part of a shorter value: for records of a fixed
// layout, where a shorter value would leave fields unset.
int Reg_ReadExact(const char* name, void* buffer, uint32_t size);
uint32_t Reg_ReadDword(const char* name);  // 0 when unreadable
// size 0: the natural size of the type (REG_SZ strlen + 1, REG_DWORD 4,
// REG_MULTI_SZ up to and including the double terminator, else 0).
int Reg_Write(const char* name, uint32_t type, const void* data, uint32_t size);
int Reg_WriteDword(const char* name, uint32_t value);
