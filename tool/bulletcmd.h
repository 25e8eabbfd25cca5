// The bullet fire page (tab 7, page 246) with "弾の設定" (dialog 249), and
// the move command page (tab 10, page 264) with "技リスト設定" (dialog 265).
//
// Main thread only.
#pragma once

#include "tool/elempage.h"

// The page kinds of tabs 7 and 10 (installed by AlgInfo_InstallPageKinds).
extern const ElementPageKind BulletPageKind;
extern const ElementPageKind CmdPageKind;
