// The modal sound pickers: a set of sound effects with a play type and a
// probability, a set of voices of one group with a priority and a
// probability (both on records their callers own, keeping the chosen
// sounds loaded through the tool's reference table), and one voice (or
// none) for the meka voices.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/se.h"
#include "engine/voice.h"
#include "platform/host/host_dialog.h"

// Dialog 277 "ＳＥ選択" on choice. 1 OK (the choice holds the checked rows),
// 0 ｷｬﾝｾﾙ (every field it touched restored).
int Tool_PickSe(HostDlg* owner, SeChoice* choice);
// Dialog 285 "ボイス選択" on choice. 1 OK, 0 ｷｬﾝｾﾙ (restored).
int Tool_PickVoices(HostDlg* owner, VoiceChoice* choice);
// Dialog 294 "ボイス選択": *group and *voice start the pick (-998 keeps the
// previous pick); OK writes the picks (a negative one as -998) and returns
// 1; ｷｬﾝｾﾙ writes nothing and returns 0.
int Tool_PickVoice(HostDlg* owner, int32_t* group, int32_t* voice);
