// The attack page (tab 5, page 233) with "ヒット設定" (dialog 237): whom an
// attack may hit and how often, its damage, hit stop, scale and frame-speed
// effects, its hit-effect move and its hit sounds.
#include <cstdio>
#include <vector>

#include "engine/moveset.h"
#include "engine/se.h"
#include "tool/dlg.h"
#include "tool/elemedit.h"
#include "tool/hitpages.h"
#include "tool/movectx.h"
#include "tool/pickers.h"
#include "tool/sheet.h"
#include "tool/toolrefs.h"

namespace {

// Fills the attack list of an element page and edits one attack in a modal dialog that writes
// straight into the live element. AttackPageKind hands the page its columns, rows and open action.
// In the dialog, typed numbers go through AttackGetField and clicks through AttackClick, and
// AttackRefresh then redraws the controls from the element. Because edits land at once,
// AttackEditOn takes a copy first and puts it back unless the dialog returns 1. Several fields
// double as switches: the reserved values here are stored in the numbers themselves, and the boxes
// are derived from them.
constexpr int32_t NO_HIT = -998;     // a hit count: the attack does not hit these
constexpr int32_t ENDLESS = -1;      // a hit count: without limit
// This must differ from KEEP: zoomStart can hold either one, -998 for no effect at all or -999 for
// an effect that leaves the start scale alone.
constexpr int32_t NO_ZOOM = -998;    // the scale start: no scale effect
constexpr int32_t KEEP = -999;       // a scale value: not changed
constexpr int32_t NO_EFFECT = -998;  // the hit-effect move set or move: none

// ---------------------------------------------------------------------------
// The page.

void AttackColumns(HostDlg* page, int32_t list) {
    // AttackRow writes cells 1 to 12 in the order of these insertions, so a column added or moved
    // here needs the same change there.
    Lv_InsertColumn(page, list, 2, 24, "属");
    Lv_InsertColumn(page, list, 2, 48, "ｸﾞﾙｰﾌﾟ");
    Lv_InsertColumn(page, list, 1, 56, "Hit(chr)");
    Lv_InsertColumn(page, list, 1, 56, "Hit(wpn)");
    Lv_InsertColumn(page, list, 1, 70, "威力(Min)");
    Lv_InsertColumn(page, list, 1, 40, "補正");
    Lv_InsertColumn(page, list, 1, 32, "間隔");
    Lv_InsertColumn(page, list, 1, 36, "死限");
    Lv_InsertColumn(page, list, 2, 32, "拡縮");
    Lv_InsertColumn(page, list, 1, 80, "SE");
    Lv_InsertColumn(page, list, 1, 36, "悲鳴");
    Lv_InsertColumn(page, list, 1, 86, "Hitｴﾌｪｸﾄ(chr)");
}

void HitCountText(char* buf, size_t size, int32_t count) {
    if (count == NO_HIT)
        std::snprintf(buf, size, "-------");
    else if (count == ENDLESS)
        std::snprintf(buf, size, "無限Hit");
    else
        std::snprintf(buf, size, "%3d", (int)count);
}

// A sound effect's name, "" for an index outside the table.
const char* SeName(int32_t id) {
    // The record pointer is tested along with the range, so a table without records also gives an
    // empty name.
    if (id < 0 || id >= SeDb.count || !SeDb.records)
        return "";
    return SeDb.records[id].name;
}

void SeText(char* buf, size_t size, const SeChoice& se) {
    // One byte longer than the stored name, so a name that fills its whole array still fits with a
    // terminator.
    char name[sizeof(SeRecord::name) + 1] = {};
    if (se.count < 1 || !se.ids) {
        std::snprintf(buf, size, "---");
        return;
    }
    // The precision stops the read at the size of the stored array, so a name without a terminator
    // is not read past its end.
    std::snprintf(name, sizeof name, "%.*s", (int)sizeof(SeRecord::name), SeName(se.ids[0]));
    // Further sounds are only hinted at: a choice of three shows the first name followed by "
    // ...".
    if (se.count == 1)
        std::snprintf(buf, size, "%s", name);
    else
        std::snprintf(buf, size, "%s ...", name);
}

void AttackRow(HostDlg* page, int32_t list, int32_t row) {
    // The test keeps the array index below in range; a row that is no attack record is left
    // untouched.
    if (!MoveContext.attacks.IsRecord(row))
        return;
    const AttackData& e = (*MoveContext.attacks.array)[row];
    static constexpr const char* ATTRIBUTES[] = {"--", "炎", "氷", "雷"};
    char buf[96];
    // An attribute of 4 or more gives an empty cell instead of a read past the four names.
    Lv_SetCell(page, list, row, 1, e.attribute < 4 ? ATTRIBUTES[e.attribute] : "");
    // One mark for each of bits 0 to 2, so targets 5 shows "敵--自". Bits 3 to 5 can be set in the
    // dialog but have no mark here.
    std::snprintf(buf, sizeof buf, "%s%s%s", (e.targets & 1) ? "敵" : "--",
                  (e.targets & 2) ? "味" : "--", (e.targets & 4) ? "自" : "--");
    Lv_SetCell(page, list, row, 2, buf);
    HitCountText(buf, sizeof buf, e.hitsOnActors);
    Lv_SetCell(page, list, row, 3, buf);
    HitCountText(buf, sizeof buf, e.hitsOnBullets);
    Lv_SetCell(page, list, row, 4, buf);
    // Power comes first and the minimum in brackets: 1200 and 300 show as "1200( 300)".
    std::snprintf(buf, sizeof buf, "%4d(%4d)", (int)e.power, (int)e.minPower);
    Lv_SetCell(page, list, row, 5, buf);
    std::snprintf(buf, sizeof buf, "%4d", (int)e.comboCorrection);
    Lv_SetCell(page, list, row, 6, buf);
    std::snprintf(buf, sizeof buf, "%3d", (int)e.hitInterval);
    Lv_SetCell(page, list, row, 7, buf);
    std::snprintf(buf, sizeof buf, "%3d", (int)e.timedExplosion);
    Lv_SetCell(page, list, row, 8, buf);
    Lv_SetCell(page, list, row, 9, "");
    SeText(buf, sizeof buf, e.se);
    Lv_SetCell(page, list, row, 10, buf);
    std::snprintf(buf, sizeof buf, "%3d%%", (int)e.damageVoiceRate);
    Lv_SetCell(page, list, row, 11, buf);
    Lv_SetCell(page, list, row, 12, "");
    // An attack that hits neither characters nor bullets is grey.
    if (e.hitsOnActors == NO_HIT && e.hitsOnBullets == NO_HIT)
        Lv_SetRowColours(page, list, row, LV_GREY_TEXT, LV_GREY_BK);
}

// ---------------------------------------------------------------------------
// The hit settings (dialog 237).

constexpr int32_t AT_FLAG = 3100;         // 3100..3107: flag bits 0..7
constexpr int32_t AT_ATTRIBUTE = 3110;    // 3110..3113
constexpr int32_t AT_GROUP = 3114;        // 3114..3119: hit-group bits 0..5
constexpr int32_t AT_DAMAGE_TYPE = 3120;  // 3120..3122
// The ids from here to AT_SCREAM must stay consecutive, because AttackRefresh fills the ten fields
// as AT_POWER + i.
constexpr int32_t AT_POWER = 3130;
constexpr int32_t AT_MIN_POWER = 3131;
constexpr int32_t AT_COMBO = 3132;
constexpr int32_t AT_STOP_OPPONENT = 3133;
constexpr int32_t AT_STOP_SELF = 3134;
constexpr int32_t AT_HIT_SCALE = 3135;
constexpr int32_t AT_SHAKE = 3136;
constexpr int32_t AT_BLUR = 3137;
constexpr int32_t AT_TIMED = 3138;
constexpr int32_t AT_SCREAM = 3139;
// The group is (id - 3140) / 4 and the place in it the remainder: 3147 gives group 1, place 3, the
// number field for bullets.
constexpr int32_t AT_HITS = 3140;       // + 4 for bullets: box, 無限ﾋｯﾄ, 指定, field
constexpr int32_t AT_ZOOM = 3150;       // the 拡大縮小 box
// Boxes have even offsets and fields odd ones. Part 2 has box 3155 and field 3156, and the last
// field, 3158, lies just below AT_SPEED_START.
constexpr int32_t AT_ZOOM_PART = 3151;  // + 2 i: box, field (開始 終了 増分 戻り増分)
constexpr int32_t AT_SPEED_START = 3160;
constexpr int32_t AT_SPEED_INIT = 3161;
constexpr int32_t AT_SPEED_FINAL = 3162;   // field, view, "<<"
constexpr int32_t AT_SPEED_CHANGE = 3165;  // field, view, "<<"
constexpr int32_t AT_EFFECT = 3170;        // "設定"
constexpr int32_t AT_EFFECT_SET = 3171;
constexpr int32_t AT_EFFECT_MOVE = 3172;
constexpr int32_t AT_EFFECT_SCALE = 3173;
constexpr int32_t AT_SE = 3175;

constexpr int32_t DAMAGE_FLAG = 0x20;  // ﾀﾞﾒｰｼﾞ処理: the damage fields apply

// What a scale part's box stores when checked.
constexpr int32_t ZOOM_ON[4] = {256, 256, 16, 32};

// The order must match ZOOM_ON and the control ids from AT_ZOOM_PART. The index is not checked, so
// callers keep to 0..3.
int32_t* ZoomPart(AttackData* e, int32_t i) {
    int32_t* const parts[4] = {&e->zoomStart, &e->zoomEnd, &e->zoomStep, &e->zoomReturn};
    return parts[i];
}
int16_t* HitCount(AttackData* e, int32_t i) {
    return i == 0 ? &e->hitsOnActors : &e->hitsOnBullets;
}

// The state of one dialog run, living on the stack of AttackEditOn. The pointer leads to the live
// element, while the backup and the loads are taken before the first edit so that a cancel can
// restore both.
struct AttackEdit {
    AttackData* e;
    AttackData backup;          // its sound list a copy of its own
    std::vector<ToolRef> refs;  // the tool's loads for the sound list
};

// A value outside 0..count-1 leaves the whole group unchecked, as none of the comparisons matches.
void SetRadios(HostDlg* dlg, int32_t first, int32_t count, int32_t value) {
    for (int32_t i = 0; i < count; ++i)
        HostDlg_SetCheck(dlg, first + i, value == i);
}

// The template lets fields of different integer widths share one call. The result is true whatever
// was typed: it tells the caller that the id belonged to a number field, not that the text was a
// valid number.
template <typename T>
bool Get(HostDlg* dlg, int32_t id, int sign, int64_t min, int64_t max, T* field) {
    Dlg_GetInt(dlg, id, sign, min, max, field);
    return true;
}

// A number field typed into: true when id is one (the value is stored).
bool AttackGetField(HostDlg* dlg, AttackData* e, int32_t id) {
    switch (id) {
        case AT_POWER:
            return Get(dlg, id, 1, -9999, 9999, &e->power);
        case AT_MIN_POWER:
            return Get(dlg, id, 1, -9999, 9999, &e->minPower);
        case AT_COMBO:
            return Get(dlg, id, 1, -9999, 9999, &e->comboCorrection);
        case AT_STOP_OPPONENT:
            return Get(dlg, id, 1, -9999, 9999, &e->stopOpponent);
        case AT_STOP_SELF:
            return Get(dlg, id, 1, -9999, 9999, &e->stopSelf);
        case AT_HIT_SCALE:
            return Get(dlg, id, 1, -9999, 9999, &e->hitInterval);
        case AT_SHAKE:
            return Get(dlg, id, 1, -9999, 9999, &e->shake);
        // Tighter limits than the neighbouring fields: they are those of a signed 8-bit number.
        case AT_BLUR:
            return Get(dlg, id, 1, -128, 127, &e->blur);
        case AT_TIMED:
            return Get(dlg, id, 0, 0, 9999, &e->timedExplosion);
        case AT_SCREAM:
            return Get(dlg, id, 0, 0, 100, &e->damageVoiceRate);
        // The range takes in the reserved counts, so a typed -1 stores ENDLESS and the refresh
        // that follows checks that radio and disables this field.
        case AT_HITS + 3:
            return Get(dlg, id, 1, -9999, 9999, &e->hitsOnActors);
        case AT_HITS + 7:
            return Get(dlg, id, 1, -9999, 9999, &e->hitsOnBullets);
        case AT_SPEED_START:
            return Get(dlg, id, 1, -9999, 9999, &e->frameSpeedStart);
        case AT_SPEED_INIT:
            return Get(dlg, id, 1, -9999, 9999, &e->frameSpeedStepInit);
        case AT_SPEED_FINAL:
            return Get(dlg, id, 1, -9999, 9999, &e->frameSpeedStepFinal);
        case AT_SPEED_CHANGE:
            return Get(dlg, id, 1, -9999, 9999, &e->frameSpeedStepChange);
        default:
            break;
    }
    for (int32_t i = 0; i < 4; ++i)
        if (id == AT_ZOOM_PART + 2 * i + 1)
            return Get(dlg, id, 1, -9999, 9999, ZoomPart(e, i));
    return false;
}

// With fields false the number boxes keep their text, so a refresh after a keystroke does not
// overwrite what is being typed. Check marks, enabled states, views and names are redrawn either
// way.
void AttackRefresh(HostDlg* dlg, AttackData* e, bool fields) {
    if (fields) {
        // The order is that of the ids from AT_POWER on: hitInterval is at index 5 and so goes to
        // 3135, AT_HIT_SCALE.
        const int64_t values[] = {e->power,          e->minPower, e->comboCorrection,
                                  e->stopOpponent,   e->stopSelf, e->hitInterval,
                                  e->shake,          e->blur,     e->timedExplosion,
                                  e->damageVoiceRate};
        for (int32_t i = 0; i < 10; ++i)
            Dlg_SetInt(dlg, AT_POWER + i, values[i]);
        for (int32_t i = 0; i < 2; ++i)
            Dlg_SetInt(dlg, AT_HITS + 4 * i + 3, *HitCount(e, i));
        for (int32_t i = 0; i < 4; ++i)
            Dlg_SetInt(dlg, AT_ZOOM_PART + 2 * i + 1, *ZoomPart(e, i));
        Dlg_SetInt(dlg, AT_SPEED_START, e->frameSpeedStart);
        Dlg_SetInt(dlg, AT_SPEED_INIT, e->frameSpeedStepInit);
        Dlg_SetInt(dlg, AT_SPEED_FINAL, e->frameSpeedStepFinal);
        Dlg_SetInt(dlg, AT_SPEED_CHANGE, e->frameSpeedStepChange);
        Dlg_SetInt(dlg, AT_EFFECT_SCALE, e->hitEffectScale);
    }
    for (int32_t i = 0; i < 8; ++i)
        HostDlg_SetCheck(dlg, AT_FLAG + i, (e->flags >> i) & 1);
    SetRadios(dlg, AT_ATTRIBUTE, 4, e->attribute);
    for (int32_t i = 0; i < 6; ++i)
        HostDlg_SetCheck(dlg, AT_GROUP + i, (e->targets >> i) & 1);
    SetRadios(dlg, AT_DAMAGE_TYPE, 3, e->damageType);
    // The flag is bit 5, box 3105. Clearing it greys the three damage fields but leaves their
    // stored values alone.
    const bool damage = (e->flags & DAMAGE_FLAG) != 0;
    for (int32_t id : {AT_POWER, AT_MIN_POWER, AT_COMBO})
        HostDlg_Enable(dlg, id, damage);

    for (int32_t i = 0; i < 2; ++i) {
        const int32_t base = AT_HITS + 4 * i, count = *HitCount(e, i);
        // NO_HIT clears the box and disables the other three controls, ENDLESS disables just the
        // number, and another count enables them all. Under NO_HIT the third control still shows
        // checked, as it is compared with ENDLESS alone.
        const bool on = count != NO_HIT;
        HostDlg_SetCheck(dlg, base, on);
        HostDlg_SetCheck(dlg, base + 1, count == ENDLESS);
        HostDlg_SetCheck(dlg, base + 2, count != ENDLESS);
        HostDlg_Enable(dlg, base + 1, on);
        HostDlg_Enable(dlg, base + 2, on);
        HostDlg_Enable(dlg, base + 3, on && count != ENDLESS);
    }

    const bool zoom = e->zoomStart != NO_ZOOM;
    HostDlg_SetCheck(dlg, AT_ZOOM, zoom);
    for (int32_t i = 0; i < 4; ++i) {
        // While the effect is off, zoomStart holds -998, which is not KEEP, so the start part's
        // box appears checked but disabled.
        const bool on = *ZoomPart(e, i) != KEEP;
        HostDlg_SetCheck(dlg, AT_ZOOM_PART + 2 * i, on);
        HostDlg_Enable(dlg, AT_ZOOM_PART + 2 * i, zoom);
        HostDlg_Enable(dlg, AT_ZOOM_PART + 2 * i + 1, zoom && on);
    }

    Dlg_SetFixedView(dlg, AT_SPEED_FINAL + 1, e->frameSpeedStepFinal);
    Dlg_SetFixedView(dlg, AT_SPEED_CHANGE + 1, e->frameSpeedStepChange);
    // Names are looked up only for a real set, and the move below needs both a set and a move.
    HostDlg_SetText(dlg, AT_EFFECT_SET,
                    e->hitEffectSet == NO_EFFECT ? "" : Tool_GrpName(e->hitEffectSet).c_str());
    HostDlg_SetText(dlg, AT_EFFECT_MOVE,
                    e->hitEffectSet == NO_EFFECT || e->hitEffectMove == NO_EFFECT
                        ? ""
                        : Tool_GrpMoveName(e->hitEffectSet, e->hitEffectMove).c_str());
}

// A box, radio or button of the dialog: true when it was one.
bool AttackClick(HostDlg* dlg, AttackData* e, int32_t id) {
    // Only the boxes have a check state to read.
    const auto checked = [&] { return HostDlg_GetCheck(dlg, id) != 0; };
    if (id >= AT_FLAG && id < AT_FLAG + 8) {
        // Id 3105 gives 1 << 5, which is 0x20. The sums are done as int, hence the casts back to
        // the 8-bit field.
        const uint8_t bit = (uint8_t)(1u << (id - AT_FLAG));
        e->flags = (uint8_t)(checked() ? e->flags | bit : e->flags & ~bit);
    } else if (id >= AT_ATTRIBUTE && id < AT_ATTRIBUTE + 4) {
        e->attribute = (uint8_t)(id - AT_ATTRIBUTE);
    } else if (id >= AT_GROUP && id < AT_GROUP + 6) {
        const uint8_t bit = (uint8_t)(1u << (id - AT_GROUP));
        e->targets = (uint8_t)(checked() ? e->targets | bit : e->targets & ~bit);
    } else if (id >= AT_DAMAGE_TYPE && id < AT_DAMAGE_TYPE + 3) {
        e->damageType = (uint8_t)(id - AT_DAMAGE_TYPE);
    } else if (id >= AT_HITS && id < AT_HITS + 8 && (id - AT_HITS) % 4 != 3) {
        int16_t* count = HitCount(e, (id - AT_HITS) / 4);
        const int32_t at = (id - AT_HITS) % 4;
        // Checking the box starts the count at 0 and clearing it stores NO_HIT, so an earlier
        // number is lost. Of the radios, place 1 stores ENDLESS and place 2 stores 0.
        if (at == 0)
            *count = (int16_t)(checked() ? 0 : NO_HIT);
        else
            *count = (int16_t)(at == 1 ? ENDLESS : 0);
    } else if (id == AT_ZOOM) {
        // Only the start value is the switch; end, step and return keep their values while the
        // effect is off. Switching it on again sets the start to 256, not to its earlier value.
        e->zoomStart = checked() ? 256 : NO_ZOOM;
    } else if (id >= AT_ZOOM_PART && id < AT_ZOOM_PART + 8 && (id - AT_ZOOM_PART) % 2 == 0) {
        const int32_t i = (id - AT_ZOOM_PART) / 2;
        *ZoomPart(e, i) = checked() ? ZOOM_ON[i] : KEEP;
    } else if (id == AT_SPEED_FINAL + 2) {
        Dlg_ToFixed(&e->frameSpeedStepFinal);
    } else if (id == AT_SPEED_CHANGE + 2) {
        Dlg_ToFixed(&e->frameSpeedStepChange);
    } else if (id == AT_EFFECT) {
        // A negative move set starts the picker on the set being edited.
        int32_t set = e->hitEffectSet < 0 ? ToolGrpSelection : e->hitEffectSet;
        // The set is picked into a local, so a starting set taken from ToolGrpSelection reaches
        // the element only when the picker returns 1.
        if (Tool_PickMove(dlg, 0, &set, &e->hitEffectMove) == 1)
            e->hitEffectSet = set;
    } else if (id == AT_SE) {
        Tool_PickSe(dlg, &e->se);
    } else {
        return false;
    }
    return true;
}

intptr_t AttackDlgProc(HostDlg* dlg, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    if (message == DLG_INIT)
        HostDlg_SetUser(dlg, lParam);
    // The pointer is stored during DLG_INIT just above, so a message that finds none is left
    // unhandled.
    AttackEdit* s = reinterpret_cast<AttackEdit*>(HostDlg_User(dlg));
    if (!s)
        return 0;
    AttackData* e = s->e;
    if (message == DLG_INIT) {
        AttackRefresh(dlg, e, true);
        return 1;
    }
    if (message != DLG_COMMAND)
        return 0;
    const int32_t id = (int32_t)(wParam & 0xFFFF);
    const uint32_t code = (uint32_t)(wParam >> 16);
    // The shared buttons get the command first, and what they take never reaches the attack's own
    // handlers.
    if (Tool_EditorButton(dlg, id))
        return 1;
    if (code == EN_CHANGE && AttackGetField(dlg, e, id)) {
        AttackRefresh(dlg, e, false);
        return 1;
    }
    // A click can change a number behind its field, such as 256 for the scale start, so here the
    // texts are rewritten too.
    if (code == BN_CLICKED && AttackClick(dlg, e, id)) {
        AttackRefresh(dlg, e, true);
        return 1;
    }
    return 0;
}

// The editor on one element: the backup owns a copy of the sound list, and
// anything but OK puts the element back with that list and the tool's
// loads for it as they were.
void AttackEditOn(HostDlg* page, AttackData* e) {
    // The loads are noted before the dialog runs, as the sound picker may change the list they
    // belong to.
    AttackEdit edit{e, *e, ToolRefs_Held(&e->se)};
    if (!SeChoice_Clone(&edit.backup.se, &e->se))
        return;  // no memory for the copy: nothing is edited
    if (HostDlg_RunModal(237, page, AttackDlgProc, reinterpret_cast<intptr_t>(&edit)) == 1) {
        // The element keeps its edited list, so the backup's copy has no further owner and is
        // freed here.
        SeChoice_Free(&edit.backup.se);
        return;
    }
    // The edited list is freed before the assignment overwrites the last pointer to it. The
    // backup's list then passes to the element and must not be freed as well.
    SeChoice_Free(&e->se);
    *e = edit.backup;
    // This comes after the assignment because it has to work on the restored list.
    ToolRefs_Restore(&e->se, edit.refs);
}

void AttackOpen(HostDlg* page, int32_t row) {
    if (MoveContext.attacks.IsRecord(row))
        AttackEditOn(page, *MoveContext.attacks.array + row);
}

}  // namespace

const ElementPageKind AttackPageKind = {AttackColumns, AttackRow, AttackOpen};
