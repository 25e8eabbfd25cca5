// The element pages of the attack, reaction and contact tabs of the
// algorithm info window, each with its editor: "ヒット設定" on an attack
// element (its hit sounds chosen through the sound-effect picker),
// "のけぞり設定" on a hit reaction and "接触設定" on a set of contact rules.
//
// Main thread only.
#pragma once

#include "tool/elempage.h"

// The page kinds of tabs 5, 6 and 8 (installed by AlgInfo_InstallPageKinds).
extern const ElementPageKind AttackPageKind;
extern const ElementPageKind ReactionPageKind;
extern const ElementPageKind ContactPageKind;
