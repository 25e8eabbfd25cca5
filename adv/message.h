// The message display: the message window and its rule lines, the
// speaker's name plate and name text, the face icon, the standing pictures,
// the hint balloon, the notice line and the confirm box.
#pragma once

#include <cstdint>

#include "adv/advgame.h"

// "@h": the change of expression named by the six bytes at code (the part
// of a picture name after its first "_"): the face icon and the standing
// pictures of the speaking character change to the matching StandInfo
// record; nothing when no face icon is shown or no record matches.
void Adv_ChangeExpression(const char* code);
// One of the three standing pictures exists and is not in its steady state:
// message glyphs wait for it.
bool Adv_IsStandPictureBusy();

// The message group (window, text, name plate and text, face icon, rule
// lines) hidden while a menu or the backlog is over it, and shown again.
void Adv_HideMessageGroup();
void Adv_ShowMessageGroup();
