// Reading and writing the tool's window layout.
#include "tool/layout.h"

#include <cstring>
#include <string>

#include "platform/host/host.h"
#include "platform/io/datastream.h"
#include "platform/io/debug.h"
#include "platform/io/path.h"

ToolLayoutRecord ToolLayout;

namespace {

const char kLayoutFile[] = "Dat\\Dbg.dat";

void ReadLayout(DataStream* stream, ToolLayoutRecord* layout) {
    for (Point& p : layout->pos) {
        p.x = stream->ReadI32();
        p.y = stream->ReadI32();
    }
    stream->Read(layout->flags, sizeof layout->flags);
}

uint32_t WriteLayout(DataStream* stream, const ToolLayoutRecord& layout) {
    uint32_t written = 0;
    for (const Point& p : layout.pos) {
        written += stream->WriteI32(p.x);
        written += stream->WriteI32(p.y);
    }
    written += stream->Write(layout.flags, sizeof layout.flags);
    return written;
}

}  // namespace

int Tool_LoadLayout() {
    memset(&ToolLayout, 0, sizeof ToolLayout);
    std::string path = Path_Make("%s", kLayoutFile);
    if (path.empty())
        return 0;

    // The disk file is where Tool_SaveLayout writes, so it wins; the archive
    // entry supplies the layout that shipped with the data.
    DataStream file;
    DataStream* stream = &file;
    DataStream* entry = nullptr;
    if (!file.OpenFile(path.c_str(), 0)) {
        entry = Res_Open(path.c_str(), GENERIC_READ);
        if (entry == RES_MISSING || !entry)
            return 0;
        stream = entry;
    }

    // Read whole before it is taken apart, so that a short file leaves
    // nothing behind.
    uint8_t bytes[TOOL_LAYOUT_BYTES];
    uint32_t got = stream->Read(bytes, sizeof bytes);
    delete entry;
    if (got < sizeof bytes) {
        Sys_DebugPrint("Tool_LoadLayout: %s has %u bytes, %u expected", path.c_str(), got,
                       TOOL_LAYOUT_BYTES);
        return 0;
    }
    DataStream memory;
    memory.OpenMemory(bytes, sizeof bytes);
    ReadLayout(&memory, &ToolLayout);
    return 1;
}

int Tool_SaveLayout() {
    std::string folder = Path_Make("Dat");
    std::string path = Path_Make("%s", kLayoutFile);
    if (folder.empty() || path.empty())
        return 0;
    Host_CreateDirectory(folder.c_str());

    // An atomic write: a failed one never leaves half a layout in place of
    // the old one.
    DataStream out;
    if (!out.OpenFileAtomic(path.c_str())) {
        Sys_DebugPrint("Tool_SaveLayout: cannot create %s", path.c_str());
        return 0;
    }
    if (WriteLayout(&out, ToolLayout) != TOOL_LAYOUT_BYTES || !out.Commit()) {
        Sys_DebugPrint("Tool_SaveLayout: cannot write %s", path.c_str());
        return 0;
    }
    return 1;
}
