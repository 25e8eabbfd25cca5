// tesstool config show|get|set: the fields of a settings file as the
// program reads it, one field read or written by its name.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "adv/config.h"
#include "platform/gfx/ddraw.h"
#include "platform/host/host.h"
#include "tools/tesstool/commands.h"

namespace {

// Shows or edits a settings file through the program's own field table and reader. FindField turns
// a name into a table entry and an element, and Show and SetField use the entry's offset, type and
// count to reach the bytes inside a ConfigBlock. Cmd_Config fills that block from the file, or
// from the defaults when set finds no file, and writes it back only after a successful change. As
// reading applies the range rules, set can also store other fields in their adjusted form.
int Usage() {
    std::fputs(
        "usage: tesstool config show FILE\n"
        "       tesstool config get FILE FIELD\n"
        "       tesstool config set FILE FIELD VALUE\n"
        "show reads FILE as the settings file is read at start-up (the range rules\n"
        "applied) and prints one line per field of the block, in offset order:\n"
        "'NAME VALUE...', numbers in decimal, 16-bit words as 0xHHHH, texts in\n"
        "double quotes; an area that nothing reads as '0xOFFSET' and its bytes in\n"
        "hexadecimal. A file the program refuses exits 1.\n"
        "get prints one field; set writes one (a missing FILE starts from the\n"
        "defaults, in the 5-6-5 layout). FIELD is a name of the table, with [I]\n"
        "for one element (visualSeen[3], keyMap[8]); VALUE a number (decimal or\n"
        "0x) or, for the font face, a text.\n",
        stderr);
    return 2;
}

// A field by its name, "NAME" or "NAME[I]": the field and the element (or
// -1 for all of it).
const CfgField* FindField(const std::string& text, int32_t* element) {
    // For "keyMap[8]" the bracket is at 6 and the size is 9, so the index text starts at 7 and is
    // 9 - 6 - 2 = 1 character long. Empty brackets, a negative index or text after the closing
    // bracket give null.
    std::string name = text;
    *element = -1;
    const size_t open = text.find('[');
    if (open != std::string::npos) {
        if (text.back() != ']')
            return nullptr;
        name = text.substr(0, open);
        char* end = nullptr;
        const std::string index = text.substr(open + 1, text.size() - open - 2);
        const long v = std::strtol(index.c_str(), &end, 10);
        if (index.empty() || *end != '\0' || v < 0)
            return nullptr;
        *element = int32_t(v);
    }
    int32_t count = 0;
    const CfgField* fields = Cfg_Fields(&count);
    for (int32_t i = 0; i < count; ++i) {
        if (fields[i].name && name == fields[i].name) {
            // A text has no elements to pick, and an index must lie below the count. SetField
            // depends on this check, as it does not repeat it.
            if (*element >= 0 &&
                (fields[i].type == CFG_CHARS || uint32_t(*element) >= fields[i].count))
                return nullptr;
            return &fields[i];
        }
    }
    return nullptr;
}

// Writes one element (or, for a text, the whole field) from a value.
bool SetField(ConfigBlock* block, const CfgField& f, int32_t element, const std::string& value) {
    uint8_t* p = reinterpret_cast<uint8_t*>(block) + f.offset;
    if (f.type == CFG_CHARS) {
        const std::string sjis = Host_Utf8ToSjis(value);
        // Measured after the conversion, in Shift-JIS bytes, with one byte kept for the NUL: a
        // field of 32 takes 31. Clearing the field first removes the rest of a longer old text.
        if (sjis.size() >= f.count)
            return false;
        std::memset(p, 0, f.count);
        std::memcpy(p, sjis.data(), sjis.size());
        return true;
    }
    // Without an index only a field of one element can be set, so an array is not changed by
    // accident.
    if (element < 0) {
        if (f.count != 1)
            return false;
        element = 0;
    }
    char* end = nullptr;
    // Base 0 accepts the 0x prefix, and also reads a leading 0 as octal: "010" stores 8. Values
    // beyond long long are clamped and then fail the range tests below.
    const long long v = std::strtoll(value.c_str(), &end, 0);
    if (value.empty() || *end != '\0')
        return false;
    if (f.type == CFG_I32) {
        if (v < INT32_MIN || v > INT32_MAX)
            return false;
        const int32_t n = int32_t(v);
        std::memcpy(p + 4 * element, &n, 4);
        return true;
    }
    if (f.type == CFG_U16) {
        if (v < 0 || v > 0xFFFF)
            return false;
        const uint16_t n = uint16_t(v);
        std::memcpy(p + 2 * element, &n, 2);
        return true;
    }
    // What remains is a type of raw bytes, which can be shown but not set.
    return false;
}

// The display of the default name colours: they are packed pixels.
bool OpenDisplay() {
    // The pixel format is chosen before DD_Init, so the display opens in the 5-6-5 layout that the
    // usage text promises.
    Host_SetPixelFormat555(false);
    uint32_t fullScreen = 1;
    return DD_Init(nullptr, 640, 480, 16, &fullScreen) != 0;
}

// A text field up to its first NUL, as UTF-8 in double quotes.
std::string Quoted(const uint8_t* p, uint32_t size) {
    // A field without a NUL is taken whole, because the search ends at its last byte.
    const uint8_t* end = std::find(p, p + size, 0);
    std::string out = "\"";
    for (char c : Host_SjisToUtf8(std::string(p, end))) {
        // Escaping comes after the conversion to UTF-8: in Shift-JIS the second byte of a
        // character can equal the backslash, and a backslash put before it would split the
        // character.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// With the default arguments every field is printed; only limits the output to one name, and
// element to one value of it.
void Show(const ConfigBlock& block, const char* only = nullptr, int32_t element = -1) {
    const uint8_t* base = reinterpret_cast<const uint8_t*>(&block);
    int32_t count = 0;
    const CfgField* fields = Cfg_Fields(&count);
    for (int32_t i = 0; i < count; ++i) {
        const CfgField& f = fields[i];
        if (only && (!f.name || std::strcmp(only, f.name) != 0))
            continue;
        const uint8_t* p = base + f.offset;
        std::string line;
        // Large enough for the longest piece, " -2147483648", which takes 12 characters and the
        // NUL.
        char part[16];
        if (f.name) {
            line = f.name;
        } else {
            std::snprintf(part, sizeof part, "0x%04X", f.offset);
            line = part;
        }
        // An unnamed area is printed as bytes even if its type is text.
        if (f.type == CFG_CHARS && f.name) {
            line += " " + Quoted(p, f.count);
        } else {
            for (uint32_t e = 0; e < f.count; ++e) {
                if (element >= 0 && e != uint32_t(element))
                    continue;
                if (f.type == CFG_I32) {
                    int32_t v;
                    std::memcpy(&v, p + 4 * e, 4);
                    std::snprintf(part, sizeof part, " %d", v);
                } else if (f.type == CFG_U16) {
                    uint16_t v;
                    std::memcpy(&v, p + 2 * e, 2);
                    std::snprintf(part, sizeof part, " 0x%04X", v);
                } else {
                    std::snprintf(part, sizeof part, " %02X", p[e]);
                }
                line += part;
            }
        }
        std::printf("%s\n", line.c_str());
    }
}

}  // namespace

int Cmd_Config(const ToolArgs& args) {
    if (args.empty())
        return Usage();
    const std::string& verb = args[0];
    // The wanted count includes the verb itself; 0 marks an unknown verb.
    const size_t want = verb == "show" ? 2 : verb == "get" ? 3 : verb == "set" ? 4 : 0;
    if (want == 0 || args.size() != want)
        return Usage();
    static ConfigBlock block;
    // The file functions get the path in Shift-JIS, while the messages print the argument as it
    // was typed.
    const std::string path = Host_Utf8ToSjis(args[1]);
    int32_t element = -1;
    const CfgField* field = nullptr;
    // The name is resolved before the file is looked at, so a misspelt field neither reads nor
    // creates anything.
    if (verb != "show") {
        field = FindField(args[2], &element);
        if (!field) {
            std::fprintf(stderr, "tesstool: no settings field %s\n", args[2].c_str());
            return 1;
        }
    }
    HostFileInfo info;
    const bool exists = Host_Stat(path.c_str(), &info) != 0;
    // Only set may start from nothing; show and get on a missing file go on to Cfg_ReadFile. The
    // display is open just for Cfg_SetDefaults, which needs it to pack the colours.
    if (verb == "set" && !exists) {
        if (!OpenDisplay()) {
            std::fprintf(stderr, "tesstool: no display for the default colours\n");
            return 1;
        }
        Cfg_SetDefaults(&block);
        DD_Release();
    } else if (!Cfg_ReadFile(path.c_str(), &block)) {
        std::fprintf(stderr, "tesstool: %s is refused as a settings file\n", args[1].c_str());
        return 1;
    }
    if (verb == "show") {
        Show(block);
        return 0;
    }
    if (verb == "get") {
        Show(block, field->name, element);
        return 0;
    }
    // This changes only the block in memory, so a refused value leaves the file as it was.
    if (!SetField(&block, *field, element, args[3])) {
        std::fprintf(stderr, "tesstool: %s cannot hold %s\n", args[2].c_str(), args[3].c_str());
        return 1;
    }
    if (!Cfg_WriteFile(path.c_str(), block)) {
        std::fprintf(stderr, "tesstool: cannot write %s\n", args[1].c_str());
        return 1;
    }
    return 0;
}
