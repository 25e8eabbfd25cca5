// Helpers of the host tests: temporary folders, environment overrides and
// UTF-8 literals (narrow literals of this project are Shift-JIS).
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hosttest {

using ::ScopedEnv;

inline std::string U8(const char8_t* s) {
    return std::string(reinterpret_cast<const char*>(s));
}

// A fresh folder under $TMPDIR (or /tmp), removed with its content at the end.
class TempDir {
public:
    TempDir() {
        const char* t = getenv("TMPDIR");
        std::string tmpl = std::string(t && *t ? t : "/tmp") + "/tess-host-test.XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back(0);
        path_ = mkdtemp(buf.data()) ? std::string(buf.data()) : std::string();
    }
    ~TempDir() {
        if (!path_.empty())
            RemoveTree(path_);
    }
    const std::string& path() const { return path_; }

    static void RemoveTree(const std::string& p) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0)
            return;
        if (S_ISDIR(st.st_mode)) {
            if (DIR* d = opendir(p.c_str())) {
                while (struct dirent* e = readdir(d)) {
                    std::string n = e->d_name;
                    if (n == "." || n == "..")
                        continue;
                    RemoveTree(p + "/" + n);
                }
                closedir(d);
            }
            rmdir(p.c_str());
        } else {
            unlink(p.c_str());
        }
    }

private:
    std::string path_;
};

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

inline std::string ReadFile(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline std::vector<std::string> ReadLines(const std::string& p) {
    std::vector<std::string> lines;
    std::ifstream f(p, std::ios::binary);
    std::string line;
    while (std::getline(f, line))
        lines.push_back(line);
    return lines;
}

}  // namespace hosttest
