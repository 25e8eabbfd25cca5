// The fuzz targets whose readers take a file path write each input to a
// file, and some write files back. Their files go to a folder of the
// target's own in memory (under /dev/shm where there is one, else under the
// system's temporary folder), removed at exit: the writers sync every file
// they commit, and on a disk that costs many times the parsing.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

// The path of the file name in that folder (made at the first call).
inline std::string Fuzz_FilePath(const char* name) {
    // Kept for the whole run (the removal at exit runs after the statics
    // have gone).
    static const std::string* const folder = [] {
        std::error_code ec;
        const std::filesystem::path shm = "/dev/shm";
        const std::filesystem::path base =
            std::filesystem::is_directory(shm, ec) ? shm : std::filesystem::temp_directory_path();
        std::string pattern = (base / "tessfuzz.XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("fuzz: no folder for the files");
            std::abort();
        }
        return new std::string(pattern);
    }();
    static const bool removedAtExit = [] {
        return std::atexit([] {
                   std::error_code ignored;
                   std::filesystem::remove_all(*folder, ignored);
               }) == 0;
    }();
    (void)removedAtExit;
    return *folder + "/" + name;
}

// The input as the file at path; aborts when it cannot be written.
inline void Fuzz_WriteInput(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        std::abort();
    const bool written = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !written)
        std::abort();
}
