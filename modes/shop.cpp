/*
 * Sells unlocks of the battle modes for shop points and runs the screen where they are bought. The
 * first part is pure rules: a price table, a check of an item's requirements against a
 * BattleRecord, and the purchase that changes the record. The rest is a state machine that goes
 * from opening through browsing and the leave question to closing, one handler per state. Handlers
 * rarely move things directly; they queue steps on task lists, where list 0 carries looks, 1
 * movement, 2 extra motion and 3 the keeper's voice. Purchases change SurvivalRecord in memory,
 * and leaving the shop saves it.
 */
#include "modes/shop.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "adv/advgame.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/se.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "modes/chrsel.h"
#include "modes/menusprite.h"
#include "modes/modes.h"
#include "modes/record.h"
#include "platform/gfx/blend.h"
#include "platform/gfx/surface.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/gamestate.h"
#include "platform/io/path.h"
#include "platform/io/random.h"

// ---------------------------------------------------------------------------
// The items.

namespace {

// In the round or prerequisite column it means no such requirement; in the character table it
// means the item unlocks no character.
constexpr int32_t N = -1;

// Items 0 to 8, then the player items 9 to 41 and the partner items 42 to
// 81 (every partner item needs item 6).
constexpr ShopItem P(int32_t price, int32_t round) {
    return {price, round, N};
}
constexpr ShopItem Q(int32_t price, int32_t round) {
    return {price, round, 6};
}

}  // namespace

// The columns are price, the best round needed and the item that must be bought first. The index
// is the item number used by itemBought, ShopItemCharacter and the branches of Shop_Buy, so
// inserting or moving a line shifts the meaning of saved purchases and needs matching changes
// there.
const ShopItem ShopItems[SHOP_ITEMS] = {
    // The start round gap, the partner slots and the repeated picks.
    {50, 5, N},
    {100, 10, 0},
    {150, 15, 1},
    {200, 20, 2},
    {300, 25, 3},
    {500, 30, 4},
    {2000, 40, N},
    {4000, 60, 6},
    {2000, 100, 6},
    // Characters to play.
    P(50, N),
    P(50, N),
    P(50, N),
    P(50, N),
    P(50, N),  // 9..13
    P(100, 8),
    P(100, 9),
    P(100, 10),  // 14..16
    P(150, 11),
    P(150, 12),
    P(150, 13),  // 17..19
    P(200, 14),
    P(200, 15),
    P(200, 16),
    P(200, 17),  // 20..23
    P(300, 20),
    P(300, 22),  // 24, 25
    P(350, 24),
    P(350, 26),
    P(350, 28),
    P(350, 30),
    P(350, 32),  // 26..30
    P(400, 34),
    P(400, 36),  // 31, 32
    P(500, 38),
    P(500, 40),
    P(500, 50),
    P(500, 60),  // 33..36
    P(750, 70),
    P(1000, 80),
    P(1500, 100),  // 37..39
    P(2000, 200),
    P(3000, 200),  // 40, 41
    // Partners.
    Q(25, N),
    Q(25, N),
    Q(25, N),
    Q(25, N),
    Q(25, N),  // 42..46
    Q(50, 31),
    Q(50, 32),
    Q(50, 33),  // 47..49
    Q(100, 34),
    Q(100, 35),
    Q(100, 36),  // 50..52
    Q(150, 37),
    Q(150, 38),
    Q(150, 39),
    Q(150, 40),  // 53..56
    Q(200, 42),
    Q(250, 43),  // 57, 58
    Q(300, 44),
    Q(300, 45),
    Q(300, 46),
    Q(300, 47),
    Q(300, 48),  // 59..63
    Q(400, 49),
    Q(400, 50),
    Q(400, 51),
    Q(400, 52),
    Q(400, 53),
    Q(400, 54),
    Q(400, 55),  // 64..70
    Q(500, 56),
    Q(500, 57),
    Q(500, 58),  // 71..73
    Q(600, 59),
    Q(800, 60),
    Q(1000, 65),
    Q(1250, 75),
    Q(1500, 85),
    Q(1750, 95),
    Q(2000, 150),
    Q(3000, 150),  // 74..81
};

// Parallel to ShopItems. A character can occur twice, once to play and once as a partner:
// character 32 is item 9 and again item 42. Characters 4, 8, 13, 10, 14, 9 and 6 are sold as
// partners alone.
const int32_t ShopItemCharacter[SHOP_ITEMS] = {
    N,  N,  N,  N,  N,  N,  N,  N,  N,                               // 0..8
    32, 41, 47, 55, 82, 62, 64, 66, 69, 70, 71, 72, 83, 84, 85,      // 9..23
    25, 19, 20, 21, 22, 23, 24, 80, 81, 79, 18, 26, 7,  27, 28, 29,  // 24..39
    73, 78,                                                          // 40, 41
    32, 41, 47, 55, 82, 62, 64, 66, 69, 70, 71, 72, 83, 84, 85,      // 42..56
    25, 19, 20, 21, 22, 23, 24, 4,  8,  13, 10, 14, 9,  6,           // 57..70
    80, 81, 79, 18, 26, 7,  27, 28, 29, 73, 78,                      // 71..81
};

// Checks the three requirements one by one: flag 0 is the prerequisite, 1 the round, 2 the price.
// A flag is -1 for no such requirement, 0 for met and 1 for unmet, and unmet counts the ones. With
// item 0 bought, a best round of 9 and 120 points, item 1 (100 points, round 10) gives flags 0, 1,
// 0, unmet 1 and SHOP_ROUND_UNMET.
ShopItemState Shop_ItemState(const BattleRecord& record, int32_t item) {
    ShopItemState s = {{-1, -1, 0}, 0, SHOP_AVAILABLE};
    // An item outside the table counts as too expensive with one unmet requirement, so a caller
    // that tests unmet refuses it without a range check of its own.
    if (item < 0 || item >= SHOP_ITEMS)
        return {{-1, -1, 1}, 1, SHOP_TOO_EXPENSIVE};
    const ShopItem& it = ShopItems[item];
    const bool bought = record.itemBought[item] != 0;
    if (it.prerequisite >= 0) {
        s.flag[0] = record.itemBought[it.prerequisite] ? 0 : 1;
        s.unmet += s.flag[0];
    }
    if (it.round >= 0) {
        // Reaching exactly the required round is enough.
        s.flag[1] = it.round > record.bestRound ? 1 : 0;
        s.unmet += s.flag[1];
    }
    // A bought item no longer asks for its price, or spending the points would make it look
    // unaffordable again.
    s.flag[2] = !bought && it.price > record.shopPoints ? 1 : 0;
    s.unmet += s.flag[2];
    // The first unmet requirement in the order price, round, prerequisite decides. The order is
    // the one in which UpdateRow moves a row across the screen, so the two must agree.
    s.status = s.flag[2] == 1   ? SHOP_TOO_EXPENSIVE
               : s.flag[1] == 1 ? SHOP_ROUND_UNMET
               : s.flag[0] == 1 ? SHOP_PREREQ_MISSING
               : bought         ? SHOP_BOUGHT
                                : SHOP_AVAILABLE;
    return s;
}

// Returns 1 if the item was bought and 0 if nothing changed. Since all checks come before the
// first write, a refused purchase leaves the record as it was, and the price can't take the points
// below zero.
int Shop_Buy(BattleRecord* record, int32_t item) {
    if (item < 0 || item >= SHOP_ITEMS || record->itemBought[item])
        return 0;
    if (Shop_ItemState(*record, item).unmet > 0)
        return 0;
    record->itemBought[item] = 1;
    record->shopPoints -= ShopItems[item].price;
    if (item <= 5) {
        // Items 0 to 5 form a chain of prerequisites, so the gap shrinks step by step: item 0 sets
        // 5, item 1 sets 4 and item 5 sets 0.
        record->startRoundGap = 5 - item;
    } else if (item <= 7) {
        // Items 6 and 7 add one slot apiece, held at the maximum.
        record->partnerSlots = std::min(record->partnerSlots + 1, RECORD_PARTNER_SLOTS_MAX);
    } else if (item == 8) {
        record->repeatPicks = 1;
    } else {
        // The record is indexed by the character's slot on the selection screen, not by its
        // number. If no slot is found, the item still counts as bought and paid for, but no entry
        // changes.
        const int32_t slot = ChrSelMode::FindCharacter(ShopItemCharacter[item]);
        if (slot >= 0) {
            BattleRecordEntry& e = record->entries[slot];
            (item < SHOP_FIRST_PARTNER ? e.selectable : e.partnerAllowed) = 1;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The screen.

namespace {

// Fills the start-level argument of a blend or a screen fade where no fixed level such as 0 or 31
// is given.
constexpr int32_t kKeep = -999;
constexpr int32_t kCat = MENU_WIDGET_CATEGORY;
constexpr int32_t kRowW = 576, kRowH = 56;
// Row r has its top at 16 + 64 * r, so row 2 lies at y 144.
constexpr int32_t kRowX = 240, kRowY0 = 16, kRowStep = 64;
// Where a newly arriving row is created, 16 pixels to the right of the place for too expensive,
// from where UpdateRow walks it left.
constexpr int32_t kArriveX = 524;
// Lower priorities are drawn over higher ones: the row backdrops lie
// under the rows (12), their requirement panels (14) and the cursor (15).
constexpr int32_t kBackdropPriority = 20;
// Where a row stands in each status (too expensive .. bought).
constexpr int32_t kStatusX[5] = {508, 428, 348, 240, 160};
constexpr int32_t kBalloonX = 8, kBalloonY = 260;
// The balloon's choices: the selected one lit, the other dimmed.
constexpr int32_t kChoiceLit = 31, kChoiceDim = 12;
constexpr int32_t kKeeperY = 460;
constexpr int32_t kVoiceGroup = 6;

// Animation numbers in the shop's sprite file, to be passed through Frm. The order is that of the
// file's animations and can't be changed here alone.
enum ShopAnim : int32_t {
    ANIM_CURSOR = 0,
    ANIM_PANEL_L = 1,
    ANIM_PANEL_R = 2,
    ANIM_ROW = 3,
    ANIM_REQUIREMENT = 4,  // + 0 price, + 1 round, + 2 prerequisite
    ANIM_MARK = 5,
    ANIM_MARK_FALL = 6,
    ANIM_PANEL_DIGITS = 7,
    ANIM_POINT_DIGITS = 8,
    ANIM_POINTS_LABEL = 9,
    ANIM_NAMES = 10,  // + item for 0..8, + 9 player items, + 10 partner items
    ANIM_BALLOON = 11,
    ANIM_CHOICES = 12,
    ANIM_TEXTS = 13,  // + kind
    ANIM_BACKDROP = 14,
    ANIM_TITLE = 15,
};
// The keeper's animations.
enum KeeperAnim : int32_t { KEEPER_POKE = 0, KEEPER_JUMP = 1, KEEPER_REFUSE = 6, KEEPER_STAND = 7 };

int32_t Frm(const ShopMode& m, int32_t anim, int32_t n = 0) {
    return MenuTask_Frame(m.sprFile, anim, n);
}

// A slide's wait and length: (rand() & 3) + 3 frames each.
int32_t SlideFrames() {
    return (Sys_Rand() & 3) + 3;
}

void Play(const ShopMode& m, int32_t which) {
    MenuTask_PlaySound(m.sounds, which, "shop");
}

// Deletes the task if it still lives and clears the reference either way, so a second call, or one
// after the task has ended by itself, does nothing.
void DeleteRef(TaskRef& r) {
    if (Task* t = TASK_Resolve(r))
        TASK_Delete(t);
    r = TaskRef{};
}

// Slides out while it fades, then is deleted.
void Leave(TaskRef& r, int32_t mode, int32_t dx, int32_t dy, int32_t frames) {
    Task* t = TASK_Resolve(r);
    if (!t)
        return;
    // Pending steps of every list go first, or an unfinished slide, loop or shake would delay or
    // disturb the exit.
    Exec_Clear(t, -1);
    Exec_AddBlend(t, 0, mode, kKeep, 0, frames);
    // Queued behind the blend in the same list, so the task is deleted once the fade is done. The
    // reference is left as it is; Release clears it later.
    Exec_AddKill(t, 0);
    const SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
    if (o)
        Exec_AddMove(t, 1, o->x + dx, o->y + dy, frames);
}

// Tests the row's own count, which Purchase keeps up to date, and that the item isn't bought yet;
// a row without an item is refused before its number is used as an index.
bool Buyable(const ShopRow& r) {
    return r.unmet == 0 && r.item >= 0 && !SurvivalRecord.itemBought[r.item];
}

// Appends to list 0 without clearing it, so the change follows a blend that is still running
// there.
void Dim(Task* t, bool dim) {
    if (dim)
        Exec_AddBlend(t, 0, BLEND_FADE, kKeep, 20, 1);
    else
        Exec_AddBlend(t, 0, 0, 31, 31, 1);
}

// The row's slide to x after its wait.
void Slide(Task* t, int32_t x, int32_t y, int32_t frames) {
    // Both steps go into list 1. UpdateRow waits until that list is idle, which is what keeps a
    // row to one stage at a time.
    Exec_AddWait(t, 1, SlideFrames());
    Exec_AddMove(t, 1, x, y, frames);
}

// A row shake: horizontal, 4 pixels falling to `to` over 15 frames. It
// runs in the row's movement list after the slide before it, as a shake
// holds the row at the place where it began.
void ShakeRow(Task* t, int32_t to) {
    // Amplitudes are in 1/256 pixel.
    Exec_AddShake(t, 1, 0, 4 * 256, to * 256, 15);
}

// A knock: after 10 frames the mark and its panel shake with effect 22.
void Knock(ShopRow& r, int32_t k) {
    // Mark and panel shake through list 2 of their own tasks, with the same wait to keep them
    // together. The sound hangs on the mark alone, or it would play twice.
    for (TaskRef* ref : {&r.mark[k], &r.panel[k]}) {
        if (Task* t = TASK_Resolve(*ref)) {
            Exec_Clear(t, 2);
            Exec_AddWait(t, 2, 10);
            if (ref == &r.mark[k])
                Exec_AddSe(t, 2, 22, 0);
            Exec_AddShake(t, 2, 0, 2 * 256, 256, 20);
        }
    }
}

// A drop: the mark falls away to the left while it fades (effect 11 or 12).
void Drop(ShopMode& m, ShopRow& r, int32_t k) {
    Task* t = TASK_Resolve(r.mark[k]);
    if (!t)
        return;
    const SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
    Exec_Clear(t, -1);
    Exec_AddAnime(t, 0, ANIM_MARK_FALL, 0, 1);
    Exec_AddSe(t, 1, (Sys_Rand() & 1) ? 12 : 11, 0);
    Exec_AddBlend(t, 1, BLEND_ALPHA, kKeep, 0, 15);
    Exec_AddKill(t, 1);
    // The distance is 30 to 60 pixels: 30 plus a remainder of 0 to 30.
    if (o)
        Exec_AddMove(t, 2, o->x - 30 - Sys_Rand() % 31, o->y, 15);
    (void)m;
}

// Makes sure that requirement k of the row has a standing mark. One that already stands is kept,
// so repeated calls don't stack marks.
void ShowMark(ShopMode& m, ShopRow& r, int32_t k) {
    if (Task* old = TASK_Resolve(r.mark[k])) {
        // A mark still falling away gives way to a new one.
        const SpriteObject* o = SprObj_Peek(TASK_MainSprite(old));
        if (!o || o->anim != ANIM_MARK_FALL)
            return;
        TASK_Delete(old);
    }
    Task* t = TASK_CreateSpriteAnim(m.sprFile, ANIM_MARK, 1, 268 + 80 * k, r.y + 8, 12, kCat);
    r.mark[k] = TASK_Ref(t);
}

// Creates the panel under mark k once; it stays when the mark drops and goes when the row is
// deleted. Columns are 80 pixels apart: the prerequisite at x 268, the round at 348 and the price
// at 428.
void ShowPanel(ShopMode& m, ShopRow& r, int32_t k) {
    if (TASK_Resolve(r.panel[k]))
        return;
    Task* t = TASK_CreateSurface(80, 72, 268 + 80 * k, r.y + 8, 14, kCat);
    r.panel[k] = TASK_Ref(t);
    if (Surface* s = MenuTask_Surface(t)) {
        // Panel k: the prerequisite, the round or the price.
        const int32_t frame = Frm(m, ANIM_REQUIREMENT, 2 - k);
        // The sheet holds the panel pictures in the opposite order to the flags, hence 2 - k: the
        // price, k = 2, is frame 0.
        Spr_DrawFrame(s, m.sprFile, frame, 0, 0, BlendMode(0), 1);
        const ShopItem& it = ShopItems[r.item];
        // The prerequisite panel shows its picture alone; a number is drawn just for the round and
        // the price.
        if (k > 0) {
            const int32_t value = k == 1 ? it.round : it.price;
            Spr_DrawNumber(s, 31, 56, m.sprFile, Frm(m, ANIM_PANEL_DIGITS), 8, value, 4, 1, 1);
        }
    }
}

// Items 0 to 8 have a picture each. Character items share one caption for players and one for
// partners, and SetupRow draws the character's own name above it.
int32_t NameFrame(const ShopMode& m, int32_t item) {
    if (item < SHOP_FIRST_PLAYER)
        return Frm(m, ANIM_NAMES, item);
    return Frm(m, ANIM_NAMES, item < SHOP_FIRST_PARTNER ? 9 : 10);
}

}  // namespace

// Builds row r anew for an item. With animate the row starts at the right edge as SHOP_UNPLACED
// and UpdateRow walks it to its place; without it the row appears at once where its status
// belongs.
void ShopMode::SetupRow(int32_t r, int32_t item, int32_t animate) {
    ShopRow& row = rows[r];
    DeleteRow(r);
    row.item = item;
    row.y = kRowY0 + kRowStep * r;
    const ShopItemState st = Shop_ItemState(SurvivalRecord, item);
    std::copy(st.flag, st.flag + 3, row.flag);
    row.unmet = st.unmet;
    row.status = animate ? SHOP_UNPLACED : st.status;
    const int32_t x = animate ? kArriveX : kStatusX[st.status];
    Task* t = TASK_CreateSurface(kRowW, kRowH, x, row.y, 12, kCat);
    row.row = TASK_Ref(t);
    if (Surface* s = MenuTask_Surface(t)) {
        Spr_DrawFrame(s, sprFile, Frm(*this, ANIM_ROW), 0, 0, BlendMode(0), 1);
        Spr_DrawFrame(s, sprFile, NameFrame(*this, item), 88, 18, BlendMode(0), 1);
        if (item >= SHOP_FIRST_PLAYER) {
            const int32_t mini = BattleWorld.iconSprSlot;
            // The name pictures start with character 4, so character 32 uses frame 28.
            const int32_t name = MenuTask_Frame(mini, 0, ShopItemCharacter[item] - 4);
            if (ShopItemCharacter[item] >= 4)
                Spr_DrawFrame(s, mini, name, 88, 0, BlendMode(0), 1);
        }
    }
    TASK_SetMouseRegion(t, 1, 4, nullptr, 0);
    if (t && (row.unmet > 0 || SurvivalRecord.itemBought[item]))
        MenuTask_SetBlend(t, BLEND_FADE, 20);
    for (int32_t k = 0; k < 3; ++k) {
        if (row.flag[k] == -1)
            continue;
        ShowPanel(*this, row, k);
        // An arriving row gets marks even for requirements that are met, because UpdateRow drops
        // them one after the other as the row passes. A row placed at once shows the unmet ones
        // only.
        if (animate || row.flag[k] == 1)
            ShowMark(*this, row, k);
    }
    Task* cursor = TASK_CreateSprite(sprFile, Frm(*this, ANIM_CURSOR), 236, row.y + 8, 15, kCat);
    row.cursor = TASK_Ref(cursor);
    // Created at level 0, so the cursor doesn't show until SelectLook raises it.
    MenuTask_SetBlend(cursor, BLEND_ALPHA_ADD, 0);
}

// Deletes the row's tasks and leaves item and flags in place. UpdateRow skips such a row because
// its task no longer resolves.
void ShopMode::DeleteRow(int32_t r) {
    ShopRow& row = rows[r];
    DeleteRef(row.row);
    DeleteRef(row.cursor);
    for (int32_t k = 0; k < 3; ++k) {
        DeleteRef(row.mark[k]);
        DeleteRef(row.panel[k]);
    }
    row.status = SHOP_UNPLACED;
}

// Moves a row at most one stage per call, and only while its movement list is idle. The stages
// lead from SHOP_UNPLACED over x 508, 428, 348 and 240 to 160, and the row stops at the first flag
// that is 1. A new row with flags 0, 1, 0 goes to 508, then to 428 with its round mark knocking,
// and stays there.
void ShopMode::UpdateRow(int32_t r) {
    ShopRow& row = rows[r];
    Task* t = TASK_Resolve(row.row);
    if (!t || row.item < 0 || Exec_IsBusy(t, 1))
        return;
    const bool expensive = row.flag[2] == 1;
    const bool bought = SurvivalRecord.itemBought[row.item] != 0;
    const int32_t y = row.y;
    // The one way back: Purchase has raised the price flag of a row that had already passed that
    // stage. It returns to the right, and its price mark, dropped earlier, is put up again. The
    // comparison relies on the order of the status values.
    if (expensive && row.status >= SHOP_ROUND_UNMET) {
        Slide(t, kStatusX[SHOP_TOO_EXPENSIVE], y, SlideFrames());
        ShakeRow(t, 1);
        Dim(t, true);
        ShowMark(*this, row, 2);
        ShowPanel(*this, row, 2);
        row.status = SHOP_TOO_EXPENSIVE;
    } else if (row.status == SHOP_UNPLACED) {
        Slide(t, kStatusX[SHOP_TOO_EXPENSIVE], y, 1 + (Sys_Rand() % 3));
        if (expensive) {
            ShakeRow(t, 1);
            Knock(row, 2);
        }
        row.status = SHOP_TOO_EXPENSIVE;
    } else if (!expensive && row.status == SHOP_TOO_EXPENSIVE) {
        Slide(t, kStatusX[SHOP_ROUND_UNMET], y, SlideFrames());
        if (row.flag[1] == 1) {
            ShakeRow(t, 1);
            Knock(row, 1);
        }
        Drop(*this, row, 2);
        row.status = SHOP_ROUND_UNMET;
    } else if (row.flag[1] != 1 && row.status == SHOP_ROUND_UNMET) {
        // Testing for "not 1" lets both 0 (met) and -1 (no such requirement) pass.
        Slide(t, kStatusX[SHOP_PREREQ_MISSING], y, SlideFrames());
        if (row.flag[0] == 1) {
            ShakeRow(t, 1);
            Knock(row, 0);
        }
        Drop(*this, row, 1);
        row.status = SHOP_PREREQ_MISSING;
    } else if (row.flag[0] != 1 && row.status == SHOP_PREREQ_MISSING) {
        Slide(t, kStatusX[SHOP_AVAILABLE], y, SlideFrames());
        // A bought row goes on to the last stage, so it is neither shaken nor lit up here.
        if (!bought) {
            ShakeRow(t, 1);
            Dim(t, false);
        }
        Drop(*this, row, 0);
        row.status = SHOP_AVAILABLE;
    } else if (bought && row.status == SHOP_AVAILABLE) {
        Se_Play(51, 0);
        ShakeRow(t, 2);
        // The row jumps most of the way, from 240 to 168 in 5 frames, and then creeps the last 8
        // pixels in 40. Both moves queue behind the shake.
        Exec_AddMove(t, 1, 168, y, 5);
        Exec_AddMove(t, 1, kStatusX[SHOP_BOUGHT], y, 40);
        Dim(t, true);
        row.status = SHOP_BOUGHT;
    }
}

// Sets the look of row r as selected or not. A buyable row flashes to 56 and settles at 31; others
// rise to 31 and settle at 24. Deselected they go to 31 and 16. Call it again after a row is
// rebuilt or its item bought, since the look follows from Buyable at the time of the call.
void ShopMode::SelectLook(int32_t r, bool on) {
    ShopRow& row = rows[r];
    const bool buyable = Buyable(row);
    if (Task* t = TASK_Resolve(row.row)) {
        Exec_Clear(t, 0);
        if (on) {
            Exec_AddBlend(t, 0, BLEND_FADE, kKeep, buyable ? 56 : 31, 5);
            Exec_AddBlend(t, 0, BLEND_FADE, kKeep, buyable ? 31 : 24, 15);
        } else {
            Exec_AddBlend(t, 0, BLEND_FADE, kKeep, buyable ? 31 : 16, 5);
        }
    }
    if (Task* c = TASK_Resolve(row.cursor)) {
        // Without this the endless pulse of an earlier selection would keep the list busy and the
        // new blend would never get its turn.
        Exec_Clear(c, 0);
        if (on) {
            Exec_AddBlend(c, 0, BLEND_ALPHA_ADD, kKeep, 48, 20);
            Exec_AddBlend(c, 0, BLEND_ALPHA_ADD, kKeep, 8, 20);
            Exec_AddLoop(c, 0, -1, 0);
        } else {
            Exec_AddBlend(c, 0, BLEND_ALPHA_ADD, kKeep, 8, 5);
        }
    }
}

void ShopMode::SelectRow(int32_t r) {
    r = std::clamp(r, 0, SHOP_ROWS - 1);
    // Returning early also keeps the cursor sound from repeating when the pointer moves within one
    // row.
    if (r == selected)
        return;
    SelectLook(selected, false);
    selected = r;
    SelectLook(selected, true);
    Play(*this, MENU_SE_CURSOR);
}

// Shows the list from item newTop on. The clamp makes a page past either end stop at the end, and
// a call that changes nothing neither rebuilds the rows nor plays a sound.
void ShopMode::Scroll(int32_t newTop, int32_t withBar) {
    newTop = std::clamp(newTop, 0, SHOP_TOP_MAX);
    if (newTop == top)
        return;
    const int32_t old = top;
    top = newTop;
    for (int32_t r = 0; r < SHOP_ROWS; ++r) {
        const int32_t item = top + r;
        // Only items new to the screen slide in. From top 0 to 1 that is the last row; a scroll by
        // SHOP_ROWS brings in all of them.
        const bool wasShown = item >= old && item < old + SHOP_ROWS;
        SetupRow(r, item, wasShown ? 0 : 1);
    }
    // The selection stays on its screen row while the items move beneath it, and the rebuilt row
    // has lost its look.
    SelectLook(selected, true);
    // Browse compares the bar with top on each call, so a scroll by key or wheel has to move the
    // bar too, or it would be undone. A scroll that came from the bar passes 0.
    if (withBar)
        bar.SetPosition(top);
    Play(*this, MENU_SE_CURSOR);
}

void ShopMode::DrawPoints() {
    Surface* s = MenuTask_Surface(TASK_Resolve(points));
    if (!s)
        return;
    // The surface is reused, so the old digits must be wiped before the new ones are drawn.
    Surf_Fill(s, nullptr, 0);
    Spr_DrawFrame(s, sprFile, Frm(*this, ANIM_POINTS_LABEL), 0, 0, BlendMode(0), 1);
    Spr_DrawNumber(s, 32, 26, sprFile, Frm(*this, ANIM_POINT_DIGITS), 12, SurvivalRecord.shopPoints,
                   8, 1, 1);
}

// ---------------------------------------------------------------------------
// The keeper.

namespace {

// The step that ends a hop: the spin stops and he stands at the facing it
// reached, in the frame he lands.
int32_t KeeperLands(Task* t, int32_t, int32_t) {
    // Spin loops in list 0 during a hop, and clearing it here is what ends the spin.
    Exec_Clear(t, 0);
    if (TASK_Resolve(Shop.keeper.task) == t)
        Shop.keeper.anim = KEEPER_STAND;
    if (SpriteObject* o = SprObj_Get(TASK_MainSprite(t))) {
        const int32_t stand = Spr_GetAnimFrame(o->file, KEEPER_STAND, 0);
        if (stand >= 0)
            o->frame = uint16_t(stand + (o->frame & 7));
    }
    return EXEC_INSTANT;
}

}  // namespace

int32_t ShopKeeper::Facing() const {
    const Task* t = TASK_Resolve(task);
    const SpriteObject* o = t ? SprObj_Peek(TASK_MainSprite(t)) : nullptr;
    // The low three bits give the facing, which holds as long as each animation's eight facings
    // begin at a frame number divisible by 8. Without a sprite the facing is 0.
    return o ? o->frame & 7 : 0;
}

// Queues one turn through the eight facings of animation a, starting at the present one so that he
// doesn't jump. With loop it goes on until list 0 is cleared.
void ShopKeeper::Spin(int32_t a, int32_t reverse, int32_t framesPerStep, int32_t loop) {
    Task* t = TASK_Resolve(task);
    const int32_t first = MenuTask_Frame(file, a);
    if (!t || first < 0)
        return;
    anim = a;
    const int32_t facing = Facing();
    framesPerStep = std::max(framesPerStep, 1);
    Exec_Clear(t, 0);
    for (int32_t i = 0; i < 8; ++i) {
        // The mask wraps in both directions: from facing 2 in reverse, step 3 gives -1, which
        // becomes 7.
        Exec_AddSetFrame(t, 0, first + ((facing + (reverse ? -i : i)) & 7));
        // The loop step takes a frame of the last facing's own.
        const bool last = loop && i == 7 && framesPerStep > 1;
        Exec_AddWait(t, 0, last ? framesPerStep - 1 : framesPerStep);
    }
    if (loop)
        Exec_AddLoop(t, 0, -1, 0);
}

// Hops on the spot, once per height, and ends with KeeperLands. It replaces whatever movement was
// going on, so a hop during the walk in keeps him at the x he has reached.
void ShopKeeper::Hop(const int32_t* heights, int32_t count, int32_t frames) {
    Task* t = TASK_Resolve(task);
    if (!t)
        return;
    const SpriteObject* o = SprObj_Peek(TASK_MainSprite(t));
    const int32_t x = o ? o->x : 100;
    Exec_Clear(t, 1);
    // Each way up and down takes its share of the frames.
    const int32_t halves = 2 * count;
    for (int32_t i = 0; i < halves; ++i) {
        const int32_t y = i % 2 == 0 ? restY - heights[i / 2] : restY;
        // Taking differences of rounded totals makes the parts add up exactly. For 40 frames and 3
        // heights the six parts are 6, 7, 7, 6, 7 and 7.
        Exec_AddMove(t, 1, x, y, frames * (i + 1) / halves - frames * i / halves);
    }
    const int32_t n = Exec_AddSetFrame(t, 1, 0);
    // The frame step just added is only a carrier: its functions are replaced, so KeeperLands runs
    // in its place once the last move is over.
    if (n > 0)
        Exec_SetStepFuncs(t, 1, n - 1, Exec_NopRun, KeeperLands);
}

void ShopKeeper::Enter(int32_t x, int32_t y) {
    restY = y;
    Task* k = TASK_CreateSprite(file, MenuTask_Frame(file, KEEPER_STAND), -30, y, 13, kCat);
    task = TASK_Ref(k);
    if (!k)
        return;
    anim = KEEPER_STAND;
    // The walk takes 32 frames, as long as the single turn queued below: 8 facings of 4 frames.
    Exec_AddMove(k, 1, x, y, 32);
    static const int32_t kVoices[3] = {2, 29, 20};
    Exec_AddVoice(k, 3, kVoiceGroup, kVoices[Sys_Rand() % 3]);
    TASK_SetMouseRegion(k, 2, 4, nullptr, 0);
    Spin(KEEPER_STAND, 1, 4, 0);
}

void ShopKeeper::Leave() {
    Task* k = TASK_Resolve(task);
    if (!k)
        return;
    // Otherwise a hop under way would finish first, and its landing would stop the spin of the
    // exit.
    Exec_Clear(k, -1);
    static const int32_t kVoices[3] = {33, 59, 60};
    Exec_AddVoice(k, 3, kVoiceGroup, kVoices[Sys_Rand() % 3]);
    const SpriteObject* o = SprObj_Peek(TASK_MainSprite(k));
    Exec_AddMove(k, 1, -15, o ? o->y : restY, 15);
    Exec_AddKill(k, 1);
    Spin(KEEPER_REFUSE, 0, 2, 1);
}

void ShopKeeper::Jump() {
    Task* t = TASK_Resolve(task);
    if (!t)
        return;
    // Clearing the voice list lets the new line start at once instead of waiting behind the last
    // one.
    Exec_Clear(t, 3);
    Exec_AddVoice(t, 3, kVoiceGroup, 5);
    static const int32_t kHeights[3] = {70, 80, 70};
    Hop(kHeights, 3, 40);
    Spin(KEEPER_JUMP, 1, 3, 1);
}

void ShopKeeper::Poke() {
    Task* t = TASK_Resolve(task);
    if (!t)
        return;
    static const int32_t kVoices[5] = {7, 44, 46, 3, 4};
    Exec_Clear(t, 3);
    Exec_AddVoice(t, 3, kVoiceGroup, kVoices[Sys_Rand() % 5]);
    Se_Play(31, 0);
    static const int32_t kHeights[2] = {40, 50};
    Hop(kHeights, 2, 24);
    const int32_t reverse = Sys_Rand() & 1;
    Spin(KEEPER_POKE, reverse, 2 + (Sys_Rand() & 1), 1);
}

// Shows the refusing pose for 30 frames in his present facing, then the standing frame of the same
// facing. He speaks in 3 of 8 cases. List 1 is left alone, so a hop goes on.
void ShopKeeper::Refuse() {
    Task* t = TASK_Resolve(task);
    const int32_t pose = MenuTask_Frame(file, KEEPER_REFUSE);
    if (!t || pose < 0)
        return;
    const int32_t facing = Facing();
    Exec_Clear(t, 0);
    Exec_Clear(t, 3);
    anim = KEEPER_REFUSE;
    Exec_AddSetFrame(t, 0, pose + facing);
    Exec_AddWait(t, 0, 30);
    Exec_AddSetFrame(t, 0, MenuTask_Frame(file, KEEPER_STAND, facing));
    static const int32_t kVoices[3] = {32, 42, 45};
    const int32_t v = Sys_Rand() & 7;
    if (v < 3)
        Exec_AddVoice(t, 3, kVoiceGroup, kVoices[v]);
}

// Replaces the open balloon. Kind 1 is the one shown while browsing and bobs without end; kind 0
// is the leave question, which adds the two choices as tasks of their own.
void ShopMode::OpenDialog(int32_t kind) {
    CloseDialog();
    dialogKind = kind;
    Task* t = TASK_CreateSurface(224, 96, kBalloonX, kBalloonY, 16, kCat);
    balloon = TASK_Ref(t);
    if (Surface* s = MenuTask_Surface(t)) {
        Spr_DrawFrame(s, sprFile, Frm(*this, ANIM_BALLOON), 0, 0, BlendMode(0), 1);
        Spr_DrawFrame(s, sprFile, Frm(*this, ANIM_TEXTS, kind), 0, 0, BlendMode(0), 1);
    }
    if (t) {
        MenuTask_SetBlend(t, BLEND_ALPHA, 0);
        Exec_AddBlend(t, 0, BLEND_ALPHA, 0, 31, 20);
        Exec_AddScale(t, 1, 192, 256, 20);
        if (kind == 1) {
            Exec_AddMove(t, 2, kBalloonX, kBalloonY - 4, 20);
            Exec_AddMove(t, 2, kBalloonX, kBalloonY + 6, 20);
            Exec_AddLoop(t, 2, -1, 0);
        }
    }
    if (kind == 0) {
        // The choices open with the balloon: they grow from where its
        // scale puts them and fade in, choice 1 lit and choice 0 dimmed.
        choice = 1;
        for (int32_t c = 0; c < 2; ++c) {
            // These are the offsets at full size. The balloon opens at 192/256 of it, so choice 1
            // starts at 78, 24 and moves to 104, 32 in the same 20 frames as the scale.
            const int32_t dx = 16 + 88 * c, dy = 32;
            Task* ct =
                TASK_CreateSprite(sprFile, Frm(*this, ANIM_CHOICES, c), kBalloonX + dx * 192 / 256,
                                  kBalloonY + dy * 192 / 256, 17, kCat);
            choices[c] = TASK_Ref(ct);
            if (!ct)
                continue;
            TASK_SetMouseRegion(ct, 2, 4, nullptr, 0);
            MenuTask_SetBlend(ct, BLEND_ALPHA, 0);
            Exec_AddBlend(ct, 0, BLEND_ALPHA, 0, c == choice ? kChoiceLit : kChoiceDim, 20);
            Exec_AddScale(ct, 1, 192, 256, 20);
            Exec_AddMove(ct, 2, kBalloonX + dx, kBalloonY + dy, 20);
        }
    }
}

void ShopMode::CloseDialog() {
    DeleteRef(balloon);
    DeleteRef(choices[0]);
    DeleteRef(choices[1]);
    dialogKind = -1;
}

void ShopMode::SelectChoice(int32_t c) {
    if (c == choice || c < 0 || c > 1)
        return;
    choice = c;
    for (int32_t i = 0; i < 2; ++i) {
        if (Task* t = TASK_Resolve(choices[i])) {
            // Stops the opening fade if it is still running; the growth and the move are in other
            // lists and finish undisturbed.
            Exec_Clear(t, 0);
            Exec_AddBlend(t, 0, BLEND_ALPHA, kKeep, i == c ? kChoiceLit : kChoiceDim, 5);
        }
    }
}

// Tries to buy the selected item. On success it adjusts the flags of the visible rows and leaves
// the motion to UpdateRow, which acts on the changed flags in later calls.
void ShopMode::Purchase() {
    ShopRow& row = rows[selected];
    const int32_t item = top + selected;
    if (row.unmet > 0 || !Shop_Buy(&SurvivalRecord, item)) {
        Play(*this, MENU_SE_FAIL);
        keeper.Refuse();
        Host_Trace("shop", "refused " + std::to_string(item));
        return;
    }
    keeper.Jump();
    Host_Trace("shop", "buy " + std::to_string(item) + " points " +
                           std::to_string(SurvivalRecord.shopPoints));
    DrawPoints();
    for (ShopRow& r : rows) {
        if (r.item < 0)
            continue;
        const ShopItem& it = ShopItems[r.item];
        // A flag of 1 implies that the item has a prerequisite, so the index is not -1.
        if (r.flag[0] == 1 && SurvivalRecord.itemBought[it.prerequisite]) {
            r.flag[0] = 0;
            r.unmet--;
        }
        // Points only fall here, so rows can become too expensive but not affordable. With 120
        // points, buying item 0 for 50 leaves 70: item 1 at 100 loses its prerequisite flag and
        // gains the price flag, and unmet stays 1.
        if (r.flag[2] == 0 && !SurvivalRecord.itemBought[r.item] &&
            it.price > SurvivalRecord.shopPoints) {
            r.flag[2] = 1;
            r.unmet++;
        }
    }
    // The item just bought is no longer buyable, so the row needs its other look.
    SelectLook(selected, true);
}

// Takes down the whole screen. Tasks are deleted before the sprite files they draw from are freed,
// and the five effects released are the five that Start loads, so the two lists must stay the
// same.
void ShopMode::Release() {
    for (int32_t r = 0; r < SHOP_ROWS; ++r) {
        DeleteRow(r);
        rows[r] = ShopRow{};
    }
    bar.Release();
    CloseDialog();
    DeleteRef(keeper.task);
    keeper = ShopKeeper{};
    for (TaskRef& t : panels)
        DeleteRef(t);
    DeleteRef(points);
    DeleteRef(title);
    for (TaskRef& t : backdrops)
        DeleteRef(t);
    for (int32_t* file : {&sprFile, &keeperFile}) {
        if (*file >= 0)
            Spr_Free(*file, 1);
        *file = -1;
    }
    for (int32_t se : {11, 12, 22, 51, 31})
        Se_Release(se);
    MenuTask_FreeSounds(sounds);
}

void ShopMode::ResetForTest() {
    // A loaded sheet or sound shows that Start has run and holds the effects.
    const bool started = sprFile >= 0 || keeperFile >= 0 || sounds[0];
    Release();
    if (!started) {
        // Release dropped references that were never taken: take them back.
        for (int32_t se : {11, 12, 22, 51, 31})
            Se_Load(se);
    }
    selected = 2;
    top = 0;
    choice = 1;
    state = 0;
    frames = 0;
    subState = 0;
}

// Loads the files and sounds and resets the screen before the first state. The rows and the keeper
// are overwritten without deleting their tasks, so an earlier visit must have gone through
// Release.
void ShopMode::Start() {
    sprFile = Spr_FindFree();
    // A sheet that fails to load is marked with -1, which Release skips.
    if (sprFile >= 0 && !Spr_Load(sprFile, Path_Make("%s", SHOP_SPRITE_FILE), 0))
        sprFile = -1;
    keeperFile = Spr_FindFree();
    if (keeperFile >= 0 && !Spr_Load(keeperFile, Path_Make("%s", SHOP_KEEPER_FILE), 0))
        keeperFile = -1;
    keeper = ShopKeeper{};
    keeper.file = keeperFile;
    top = 0;
    selected = 2;
    for (ShopRow& r : rows)
        r = ShopRow{};
    bar = MenuScrollBar{};
    dialogKind = -1;
    choice = 1;
    MenuTask_LoadSounds(sounds);
    for (int32_t se : {11, 12, 22, 51, 31})
        Se_Load(se);
    subState = 0;
    frames = 0;
    Begin();
}

// ---------------------------------------------------------------------------
// The states.

namespace {

Task* SlideIn(int32_t file, int32_t frame, int32_t x0, int32_t y, int32_t x1, int32_t frames,
              int32_t priority) {
    Task* t = TASK_CreateSprite(file, frame, x0, y, priority, kCat);
    if (t)
        Exec_AddMove(t, 1, x1, y, frames);
    return t;
}

int Open(ShopMode* m) {
    // Captures the screen before the shop's own tasks are created; the fade then works on that
    // picture until Close and Wait finish with it.
    ScreenCapture.Capture();
    ScreenCapture.FadeTo(31, 16, 60);
    m->panels[0] = TASK_Ref(SlideIn(m->sprFile, Frm(*m, ANIM_PANEL_L), 680, 0, 640, 10, 8));
    m->panels[1] = TASK_Ref(SlideIn(m->sprFile, Frm(*m, ANIM_PANEL_R), 640, 0, 600, 10, 8));
    Task* title = TASK_CreateSprite(m->sprFile, Frm(*m, ANIM_TITLE), 16, 80, 9, kCat);
    m->title = TASK_Ref(title);
    if (title) {
        MenuTask_SetBlend(title, BLEND_ALPHA, 0);
        Exec_AddBlend(title, 0, BLEND_ALPHA, 0, 31, 20);
    }
    Task* pts = TASK_CreateSurface(192, 40, -100, 172, 9, kCat);
    m->points = TASK_Ref(pts);
    if (pts)
        Exec_AddMove(pts, 1, 0, 172, 15);
    // Must follow the assignment of points, because it finds the surface through that reference.
    m->DrawPoints();
    for (int32_t i = 0; i < SHOP_BACKDROPS; ++i) {
        Task* b = SlideIn(m->sprFile, Frm(*m, ANIM_BACKDROP), 640, 16 + 64 * i, 290, 10,
                          kBackdropPriority);
        m->backdrops[i] = TASK_Ref(b);
        // A second leg in the same list: quickly to 290, then the last 58 pixels at a slower pace.
        if (b)
            Exec_AddMove(b, 1, 232, 16 + 64 * i, 10);
    }
    m->keeper.Enter(100, kKeeperY);
    m->OpenDialog(1);
    Play(*m, MENU_SE_MENU);
    m->frames = 0;
    m->subState = 0;
    m->state = SHOP_LIST_IN;
    return 0;
}

int ListIn(ShopMode* m) {
    // The rows and the bar are created on the first call in this state; later calls only move the
    // rows on.
    if (m->subState == 0) {
        for (int32_t r = 0; r < SHOP_ROWS; ++r)
            m->SetupRow(r, m->top + r, 1);
        m->bar.Create(212, 8, 472, SHOP_ITEMS, SHOP_ROWS, m->top);
        m->subState = 1;
        m->frames = 0;
    }
    for (int32_t r = 0; r < SHOP_ROWS; ++r)
        m->UpdateRow(r);
    // The wait is fixed and doesn't ask whether the rows have arrived, since Browse and
    // LeaveQuestion keep updating them.
    if (m->frames < 30)
        return 0;
    m->SelectLook(std::min(m->selected, SHOP_ROWS - 1), true);
    m->state = SHOP_BROWSE;
    return 0;
}

int Browse(ShopMode* m) {
    m->bar.Update();
    for (int32_t r = 0; r < SHOP_ROWS; ++r)
        m->UpdateRow(r);
    if (m->bar.position != m->top)
        m->Scroll(m->bar.position, 0);
    // The pointer selects only when it has moved, so a resting mouse doesn't take the selection
    // back from the keys.
    if (AdvMouse.moved) {
        for (int32_t r = 0; r < SHOP_ROWS; ++r) {
            if (MenuTask_PointerSelects(TASK_Resolve(m->rows[r].row))) {
                m->SelectRow(r);
                break;
            }
        }
    }
    const uint16_t keys = GameInput.repeat;
    if (keys & BTN_LEFT)
        m->Scroll(m->top - SHOP_ROWS, 1);
    if (keys & BTN_RIGHT)
        m->Scroll(m->top + SHOP_ROWS, 1);
    if (keys & BTN_UP) {
        // At the first or last row the list scrolls under the selection instead.
        if (m->selected == 0)
            m->Scroll(m->top - 1, 1);
        else
            m->SelectRow(m->selected - 1);
    }
    if (keys & BTN_DOWN) {
        if (m->selected == SHOP_ROWS - 1)
            m->Scroll(m->top + 1, 1);
        else
            m->SelectRow(m->selected + 1);
    }
    if (WheelDelta > 0)
        m->Scroll(m->top - 1, 1);
    else if (WheelDelta < 0)
        m->Scroll(m->top + 1, 1);
    // Handled before the purchase and with a return, so one press can't both open the question and
    // buy something.
    if (Inp_MenuKey(GameInput, AdvMouse.buttons, 1, 0)) {
        Play(*m, MENU_SE_SELECT);
        m->OpenDialog(0);
        m->state = SHOP_LEAVE_QUESTION;
        return 0;
    }
    const bool click = (AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) != 0;
    if (click && MenuTask_Hovered(TASK_Resolve(m->keeper.task)))
        m->keeper.Poke();
    // The click is tested against the selected row, which the pointer has already set further up
    // in the same call.
    if (Inp_MenuKey(GameInput, 0, 0, 0) ||
        (click && MenuTask_Hovered(TASK_Resolve(m->rows[m->selected].row))))
        m->Purchase();
    return 0;
}

int LeaveQuestion(ShopMode* m) {
    for (int32_t r = 0; r < SHOP_ROWS; ++r)
        m->UpdateRow(r);
    for (int32_t c = 0; c < 2; ++c) {
        if (MenuTask_PointerSelects(TASK_Resolve(m->choices[c])) && c != m->choice) {
            m->SelectChoice(c);
            Play(*m, MENU_SE_CURSOR);
        }
    }
    if (GameInput.repeat & (BTN_LEFT | BTN_RIGHT)) {
        // With two choices, left and right both switch to the other one.
        m->SelectChoice(1 - m->choice);
        Play(*m, MENU_SE_CURSOR);
    }
    if (Inp_MenuKey(GameInput, AdvMouse.buttons, 1, 0)) {
        Play(*m, MENU_SE_CANCEL);
        m->OpenDialog(1);
        m->state = SHOP_BROWSE;
        return 0;
    }
    // A click counts only over one of the choices; a click elsewhere leaves the question open.
    const bool click = (AdvMouse.buttons & ADVMOUSE_LEFT_PRESSED) != 0 &&
                       (MenuTask_Hovered(TASK_Resolve(m->choices[0])) ||
                        MenuTask_Hovered(TASK_Resolve(m->choices[1])));
    if (!Inp_MenuKey(GameInput, 0, 0, 0) && !click)
        return 0;
    const int32_t chosen = m->choice;
    m->OpenDialog(1);
    Play(*m, MENU_SE_SELECT);
    // Choice 0 leaves the shop, and choice 1, the one lit at the start, goes back to browsing.
    m->state = chosen == 0 ? SHOP_CLOSE : SHOP_BROWSE;
    return chosen == 0 ? 1 : 0;
}

// Sends the parts out in 15 frames, the length of the screen fade. Marks and panels are separate
// tasks and have to be sent out along with their row.
int Close(ShopMode* m) {
    ScreenCapture.FadeTo(kKeep, 31, 15);
    m->keeper.Leave();
    m->CloseDialog();
    for (ShopRow& r : m->rows) {
        Leave(r.row, BLEND_FADE, 32, 0, 15);
        Leave(r.cursor, BLEND_ALPHA_ADD, 32, 0, 15);
        for (int32_t k = 0; k < 3; ++k) {
            Leave(r.mark[k], BLEND_ALPHA, 32, 0, 15);
            Leave(r.panel[k], BLEND_ALPHA, 32, 0, 15);
        }
    }
    m->bar.Release();
    Leave(m->panels[0], BLEND_ALPHA, 40, 0, 15);
    Leave(m->panels[1], BLEND_ALPHA, 40, 0, 15);
    Leave(m->points, BLEND_ALPHA, -100, 0, 15);
    Leave(m->title, BLEND_ALPHA, 0, 0, 15);
    for (TaskRef& b : m->backdrops)
        Leave(b, BLEND_ALPHA, 400, 0, 15);
    // Wait measures its limit from here.
    m->frames = 0;
    m->state = SHOP_WAIT;
    return 0;
}

int Wait(ShopMode* m) {
    // Waits for the fade, but 60 frames at most, so a fade that doesn't end can't hold the player
    // here.
    if (ScreenCapture.IsBusy() && m->frames < 60)
        return 0;
    ScreenCapture.Release();
    m->state = SHOP_LEAVE;
    return 1;
}

int LeaveShop(ShopMode* m) {
    m->Release();
    // Writes out what Purchase has changed in memory.
    SurvivalMode::SaveRecord();
    // The next visit starts again with Open.
    m->state = SHOP_OPEN;
    return 2;
}

// Indexed by the state number, so the order must match that of the SHOP_ states.
int (*const kHandlers[SHOP_STATES])(ShopMode*) = {
    Open, ListIn, Browse, LeaveQuestion, Close, Wait, LeaveShop,
};

}  // namespace

int ShopMode::RunState() {
    return Mode_RunHandler(this, kHandlers);
}
