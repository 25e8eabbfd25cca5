// Test helper: a fresh folder under the system's temporary folder ($TMPDIR,
// else /tmp), removed with everything in it at the end of the scope. path()
// is empty when no folder could be made.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

class TempDir {
public:
    explicit TempDir(const char* prefix = "tess-test") {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        std::string pattern = ((ec ? std::filesystem::path("/tmp") : base) / prefix).string();
        pattern += ".XXXXXX";
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()))
            path_ = buf.data();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // A POSIX path inside the folder.
    std::string At(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};
