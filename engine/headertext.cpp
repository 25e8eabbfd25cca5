/*
 * Builds the text in memory: the line writers all end in Line, which adds the CR LF, and WriteTo
 * sends the finished buffer in one call.
 */
#include "engine/headertext.h"

#include <cstdio>
#include <cstring>

#include "platform/host/host_files.h"

std::string Db_FieldText(const char* field, size_t size) {
    const void* nul = std::memchr(field, 0, size);
    return std::string(field, nul ? static_cast<const char*>(nul) - field : size);
}

void HeaderText::Line(const std::string& text) {
    text_ += text;
    text_ += "\r\n";
}

void HeaderText::Rule() {
    Line("//----------------------");
}

void HeaderText::Title(const char* title) {
    Line(std::string("// ") + title);
}

void HeaderText::Entry(const std::string& symbol, int32_t index, const std::string& name) {
    std::string line = "\t" + symbol + ",";
    // A 10-byte symbol makes 12 bytes with its tab and comma, so (40 - 12) / 4 = 7 tabs; from 37
    // bytes on the quotient falls below 1.
    int tabs = (40 - int(line.size())) / 4;
    if (tabs < 1)
        tabs = 1;
    line.append(size_t(tabs), '\t');
    char number[16];
    std::snprintf(number, sizeof number, "%3d", int(index));
    line += "// ";
    line += number;
    line += "：";
    line += name;
    Line(line);
}

int HeaderText::WriteTo(int file) const {
    // Empty text succeeds without touching the file.
    if (text_.empty())
        return 1;
    return Host_WriteFile(file, text_.data(), uint32_t(text_.size())) == text_.size() ? 1 : 0;
}
