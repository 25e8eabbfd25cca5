// The element pages' kinds, installed into the algorithm info window.
#include "tool/bulletcmd.h"
#include "tool/chgdlg.h"
#include "tool/elemdlg.h"
#include "tool/elempage.h"
#include "tool/hitpages.h"

void AlgInfo_InstallPageKinds() {
    // Each page's file adds its line here: AlgInfo_SetPageKind(tab, &kind).
    AlgInfo_SetPageKind(0, &KeyPageKind);
    AlgInfo_SetPageKind(1, &LinkPageKind);
    AlgInfo_SetPageKind(2, &TargetPageKind);
    AlgInfo_SetPageKind(3, &VecPageKind);
    AlgInfo_SetPageKind(4, &InertiaPageKind);
    AlgInfo_SetPageKind(5, &AttackPageKind);
    AlgInfo_SetPageKind(6, &ReactionPageKind);
    AlgInfo_SetPageKind(7, &BulletPageKind);
    AlgInfo_SetPageKind(8, &ContactPageKind);
    AlgInfo_SetPageKind(9, &ChgPageKind);
    AlgInfo_SetPageKind(10, &CmdPageKind);
}
