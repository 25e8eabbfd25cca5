// Helpers of the I/O tests: a temporary folder that is the current folder
// and the base directory while a test runs.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/io/path.h"

namespace io_test {

inline std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

// A fresh folder under the system's temporary folder, made the current
// folder and the base directory; everything is put back and removed after.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "tessio.XXXXXX").string();
        std::vector<char> buf(pattern.begin(), pattern.end());
        buf.push_back('\0');
        ASSERT_NE(mkdtemp(buf.data()), nullptr);
        dir_ = buf.data();
        std::filesystem::current_path(dir_);
        ASSERT_EQ(Path_SetBaseDir(), 1);
    }
    void TearDown() override {
        std::filesystem::current_path(old_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
        BaseDir[0] = '\0';
    }
    // A POSIX path inside the folder.
    std::string At(const std::string& name) const { return dir_ + "/" + name; }

    std::filesystem::path old_;
    std::string dir_;
};

}  // namespace io_test
