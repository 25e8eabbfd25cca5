// The data a tesstool command line names: FILE, a loose file, or PAC:NAME,
// the entry NAME of the PAC archive PAC.
#pragma once

#include <string>

#include "platform/io/pacarchive.h"

// Fills archive with the source of arg (a loose file becomes its only
// entry) and sets *name to the entry's Shift-JIS name. 1 ok; 0 with a
// message on the standard error.
int Tool_OpenSource(const std::string& arg, PacArchive* archive, std::string* name);
