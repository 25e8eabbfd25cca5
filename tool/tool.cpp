// The authoring tool's entry point and its selections.
#include "tool/tool.h"

void Tool_Open() {
    // The tool's windows are not built yet; there is nothing to open.
}
