// The program's registry key, stored by the host's settings store.
#include "platform/io/registry.h"

#include <cstdio>
#include <cstring>

#include "platform/host/host.h"
#include "platform/io/debug.h"
#include "platform/io/sjis.h"

// Reads and writes named values under one key, whose text is built from the three fields of this
// record. Every access builds the key anew, so Reg_SetKey has to run first, and calling it again
// redirects all later accesses. The values themselves are held behind Host_RegRead and
// Host_RegWrite.
RegSettingsRecord RegSettings;

namespace {

// Copies text into a 260-byte field, cut at a character boundary to 259
// bytes.
void CopyField(char (&field)[260], const char* text) {
    // Null becomes an empty field; for the subkey this makes MakeKey leave that level out.
    if (!text)
        text = "";
    size_t length = Sjis_FitLength(text, sizeof field - 1);
    memcpy(field, text, length);
    field[length] = '\0';
}

// "Software\maker\product", plus "\subkey" when there is one.
void MakeKey(char* key, size_t size) {
    if (RegSettings.subkey[0] != '\0') {
        snprintf(key, size, "Software\\%s\\%s\\%s", RegSettings.maker, RegSettings.product,
                 RegSettings.subkey);
    } else {
        snprintf(key, size, "Software\\%s\\%s", RegSettings.maker, RegSettings.product);
    }
}

// Enough for "Software\" and three fields with their separators.
constexpr size_t kKeySize = 1024;

}  // namespace

void Reg_SetKey(const char* maker, const char* product, const char* subkey) {
    CopyField(RegSettings.maker, maker);
    CopyField(RegSettings.product, product);
    CopyField(RegSettings.subkey, subkey);
}

int Reg_Read(const char* name, void* buffer, uint32_t size) {
    char key[kKeySize];
    MakeKey(key, sizeof key);
    uint32_t type = REG_NONE;
    uint32_t length = size;
    return Host_RegRead(key, name, &type, buffer, &length) ? 1 : 0;
}

int Reg_ReadExact(const char* name, void* buffer, uint32_t size) {
    char key[kKeySize];
    MakeKey(key, sizeof key);
    uint32_t type = REG_NONE;
    // Goes in as the room in buffer and is compared afterwards as the size of the value, which is
    // how a shorter one is turned down.
    uint32_t length = size;
    return Host_RegRead(key, name, &type, buffer, &length) && length == size ? 1 : 0;
}

uint32_t Reg_ReadDword(const char* name) {
    char key[kKeySize];
    MakeKey(key, sizeof key);
    uint8_t b[4] = {0, 0, 0, 0};
    uint32_t type = REG_NONE;
    uint32_t length = sizeof b;
    // A value of another length gives 0 too, so the caller cannot tell a failure from a stored 0.
    if (!Host_RegRead(key, name, &type, b, &length) || length != sizeof b)
        return 0;
    // Lowest byte first, matching Reg_WriteDword: bytes 01 02 00 00 give 0x201, or 513.
    return (uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)b[2] << 16) | ((uint32_t)b[3] << 24);
}

int Reg_Write(const char* name, uint32_t type, const void* data, uint32_t size) {
    // With size 0 the length is taken from the data, so text must carry its terminator. A type
    // without a case keeps size 0.
    if (size == 0 && data) {
        const char* bytes = static_cast<const char*>(data);
        switch (type) {
            case REG_SZ:
                size = (uint32_t)strlen(bytes) + 1;
                break;
            case REG_DWORD:
                size = 4;
                break;
            case REG_MULTI_SZ: {
                // Up to and including the pair of zero bytes that ends the
                // list.
                uint32_t i = 0;
                // For the strings a and b the bytes are a 0 b 0 0: the scan stops at i = 3 and the
                // size is 5.
                while (!(bytes[i] == '\0' && bytes[i + 1] == '\0'))
                    ++i;
                size = i + 2;
                break;
            }
            default:
                break;
        }
    }
    // Null data passes only together with size 0.
    if (size != 0 && !data)
        return 0;
    char key[kKeySize];
    MakeKey(key, sizeof key);
    if (!Host_RegWrite(key, name, type, data, size)) {
        Sys_DebugPrint("Reg_Write: cannot write %s\\%s", key, name);
        return 0;
    }
    return 1;
}

int Reg_WriteDword(const char* name, uint32_t value) {
    // Stored little-endian whatever the host's byte order.
    uint8_t b[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16),
                    (uint8_t)(value >> 24)};
    // Size 0 lets the REG_DWORD case of Reg_Write fill in the 4.
    return Reg_Write(name, REG_DWORD, b, 0);
}
