/*
 * Wraps the shared animation cache for script pictures. Each non-null set from Picture_GetAni or
 * Picture_ShareAni is a reference that needs its own Picture_ReleaseAni.
 */
#include "screens/scriptpicture.h"

#include <string>

#include "adv/advgame.h"
#include "adv/ani.h"
#include "adv/screenclasses.h"
#include "platform/host/host.h"
#include "platform/io/archives.h"
#include "platform/io/debug.h"

void Picture_TraceOpen(int32_t id) {
    Host_Trace("screen", std::string("open ") + Screen_ClassName(id));
}

void Picture_TraceClose(int32_t id) {
    Host_Trace("screen", std::string("close ") + Screen_ClassName(id));
}

AniFile* Picture_GetAni(const char* name, const char* who) {
    AniFile* ani = AnimCache && AdvArchive ? AnimCache->Get(AdvArchive, name, 1) : nullptr;
    if (!ani)
        Sys_DebugPrint("%s: %s cannot be read; nothing is drawn", who, name);
    return ani;
}

AniFile* Picture_ShareAni(const AniFile* held, const char* name) {
    // The held set serves only as a condition; the new reference comes from a second lookup by
    // name.
    return held && AnimCache && AdvArchive ? AnimCache->Get(AdvArchive, name, 1) : nullptr;
}

void Picture_ReleaseAni(AniFile** ani) {
    // Without a cache there is nothing to give back to, but the pointer is still cleared.
    if (*ani && AnimCache)
        AnimCache->Release(*ani);
    *ani = nullptr;
}

const ImagePart* Picture_Cell(const AniFile* ani, int32_t anim, int32_t tick) {
    return ani ? ani->Cell(ani->CellAt(anim, tick)) : nullptr;
}
