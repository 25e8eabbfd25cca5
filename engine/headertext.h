// The text of the generated symbol header ("Script\OSY.h"): enumerations of
// the project database's records for the scenario's authors, one section per
// record kind, written by each kind's enum writer.
//
// The file is Shift-JIS text with CR LF line ends (the form it has always
// had on disk). An entry line is a tab, the symbol and a comma, then T tabs
// with T = (40 - the bytes so far, the leading tab counted) / 4, at least 1,
// then "// ", the record's index right-aligned in three columns, the
// full-width colon and the record's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The text of a fixed character field of a stored record: its bytes up to
// the first NUL, or all size bytes when it has none (stored fields need not
// be terminated).
std::string Db_FieldText(const char* field, size_t size);

class HeaderText {
public:
    // text and a line end.
    void Line(const std::string& text);
    // "//" and 22 hyphens.
    void Rule();
    // "// " and the title.
    void Title(const char* title);
    // The entry line of symbol (without the tab and the comma).
    void Entry(const std::string& symbol, int32_t index, const std::string& name);

    const std::string& Text() const { return text_; }
    // Writes the text to an open file of the host (host_files.h). 1 when
    // every byte was written, else 0.
    int WriteTo(int file) const;

private:
    std::string text_;
};
