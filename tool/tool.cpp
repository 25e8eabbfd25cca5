// The authoring tool's entry points (placeholders until the frame lands).
#include "tool/tool.h"

int Tool_Open() { return 0; }
void Tool_Close() {}
std::vector<std::string> Tool_WindowLines() { return {}; }
