// The settings store (in place of the registry).
//
// A key "Software\Zentrik\Tessaline\Data" is one file:
//   $XDG_CONFIG_HOME/Zentrik/Tessaline/Data   ($XDG_CONFIG_HOME defaults to
//   $HOME/.config), with a leading "Software\" dropped, '\' -> '/', and each
//   component converted from Shift-JIS to UTF-8.
//
// File format (all numbers little-endian u32):
//   magic   8 bytes "TESSREG1"
//   count   number of values
//   count x { nameLen, name bytes (Shift-JIS, as given, no terminator),
//             type (REG_*), dataLen, data bytes }
//   check   FNV-1a (32-bit) of every byte from the start up to here
// Value names compare without regard to ASCII case, as the registry's do.
// A file that is short, too long, has a wrong magic or check, or any length
// that runs past its end, reads as an empty key: a damaged store is a store
// with no values, never a crash. Writes build the whole file in memory and
// write it with the host's atomic write (host_files.cpp: a temporary file
// beside it, flushed and renamed into place), so a reader sees the old file
// or the new one, never half of one. Temporary files that a killed write
// left behind are removed the first time the process uses the key.
#include "platform/host/host.h"
#include "platform/host/host_chars.h"
#include "platform/host/host_internal.h"

#include <sys/stat.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

using namespace host_detail;

namespace {

struct Value {
    std::string name;
    uint32_t type = 0;
    std::string data;
};

const char kMagic[8] = {'T', 'E', 'S', 'S', 'R', 'E', 'G', '1'};
const size_t kMaxFile = 64u << 20;  // anything bigger is not ours

std::mutex g_storeMutex;

uint32_t Fnv1a(const unsigned char* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

void PutU32(std::string& s, uint32_t v) {
    char b[4] = {(char)(v & 0xFF), (char)((v >> 8) & 0xFF), (char)((v >> 16) & 0xFF),
                 (char)((v >> 24) & 0xFF)};
    s.append(b, 4);
}

bool GetU32(const std::string& s, size_t* pos, uint32_t* v) {
    if (s.size() < 4 || *pos > s.size() - 4)
        return false;
    const unsigned char* p = (const unsigned char*)s.data() + *pos;
    *v = (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
    *pos += 4;
    return true;
}

bool GetBytes(const std::string& s, size_t* pos, uint32_t len, std::string* out) {
    if (*pos > s.size() || len > s.size() - *pos)
        return false;
    out->assign(s, *pos, len);
    *pos += len;
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* out) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out->clear();
    char buf[8192];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) {
        out->append(buf, n);
        if (out->size() > kMaxFile) {
            fclose(f);
            return false;
        }
    }
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

// Parses a store file; false (and no values) when it is damaged.
bool Parse(const std::string& s, std::vector<Value>* values) {
    values->clear();
    if (s.size() < sizeof kMagic + 8)
        return false;
    if (memcmp(s.data(), kMagic, sizeof kMagic) != 0)
        return false;
    size_t bodyEnd = s.size() - 4;
    size_t pos = bodyEnd;
    uint32_t check;
    if (!GetU32(s, &pos, &check))
        return false;
    if (check != Fnv1a((const unsigned char*)s.data(), bodyEnd))
        return false;
    std::string body = s.substr(0, bodyEnd);
    pos = sizeof kMagic;
    uint32_t count;
    if (!GetU32(body, &pos, &count))
        return false;
    std::vector<Value> out;
    for (uint32_t i = 0; i < count; ++i) {
        Value v;
        uint32_t nameLen, dataLen;
        if (!GetU32(body, &pos, &nameLen) || !GetBytes(body, &pos, nameLen, &v.name))
            return false;
        if (!GetU32(body, &pos, &v.type))
            return false;
        if (!GetU32(body, &pos, &dataLen) || !GetBytes(body, &pos, dataLen, &v.data))
            return false;
        out.push_back(std::move(v));
    }
    if (pos != body.size())
        return false;
    *values = std::move(out);
    return true;
}

std::string Serialize(const std::vector<Value>& values) {
    std::string s(kMagic, sizeof kMagic);
    PutU32(s, (uint32_t)values.size());
    for (const Value& v : values) {
        PutU32(s, (uint32_t)v.name.size());
        s += v.name;
        PutU32(s, v.type);
        PutU32(s, (uint32_t)v.data.size());
        s += v.data;
    }
    PutU32(s, Fnv1a((const unsigned char*)s.data(), s.size()));
    return s;
}

std::string ConfigHome() {
    std::string xdg = Env("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/')
        return xdg;
    std::string home = Env("HOME");
    if (home.empty())
        home = ".";
    return home + "/.config";
}

std::vector<std::string> KeyComponents(const char* key) {
    bool abs, trail;
    std::vector<std::string> parts = SplitSjisPath(key ? key : "", &abs, &trail);
    if (!parts.empty() && Sjis_EqualNoCase(parts[0], "Software"))
        parts.erase(parts.begin());
    std::vector<std::string> out;
    for (const std::string& p : parts) {
        std::string u = Host_SjisToUtf8(p);
        if (u == "." || u == "..")
            u = "_" + u;
        out.push_back(u);
    }
    return out;
}

bool MakeDirs(const std::string& path) {
    // Creates every folder of path (not the last component).
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/')
            continue;
        std::string dir = path.substr(0, i);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// The first time the process uses a key's file, the temporary files of
// writes that were killed before their rename are removed.
void SweepOnce(const std::string& path) {
    static std::set<std::string> swept;
    if (swept.insert(path).second)
        RemoveStaleTemps(path);
}

}  // namespace

std::string Host_RegKeyFile(const char* key) {
    std::string path = ConfigHome();
    for (const std::string& c : KeyComponents(key))
        path += "/" + c;
    return path;
}

int Host_RegRead(const char* key, const char* name, uint32_t* type, void* data, uint32_t* size) {
    std::lock_guard<std::mutex> lock(g_storeMutex);
    std::string path = Host_RegKeyFile(key);
    SweepOnce(path);
    std::string content;
    std::vector<Value> values;
    if (!ReadWholeFile(path, &content) || !Parse(content, &values))
        return 0;
    std::string want = name ? name : "";
    for (const Value& v : values) {
        if (!Sjis_EqualNoCase(v.name, want))
            continue;
        if (type)
            *type = v.type;
        uint32_t len = (uint32_t)v.data.size();
        if (!data) {  // a query of the size
            if (size)
                *size = len;
            return 1;
        }
        if (!size || *size < len) {
            if (size)
                *size = len;  // the size needed
            return 0;
        }
        if (len)
            memcpy(data, v.data.data(), len);
        *size = len;
        return 1;
    }
    return 0;
}

int Host_RegWrite(const char* key, const char* name, uint32_t type, const void* data,
                  uint32_t size) {
    std::lock_guard<std::mutex> lock(g_storeMutex);
    std::string path = Host_RegKeyFile(key);
    SweepOnce(path);
    std::string content;
    std::vector<Value> values;
    if (!ReadWholeFile(path, &content) || !Parse(content, &values))
        values.clear();
    Value nv;
    nv.name = name ? name : "";
    nv.type = type;
    if (data && size)
        nv.data.assign((const char*)data, size);
    bool replaced = false;
    for (Value& v : values) {
        if (Sjis_EqualNoCase(v.name, nv.name)) {
            v.type = nv.type;
            v.data = nv.data;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        values.push_back(nv);
    if (!MakeDirs(path))
        return 0;
    std::string file = Serialize(values);
    return AtomicWrite(path, file.data(), file.size(), 0600);
}
