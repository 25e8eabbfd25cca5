// The element pages' kinds, installed into the algorithm info window.
#include "tool/chgdlg.h"
#include "tool/elempage.h"

void AlgInfo_InstallPageKinds() {
    // Each page's file adds its line here: AlgInfo_SetPageKind(tab, &kind).
    AlgInfo_SetPageKind(9, &ChgPageKind);
}
