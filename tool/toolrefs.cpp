// The tool's own references and its preview sound.
#include "tool/toolrefs.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/database.h"
#include "engine/se.h"
#include "engine/voice.h"
#include "platform/host/host.h"
#include "platform/host/host_dialog.h"
#include "platform/io/debug.h"
#include "platform/io/path.h"
#include "platform/sound/sound.h"

namespace {

// Keeps a table with one entry per load the tool has taken, and plays one preview sound at a time.
// Take checks the record, loads it and adds an entry; the dropping functions remove entries from
// the table first and then pass them to Release, which gives back one load per entry. Entries name
// their record by index, so Shift must follow each insertion or deletion in the database. The
// preview is separate from the table and is owned here until the next one replaces it.
std::vector<ToolRef> refs;
HostSoundBuffer* preview = nullptr;

// Checks the index and also that the run-time array behind it exists, since Release indexes that
// array directly. For voices the record lookup comes first, so handles is not indexed with a group
// that has no such record. An unknown kind is never a record.
bool IsRecord(int32_t kind, int32_t group, int32_t index) {
    if (kind == TOOLREF_SE)
        return index >= 0 && index < SeDb.count && SeDb.slots;
    if (kind == TOOLREF_VOICE)
        return Voice_Record(group, index) != nullptr && VoiceDb.handles && VoiceDb.handles[group];
    if (kind == TOOLREF_OBJ)
        return index >= 0 && index < DbRoot.objCount && DbRuntime.objs;
    return false;
}

// Expects a record that IsRecord accepted; that is why the last branch can take the kind to be a
// voice.
void Load(const ToolRef& r) {
    if (r.kind == TOOLREF_SE)
        Se_Load(r.index);
    else if (r.kind == TOOLREF_OBJ)
        Obj_Load(r.index);
    else
        Voice_Load(r.group, r.index);
}

// Releases one load, never below what the sound holds.
void Release(const ToolRef& r) {
    // Checked again at release, because the database may have changed since the load was taken.
    if (!IsRecord(r.kind, r.group, r.index))
        return;
    if (r.kind == TOOLREF_SE) {
        if (SeDb.slots[r.index].loadCount > 0)
            Se_Release(r.index);
    } else if (r.kind == TOOLREF_OBJ) {
        if (DbRuntime.objs[r.index].refCount > 0)
            Obj_Unload(r.index);
    } else if (VoiceDb.handles[r.group][r.index].loadCount > 0) {
        Voice_Unload(r.group, r.index);
    }
}

// The group counts for voices only, so callers may pass any group for the other kinds.
bool Same(const ToolRef& r, int32_t kind, int32_t group, int32_t index, const void* owner) {
    return r.kind == kind && r.index == index && r.owner == owner &&
           (kind != TOOLREF_VOICE || r.group == group);
}

std::string Field(const char* field, size_t size) {
    // The field may fill its whole size without a terminator; strnlen stops at size.
    return std::string(field, strnlen(field, size));
}

}  // namespace

int ToolRefs_Trial(int32_t kind, int32_t group, int32_t index) {
    return std::any_of(refs.begin(), refs.end(),
                       [&](const ToolRef& r) { return Same(r, kind, group, index, nullptr); })
               ? 1
               : 0;
}

void ToolRefs_SetTrial(int32_t kind, int32_t group, int32_t index, int on) {
    // A second "on" is ignored, so a record has at most one trial entry through this path and one
    // "off" is enough to drop it.
    if (!IsRecord(kind, group, index) || ToolRefs_Trial(kind, group, index) == (on ? 1 : 0))
        return;
    if (on) {
        ToolRefs_Take(kind, group, index, nullptr);
        return;
    }
    for (auto it = refs.begin(); it != refs.end(); ++it) {
        if (Same(*it, kind, group, index, nullptr)) {
            // Copied before the erase, which invalidates the iterator; for the same reason the
            // loop is left at once.
            const ToolRef r = *it;
            refs.erase(it);
            Release(r);
            return;
        }
    }
}

void ToolRefs_SetTrialAll(int32_t kind, int32_t group, int on) {
    // A voice group out of range gives 0, so the loop does nothing.
    const int32_t count = kind == TOOLREF_SE                    ? SeDb.count
                          : kind == TOOLREF_OBJ                 ? DbRoot.objCount
                          : group >= 0 && group < VoiceDb.count ? VoiceDb.groups[group].count
                                                                : 0;
    for (int32_t i = 0; i < count; ++i)
        ToolRefs_SetTrial(kind, group, i, on);
}

void ToolRefs_Take(int32_t kind, int32_t group, int32_t index, const void* owner) {
    if (!IsRecord(kind, group, index))
        return;
    const ToolRef r{kind, kind == TOOLREF_VOICE ? group : 0, index, owner};
    // Taking the same record twice for one owner makes two loads and two entries, and each is
    // released on its own.
    Load(r);
    refs.push_back(r);
}

void ToolRefs_DropOwner(const void* owner) {
    std::vector<ToolRef> dropped;
    // A partition rather than remove_if, because the dropped entries must survive intact at the
    // tail to be copied and released. The others keep their order.
    auto keep = std::stable_partition(refs.begin(), refs.end(),
                                      [owner](const ToolRef& r) { return r.owner != owner; });
    dropped.assign(keep, refs.end());
    refs.erase(keep, refs.end());
    for (const ToolRef& r : dropped)
        Release(r);
}

std::vector<ToolRef> ToolRefs_Held(const void* owner) {
    std::vector<ToolRef> held;
    for (const ToolRef& r : refs) {
        if (r.owner == owner)
            held.push_back(r);
    }
    return held;
}

void ToolRefs_Restore(const void* owner, const std::vector<ToolRef>& held) {
    // With a load count of 1 and the sound in both sets, the count goes 1, 2, 1 and never reaches
    // 0. The old entries leave the table unreleased first, so that they are not mixed with the new
    // ones.
    std::vector<ToolRef> old = ToolRefs_Held(owner);
    refs.erase(std::remove_if(refs.begin(), refs.end(),
                              [owner](const ToolRef& r) { return r.owner == owner; }),
               refs.end());
    for (const ToolRef& r : held)
        ToolRefs_Take(r.kind, r.group, r.index, owner);
    for (const ToolRef& r : old)
        Release(r);
}

int32_t ToolRefs_Count(int32_t kind, int32_t group, int32_t index) {
    return static_cast<int32_t>(std::count_if(refs.begin(), refs.end(), [&](const ToolRef& r) {
        return r.kind == kind && r.index == index && (kind != TOOLREF_VOICE || r.group == group);
    }));
}

void ToolRefs_Shift(int32_t kind, int32_t group, int32_t index, int32_t delta) {
    std::vector<ToolRef> kept;
    // Works on a copy of each entry; the table changes only at the final swap.
    for (ToolRef r : refs) {
        if (r.kind != kind) {
            kept.push_back(r);
            continue;
        }
        // A whole voice group: its entries go with it, later groups move.
        int32_t& at = kind == TOOLREF_VOICE && index < 0 ? r.group : r.index;
        const int32_t from = kind == TOOLREF_VOICE && index < 0 ? group : index;
        if (kind == TOOLREF_VOICE && index >= 0 && r.group != group) {
            kept.push_back(r);
            continue;
        }
        if (delta < 0 && at == from)
            continue;  // the record and its slot are gone
        // Deleting record 3 drops its entries, moves 5 to 4 and leaves 2 alone; inserting at 3
        // moves 3 to 4.
        if (at >= from)
            at += delta;
        kept.push_back(r);
    }
    refs.swap(kept);
}

void ToolRefs_ReleaseAll() {
    std::vector<ToolRef> all;
    // The table is emptied before the first release, so no entry can be released twice.
    all.swap(refs);
    for (const ToolRef& r : all)
        Release(r);
}

void ToolRefs_Forget() {
    refs.clear();
}

// ---------------------------------------------------------------------------
// The preview.

int Tool_PlayPreview(const char* path) {
    // Done before the path is checked, so an empty path still stops what was playing.
    Tool_ReleasePreview();
    if (!path || !path[0])
        return 0;
    preview = Snd_Load(path);
    if (!preview) {
        Sys_DebugPrint("Tool_PlayPreview: %s cannot be loaded; nothing plays", path);
        return 0;
    }
    Sb_SetPosition(preview, 0);
    Sb_Play(preview, 0);
    HostDlg_ReportEvent("play\t" + Host_SjisToUtf8(path));
    return 1;
}

int Tool_PlaySeFile(const char* file, size_t size) {
    const std::string name = Field(file, size);
    if (name.empty()) {
        Tool_ReleasePreview();
        return 0;
    }
    return Tool_PlayPreview(Path_Make("%s.wav", name.c_str()));
}

void Tool_PlayVoiceFile(const char* file, size_t size) {
    const std::string name = Field(file, size);
    // Unlike a sound effect without a name, an empty voice name leaves the current preview alone.
    if (name.empty())
        return;
    Voice_PlayFile(name.c_str());
    HostDlg_ReportEvent("play\t" + Host_SjisToUtf8(name));
}

void Tool_ReleasePreview() {
    delete preview;
    // Cleared so that a second call deletes null, which does nothing.
    preview = nullptr;
}
