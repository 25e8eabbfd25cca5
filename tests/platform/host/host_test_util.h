// Helpers of the host tests: temporary folders, environment overrides and
// UTF-8 literals (narrow literals of this project are Shift-JIS).
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hosttest {

using ::ScopedEnv;

// In C++20 char8_t is a type of its own that does not convert to char, hence the cast. The bytes
// are copied unchanged up to the first zero.
inline std::string U8(const char8_t* s) {
    return std::string(reinterpret_cast<const char*>(s));
}

using ::TempDir;

// Names come in the order readdir gives them, so sort before comparing several. Subfolders and
// hidden files are included, and a folder that cannot be opened gives an empty list.
inline std::vector<std::string> ListDir(const std::string& p) {
    std::vector<std::string> names;
    if (DIR* d = opendir(p.c_str())) {
        while (struct dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

inline void WriteFile(const std::string& p, const std::string& content) {
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << content;
}

// A file that cannot be opened reads as an empty string.
inline std::string ReadFile(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// A final newline adds no empty line: "a\nb\n" gives two entries, but blank lines in between are
// kept.
inline std::vector<std::string> ReadLines(const std::string& p) {
    std::vector<std::string> lines;
    std::ifstream f(p, std::ios::binary);
    std::string line;
    while (std::getline(f, line))
        lines.push_back(line);
    return lines;
}

}  // namespace hosttest
