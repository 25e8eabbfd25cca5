// The move editor's shared selection: the current move set's move, block
// and list step, the cursors of the move's element lists, the change
// cursor of the current block, and the clipboards of the move, block and
// list-step windows. Tool_SelectMove is the one operation that moves it: it
// clamps the rows, points the cursors, opens or closes the windows the
// selection calls for, and refreshes them all. The move picker chooses a
// move set and a move for other windows.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/chgdata.h"
#include "engine/moveelem.h"
#include "engine/procdata.h"
#include "engine/waza.h"
#include "platform/host/host_dialog.h"
#include "tool/dlg.h"

struct MoveContextState {
    ListCursor<WazaRecord> moves;
    ListCursor<WazaBlock> blocks;
    ListCursor<MoveStep> steps;
    // The element lists 2 to 11 of the current move.
    ListCursor<FreeMoveElement> frees;
    ListCursor<CmdTable> cmds;
    ListCursor<LinkPoint> links;
    ListCursor<DirectionElement> dirs;
    ListCursor<MotionElement> motions;
    ListCursor<InertiaElement> inertias;
    ListCursor<AttackData> attacks;
    ListCursor<HitReaction> reactions;
    ListCursor<CollisionTypes> contacts;
    ListCursor<LaunchEntry> launches;
    // The current block's change elements (the CPU editor repoints it).
    ListCursor<ChgElement> chg;
    // The animation-process editor's channel (0..7) of the current block and
    // the cursor over that channel's steps.
    int32_t procChannel = 0;
    ListCursor<ProcessStep> procSteps;
};
extern MoveContextState MoveContext;

// Opens the move editor's windows over the current move set (the second
// half of Tool_OpenMoveEditor, which has destroyed every tool window).
void MoveEditor_Open();
// -999 for an argument keeps that row.
void Tool_SelectMove(int32_t move, int32_t block, int32_t step);
// The move picker (modal): mode bit 1 adds "（デフォルト）" (-1, the current
// set) to the set list, bit 0 "（指定なし）" (-1, no move) to the move list.
// It starts on *grp and *move; OK (or a double-click on a move) writes the
// pick (a negative pick as -998 when mode is not 0) and returns 1; ｷｬﾝｾﾙ
// leaves both untouched and returns 0.
int Tool_PickMove(HostDlg* owner, int32_t mode, int32_t* grp, int32_t* move);
// The move row colours of the move list and the picker (0x00BBGGRR):
// by type and action level; grey without list steps or blocks.
void Tool_MoveRowColours(const WazaRecord* move, uint32_t* text, uint32_t* background);
