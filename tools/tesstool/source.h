// The data a tesstool command line names: FILE, a loose file, or PAC:NAME,
// the entry NAME of the PAC archive PAC.
#pragma once

#include <string>

#include "platform/io/pacarchive.h"

// Fills archive with the source of arg (a loose file becomes its only
// entry) and sets *name to the entry's Shift-JIS name. 1 ok; 0 with a
// message on the standard error.
int Tool_OpenSource(const std::string& arg, PacArchive* archive, std::string* name);

// The battle-side data of a command: the folder of arg (a loose file), or
// the PAC file of PAC:NAME, mounted into archive, which becomes
// BattleArchive; *name is the entry's Shift-JIS name. 1 ok; 0 with a message
// on the standard error.
int Tool_MountBattleSource(const std::string& arg, PacArchive* archive, std::string* name);

// Opens the display device without a window in the layout "565" or "555".
// 1 ok; 0 with a message on the standard error.
int Tool_OpenDisplay(const std::string& layout);
