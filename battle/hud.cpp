/*
 * Draws the life gauges of actors, with the damage trail and the chips that drop from them, and
 * the player's combo count and combo damage. A gauge is a task that its actor refers to:
 * Gauge_Create makes it, a draw callback paints it from the actor's current life, and a step
 * function drains the trail that Gauge_SetDamage builds up. Combo digits and labels are sprite
 * tasks with queued steps; the display refers to those of the count, while those of the damage end
 * by themselves. Hud_Init has to come first, then Bat_LoadParts, then the gauges, whose back
 * pictures copy from the parts sheet.
 */
#include "battle/hud.h"

#include <algorithm>

#include "battle/meka.h"
#include "battle/object.h"
#include "battle/world.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "platform/gfx/ddraw.h"
#include "platform/io/debug.h"
#include "platform/io/gamestate.h"
#include "platform/io/path.h"

// A null entry is skipped at each use, so the gauges also work without the move-gauge and
// experience displays.
HudAdvHooks HudAdv;
HudState Hud;

namespace {

// Gauges take these values less their index: enemy gauges run from 96 down to 65 at index 31,
// still above the 64 of the combo sprites.
constexpr int32_t kOwnPriority = 104;
constexpr int32_t kEnemyPriority = 96;
constexpr int32_t kChipPriority = 66;
constexpr int32_t kComboPriority = 64;
constexpr int32_t kEnemyRows = 32;
// Rows 1 to 8 of a strip are the colours of the life bars, 9 and 10 the trail. A bar row has to be
// held to 8, or it would pick up the trail's picture.
constexpr int32_t kTopBarRow = 8;
constexpr int32_t kTrailRow = 9;
constexpr int32_t kTrailOverRow = 10;
// Given as the x of a move, or as the start of a blend or colour step, that is to go on from the
// sprite's present value.
constexpr int32_t kKeep = -999;

struct StyleSetup {
    int32_t width, height;
    int32_t stripX, stripY;
    int32_t barX, barY;
    int32_t barW, barH;
};
// Indexed by the gauge style, in the same order as the set-up functions in Gauge_NewTask.
constexpr StyleSetup kStyles[2] = {
    {306, 48, 0, 32, 43, 19, 250, 10},
    {134, 48, 0, 160, 42, 22, 130, 7},
};

Surface* SlotSurface(int32_t slot) {
    Surface** h = slot >= 0 ? SurfSlot_Handle(slot) : nullptr;
    return h ? *h : nullptr;
}

Surface* PartsSurface() {
    return SlotSurface(Hud.partsBitmap);
}

// The rectangle of columns c0..c1 of strip row k.
Rect StripRect(const GaugeData& g, int32_t row, int32_t c0, int32_t c1) {
    // The rows are stacked downwards, each as high as the bar: in the own style row 3 covers y 62
    // to 72.
    const int32_t top = g.stripY + row * g.barH;
    return {g.stripX + c0, top, g.stripX + c1, top + g.barH};
}

void StripBlt(Surface* dst, int32_t x, int32_t y, const GaugeData& g, int32_t row, int32_t c0,
              int32_t c1, uint32_t key) {
    Surface* parts = PartsSurface();
    // An empty column range is normal: a life of 0 or of whole thousands leaves no columns for the
    // upper bar.
    if (!dst || !parts || c1 <= c0)
        return;
    const Rect r = StripRect(g, row, c0, c1);
    Blt_Normal(dst, x, y, parts, &r, key);
}

MekaSlot* ActorSlot(const GaugeData& g) {
    return Meka_SlotOf(TASK_Resolve(g.actor));
}

// The y at which a gauge is drawn: enemy-style gauges stand below the
// leading enemies' gauges.
int32_t DrawY(const GaugeData& g) {
    // leadGauges is read at each call, so enemy gauges shift by 18 for each leading enemy that
    // comes or goes while their own y stays the same.
    return g.style == GAUGE_STYLE_ENEMY ? g.y + 18 * Hud.leadGauges : g.y;
}

void SetGaugePriority(Task* gauge, int32_t priority) {
    if (SpriteObject* o = SprObj_Get(TASK_MainSprite(gauge)))
        o->priority = uint16_t(priority);
}

void MoveBlue(const GaugeData& g) {
    // The offsets are the ones the blue display is created with, so it keeps its place beside the
    // gauge. Red displays stand at fixed places and are not moved here.
    const MekaSlot* s = ActorSlot(g);
    if (s && HudAdv.moveWazaGauge)
        HudAdv.moveWazaGauge(s->gauges.blueDisplay, g.x + 48, DrawY(g) + 24);
}

// Draws the actor's icon at (0, 0) of the gauge's back picture: the icons
// follow one another by move set from set 4 at the first frame of the icon
// file's animation 0.
void DrawIcon(Surface* back, const MekaSlot& s) {
    const int32_t file = BattleWorld.iconSprSlot;
    const int32_t first = file >= 0 ? Spr_GetAnimFrame(file, 0, 0) : -1;
    if (!back || first < 0)
        return;
    const int32_t frame = first + s.set - 4;
    // A set below 4, or a frame the file does not have, leaves the icon's place empty.
    if (frame >= first && Spr_GetFrame(file, frame))
        Spr_DrawFrame(back, file, frame, 0, 0, BlendMode(0), 1);
}

// Every live gauge of a used actor slot, in slot order.
template <class F>
void ForEachGauge(F f) {
    for (MekaSlot& s : MekaSlots) {
        if (!s.inUse)
            continue;
        Task* gauge = Gauge_Of(TASK_Resolve(s.task));
        // f gets the data by reference, which lets Gauge_OnRelease renumber and move the other
        // gauges during the walk.
        if (GaugeData* g = Gauge_Data(gauge))
            f(gauge, *g, s);
    }
}

// Sprites of the combo display.
Task* ComboSprite(int32_t frame, int32_t x, int32_t y) {
    const int32_t file = BattleWorld.partsSprSlot;
    // Without the parts sprites or the frame the result is null, so callers test it before they
    // add steps.
    if (file < 0 || !Spr_GetFrame(file, frame))
        return nullptr;
    return TASK_CreateSprite(file, frame, x, y, kComboPriority, TASK_PARTS);
}

int32_t SpriteY(Task* t) {
    const SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
    return o ? o->y : 0;
}

int32_t SpriteFrame(Task* t) {
    const SpriteObject* o = SprObj_Get(TASK_MainSprite(t));
    return o ? o->frame : 0;
}

// The leaving steps of a flushed digit or label (shown) and its glow, whose
// frame moves on by frameStep.
void SendAway(Task* shown, Task* glow, int32_t frameStep) {
    for (Task* t : {shown, glow}) {
        if (!t)
            continue;
        // The arrival steps may still be queued. They have to go first, or the sprite would finish
        // its arrival before it leaves.
        Exec_Clear(t, -1);
        const int32_t y = SpriteY(t);
        Exec_AddMove(t, 0, kKeep, y - 80, 20);
        Exec_AddWait(t, 0, 30);
        Exec_AddMove(t, 0, kKeep, y - 100, 10);
        Exec_AddKill(t, 0);
    }
    // List 0 moves and kills, list 1 fades. Both add up to 60 (20 + 30 + 10 and 50 + 10), so the
    // kill comes when the fade is done; change the lengths together.
    if (shown) {
        Exec_AddWait(shown, 1, 50);
        Exec_AddBlend(shown, 1, 0x40, kKeep, 0, 10);
    }
    if (glow) {
        // The glow of a digit 4 goes from frame 14 to 24, that of the label from 31 to 32.
        Exec_AddSetFrame(glow, 1, SpriteFrame(glow) + frameStep);
        Exec_AddColor(glow, 1, 0x40000, 31, 31, 48, 62, 4, 4, 10);
        Exec_AddWait(glow, 1, 40);
        Exec_AddColor(glow, 1, 0x40000, kKeep, kKeep, kKeep, 0, 0, 0, 10);
    }
}

// A damage digit or label (shown, at made-at y0) and its glow rising and
// fading; rise is how far above the display's y the first move ends.
void DamageSteps(Task* shown, Task* glow, int32_t y, int32_t rise) {
    for (Task* t : {shown, glow}) {
        if (!t)
            continue;
        // The lengths here add up to 70, as do the glow's colour steps and the blends that the
        // callers add to the shown sprite. The kill is what removes these sprites, since the
        // display keeps no reference to them.
        Exec_AddMove(t, 0, kKeep, y - rise, 20);
        Exec_AddWait(t, 0, 40);
        Exec_AddMove(t, 0, kKeep, y - rise - 20, 10);
        Exec_AddKill(t, 0);
    }
    if (glow) {
        Exec_AddColor(glow, 1, 0x40000, 0, 0, 0, 62, 4, 4, 10);
        Exec_AddWait(glow, 1, 50);
        Exec_AddColor(glow, 1, 0x40000, kKeep, kKeep, kKeep, 0, 0, 0, 10);
    }
}

}  // namespace

void Hud_Init() {
    // This resets the gauge counts and partsBitmap too. It must not run while gauges live, whose
    // places hang on the counts, nor after Bat_LoadParts, whose slot number would be lost.
    Hud = HudState{};
}

GaugeData* Gauge_Data(Task* gauge) {
    // The category is tested before the cast, because user holds another type in other kinds of
    // task.
    if (!gauge || !gauge->active || gauge->category != TASK_BATGAGE)
        return nullptr;
    return static_cast<GaugeData*>(gauge->user);
}

Task* Gauge_Of(const Task* actor) {
    const BattleObject* o = Bat_Obj(actor);
    return o ? TASK_Resolve(o->gauge) : nullptr;
}

// ---------------------------------------------------------------------------
// Making and removing a gauge.

Task* Gauge_NewTask(Task* actor, int32_t style) {
    // The style is checked here because it indexes kStyles and the set-up table below.
    const MekaSlot* s = Meka_SlotOf(actor);
    if (!s || (style != GAUGE_STYLE_OWN && style != GAUGE_STYLE_ENEMY))
        return nullptr;
    Task* t = TASK_Create(TASK_BATGAGE, sizeof(GaugeData));
    if (!t)
        return nullptr;
    if (!TASK_AttachSprite(t) || !TASK_AttachPosition(t)) {
        TASK_Delete(t);
        return nullptr;
    }
    const int32_t obj = SprObj_FindFree();
    if (obj < 0 || !SprObj_CreateCustom(obj, t->index, kEnemyPriority, Gauge_DrawHook)) {
        Sys_DebugPrint("Gauge_NewTask: no sprite object for the gauge");
        TASK_Delete(t);
        return nullptr;
    }
    t->sprite->sprObj2 = obj;
    // SetGaugePriority finds the object through mainSprite, so this has to be set before the
    // set-up functions run.
    t->mainSprite = obj;
    GaugeData* g = static_cast<GaugeData*>(t->user);
    *g = GaugeData{};
    g->actor = TASK_Ref(actor);
    g->style = uint8_t(style);
    g->side = s->side;
    static void (*const kSetUp[2])(Task*) = {Gauge_InitOwn, Gauge_InitEnemy};
    kSetUp[style](t);
    // The counts are kept from here on, so the callback comes last.
    t->onDestroy = Gauge_OnRelease;
    return t;
}

void Gauge_Create(Task* actor, int32_t style) {
    BattleObject* o = Bat_Obj(actor);
    if (!o)
        return;
    Task* t = Gauge_NewTask(actor, style);
    if (!t)
        return;
    o->gauge = TASK_Ref(t);
    Exec_CreateSlot(t, 0);
    Exec_SetStepFuncs(t, 0, 0, Exec_NopRun, nullptr);
    // Function 0 idles and function 1 drains the trail; the change below selects the second.
    Exec_SetStepFuncs(t, 0, 1, Gauge_UpdateTrail, nullptr);
    TASK_Func_Change(t, 0, 1);
}

namespace {

// The style's strip and bar, the back picture (with the own style's frame
// when own) and the icon.
void SetUpStyle(Task* t, GaugeData& g, const MekaSlot& s) {
    const StyleSetup& st = kStyles[g.style];
    // The strip and bar are set before the surface is made: if that fails, the gauge has no back
    // picture but Gauge_Draw can still draw its bars.
    g.stripX = st.stripX;
    g.stripY = st.stripY;
    g.barX = st.barX;
    g.barY = st.barY;
    g.barW = st.barW;
    g.barH = st.barH;
    g.trailAmount = 0;
    g.trailPos = 0;
    const int32_t slot = SurfSlot_Create(st.width, st.height, 0);
    t->sprite->surfSlot = slot;
    Surface* back = SlotSurface(slot);
    if (!back) {
        Sys_DebugPrint("Gauge: no back picture");
        return;
    }
    if (g.style == GAUGE_STYLE_OWN) {
        if (Surface* parts = PartsSurface()) {
            // The frame runs past the back picture's right edge; the copy is
            // clipped there.
            const Rect frame = {0, 8, 306, 24};
            Blt_Normal(back, 40, 16, parts, &frame, 1);
        }
    }
    DrawIcon(back, s);
}

}  // namespace

void Gauge_InitOwn(Task* t) {
    GaugeData* g = static_cast<GaugeData*>(t->user);
    MekaSlot* s = ActorSlot(*g);
    if (!s)
        return;
    // The index comes from the count before it is raised; allies start at 1 because the player's
    // gauge has 0. The first ally stands at y 54 and the second at 72, leading enemies from y 0
    // down in steps of 18.
    if (g->side == 1) {
        g->index = Hud.allyGauges + 1;
        Hud.allyGauges++;
        g->x = 0;
        g->y = (g->index + 2) * 18;
    } else if (g->side == 2) {
        g->index = Hud.leadGauges;
        Hud.leadGauges++;
        g->x = 328;
        g->y = g->index * 18;
    } else {
        g->index = 0;
        g->x = 0;
        g->y = 0;
    }
    SetGaugePriority(t, kOwnPriority - g->index);
    SetUpStyle(t, *g, *s);
    // The player's side gets the red display alone. The others get a blue one at their gauge, and
    // the first leading enemy also a red one at the bottom of the screen.
    if (g->side == 0) {
        Gauge_ShowWazaGauge(&s->gauges, 0, 32, 444);
    } else {
        if (g->side == 2 && g->index == 0)
            Gauge_ShowWazaGauge(&s->gauges, 0, 360, 444);
        Gauge_ShowWazaGauge(&s->gauges, 1, g->x + 48, g->y + 24);
    }
}

void Gauge_InitEnemy(Task* t) {
    GaugeData* g = static_cast<GaugeData*>(t->user);
    MekaSlot* s = ActorSlot(*g);
    if (!s)
        return;
    // The lowest free index is taken. Even indexes stand in the left column and odd ones in the
    // right, 16 pixels to a line: index 5 gives x 467 and y 32.
    bool taken[kEnemyRows] = {};
    ForEachGauge([&](Task* other, const GaugeData& og, const MekaSlot&) {
        if (other != t && og.style == GAUGE_STYLE_ENEMY && og.index >= 0 && og.index < kEnemyRows)
            taken[og.index] = true;
    });
    int32_t row = 0;
    // The search stops at 31, so with 0 to 30 taken the new gauge gets 31 whether or not that is
    // in use.
    while (row < kEnemyRows - 1 && taken[row])
        ++row;
    g->index = row;
    g->x = row % 2 == 0 ? 295 : 467;
    g->y = row / 2 * 16;
    SetGaugePriority(t, kEnemyPriority - row);
    SetUpStyle(t, *g, *s);
    // This y lacks the shift of DrawY; Gauge_Draw brings the display to its right place each time
    // it draws the gauge.
    Gauge_ShowWazaGauge(&s->gauges, 1, g->x + 48, g->y + 24);
}

void Gauge_OnRelease(Task* t) {
    GaugeData* g = static_cast<GaugeData*>(t->user);
    if (!g)
        return;
    if (g->style == GAUGE_STYLE_OWN) {
        if (g->side == 1)
            Hud.allyGauges = std::max(Hud.allyGauges - 1, 0);
        else if (g->side == 2)
            Hud.leadGauges = std::max(Hud.leadGauges - 1, 0);
        // The player's gauge (index 0) counts nowhere: the allies keep their
        // places when it goes, so that the next ally's place stays free.
        if (g->side == 0)
            return;
        const bool lead = g->side == 2;
        // Closes the gap: gauges of the same group with a higher index move up one place. The
        // gauge being released may still be reachable through its actor, hence the test against t.
        ForEachGauge([&](Task* other, GaugeData& og, MekaSlot& s) {
            if (other == t || og.style != GAUGE_STYLE_OWN || (og.side == 2) != lead ||
                og.index <= g->index)
                return;
            og.index--;
            SetGaugePriority(other, kOwnPriority - og.index);
            og.y = lead ? og.index * 18 : (og.index + 2) * 18;
            MoveBlue(og);
            // The enemy that has become the first one takes over the place of the red display.
            if (lead && og.index == 0)
                Gauge_ShowWazaGauge(&s.gauges, 0, 360, 444);
        });
    } else {
        // Only the same column closes up, so the index falls by 2 and stays even or odd. With 0 to
        // 3 in use, releasing 1 turns 3 into 1, and the next gauge made takes 3.
        ForEachGauge([&](Task* other, GaugeData& og, MekaSlot&) {
            if (other == t || og.style != GAUGE_STYLE_ENEMY || og.index <= g->index ||
                og.index % 2 != g->index % 2)
                return;
            og.index -= 2;
            og.y = og.index / 2 * 16;
            SetGaugePriority(other, kEnemyPriority - og.index);
            MoveBlue(og);
        });
    }
}

void Gauge_Remove(Task* actor) {
    BattleObject* o = Bat_Obj(actor);
    if (!o)
        return;
    if (Task* gauge = TASK_Resolve(o->gauge))
        TASK_Delete(gauge);
    // From here on Gauge_SetDamage and the other calls by actor find no gauge and return.
    o->gauge = TaskRef();
}

// ---------------------------------------------------------------------------
// Drawing.

void Gauge_DrawHook(int32_t sprObj) {
    if (ScreenCapture.state == 1)
        return;
    // One way of drawing the gauges so far; the game-wide style word picks it.
    static void (*const kDraw[1])(Task*) = {Gauge_Draw};
    // A style outside the table falls back to 0. Another way of drawing needs both the array size
    // and this bound raised.
    const int32_t style = GaugeDrawStyle >= 0 && GaugeDrawStyle < 1 ? GaugeDrawStyle : 0;
    if (const SpriteObject* o = SprObj_Get(sprObj))
        kDraw[style](TASK_Get(o->owner));
}

void Gauge_Draw(Task* gauge) {
    GaugeData* gp = Gauge_Data(gauge);
    Surface* dst = Spr_TargetSurface();
    if (!gp || !dst)
        return;
    const GaugeData& g = *gp;
    const BattleObject* ao = Bat_Obj(TASK_Resolve(g.actor));
    // A gauge whose actor is gone is drawn with life 0. Only the first life block is shown.
    const int32_t life = ao ? std::max(ao->life[0].life, 0) : 0;
    // One bar is worth 1000. A life of 3500 in the own style gives 3 full bars and 125 of 250
    // pixels: row 4 covers the left half, and row 3, the full bar beneath, the right half.
    const int32_t bars = life / 1000;
    const int32_t w = g.barW;
    const int32_t filled = life % 1000 * w / 1000;
    const int32_t y = DrawY(g);
    // Nothing else tells the blue display that leadGauges has changed and the gauge has shifted.
    if (g.style == GAUGE_STYLE_ENEMY)
        MoveBlue(g);
    if (Surface* back = SlotSurface(gauge->sprite ? gauge->sprite->surfSlot : -1))
        Blt_Normal(dst, g.x, y, back, nullptr, 1);
    const int32_t bx = g.x + g.barX, by = y + g.barY;
    // Lives of 8000 and more have no bar colour of their own: they show the
    // top one.
    StripBlt(dst, bx, by, g, std::min(bars + 1, kTopBarRow), w - filled, w, 0);
    if (bars > 0)
        StripBlt(dst, bx + filled, by, g, std::min(bars, kTopBarRow), filled, w, 0);
    // The trail reaches from trailPos - trailAmount up to trailPos, in thousandths of a bar. With
    // 600 and 200 in the own style, lead and end are both 100: columns 200 to 250 of the strip
    // land on pixels 100 to 150 of the bar.
    if (g.trailAmount != 0) {
        const int32_t lead = (g.trailPos - g.trailAmount) * w / 1000;
        const int32_t start = std::max(lead, 0);
        const int32_t end = (1000 - g.trailPos) * w / 1000;
        StripBlt(dst, bx + start, by, g, kTrailRow, end + start, w, 1);
        // A negative lead means that the trail reaches down into the bar below. There it covers
        // the part from the end of the life to the right edge.
        if (lead < 0 && g.trailBar >= 1)
            StripBlt(dst, bx + filled, by, g, kTrailOverRow, filled, w, 1);
    }
    StripBlt(dst, bx, by, g, 0, 0, 1, 0);
}

// ---------------------------------------------------------------------------
// The damage trail.

void Gauge_SetDamage(Task* actor, int32_t lifeBefore, int32_t damage) {
    GaugeData* g = Gauge_Data(Gauge_Of(actor));
    if (!g)
        return;
    // A new trail starts at the life before the hit. Later hits leave trailPos alone and lengthen
    // the trail at its low end, so a combo gives one trail.
    if (g->trailAmount == 0) {
        const int32_t before = std::max(lifeBefore, 0);
        g->trailPos = before % 1000;
        g->trailBar = before / 1000;
    }
    // While held, the trail grows but does not drain; Gauge_SetTrailDelay puts a count of runs in
    // place of the hold.
    g->trailDelay = GAUGE_TRAIL_HELD;
    g->trailAmount += damage;
}

void Gauge_SetTrailDelay(Task* actor, int32_t frames) {
    // The clamp keeps a negative or large count from wrapping in the byte. With 0 the drain goes
    // on at the next run.
    if (GaugeData* g = Gauge_Data(Gauge_Of(actor)))
        g->trailDelay = uint8_t(std::clamp(frames, 0, 255));
}

int32_t Gauge_UpdateTrail(Task* gauge, int32_t) {
    GaugeData* g = Gauge_Data(gauge);
    if (!g)
        return gauge ? gauge->next : -1;
    if (g->trailDelay == GAUGE_TRAIL_HELD)
        return gauge->next;
    if (g->trailDelay > 0) {
        g->trailDelay--;
        return gauge->next;
    }
    if (g->trailAmount < 1) {
        g->trailAmount = 0;
        return gauge->next;
    }
    // A sixteenth of the trail, but 1 to 5: an amount below 32 drains by 1 and one of 80 or more
    // by 5, so the trail slows towards its end. The step is never more than the amount, which
    // therefore cannot fall below 0.
    const int32_t step = std::clamp(g->trailAmount >> 4, 1, 5);
    const int32_t before = g->trailPos;
    g->trailPos -= step;
    if (g->trailPos >= 0) {
        g->trailAmount -= step;
    } else if (--g->trailBar < 0) {
        // The trail has run past the bottom of the lowest bar and ends, whatever amount was left.
        g->trailAmount = 0;
        g->trailPos = 0;
        g->trailBar = 0;
    } else {
        // The trail's end crossed the bottom of its bar: it goes on at the
        // top of the bar below, and this run drains only what was left above.
        g->trailAmount -= before;
        // With trailPos 3 and a step of 5 the amount loses only 3. A trail begun at a life of 3000
        // has trailPos 0 in bar 3, so its first run takes nothing off and just moves it to the top
        // of bar 2.
        g->trailPos = 1000;
    }
    return gauge->next;
}

void Gauge_ConsumeDamage(Task* gauge, int32_t amount) {
    GaugeData* g = Gauge_Data(gauge);
    // Shortens the trail from its low end, since trailPos stays, and stops at 0.
    if (g && g->trailAmount > 0 && amount > 0)
        g->trailAmount -= std::min(g->trailAmount, amount);
}

// ---------------------------------------------------------------------------
// Damage chips.

namespace {

Task* MakeChip(const GaugeData& g, int32_t a, int32_t bp, int32_t row) {
    const int32_t w = g.barW;
    // Both ends are pixels within the bar. A fall from 800 to 500 in the own style gives left 125
    // and right (750 + 1250) / 10 = 200, a chip of 75 pixels; one from 3 to 0 is under a pixel and
    // makes no chip.
    const int32_t left = bp * w / 1000;
    const int32_t right = ((a - bp) * w / 100 + bp * w / 100) / 10;
    const int32_t width = right - left;
    if (width < 1)
        return nullptr;
    // The row passed in can be 9 or more at high lives, which would be a trail row.
    row = std::clamp(row, 1, kTopBarRow);
    const int32_t y = DrawY(g);
    const int32_t yc = y + g.barY;
    Task* chip =
        TASK_CreateSurface(width, g.barH, g.x + g.barX + left, yc, kChipPriority, TASK_PARTS);
    if (!chip)
        return nullptr;
    Surface* s = SlotSurface(chip->sprite ? chip->sprite->surfSlot : -1);
    Surface* parts = PartsSurface();
    if (s && parts) {
        // The chip shows the right end of the strip row, and the row's first column is then laid
        // over its left edge.
        const int32_t c0 = width == 1 ? w - 2 : w - width;
        const Rect src = StripRect(g, row, c0, c0 + width);
        Blt_Normal(s, 0, 0, parts, &src, 1);
        const Rect edge = StripRect(g, row, 0, 1);
        Blt_Normal(s, 0, 0, parts, &edge, 1);
    }
    // List 0 moves the chip and kills it, while list 1 blends it. The last arguments of each list
    // add up to 70, so the fade has ended when the chip goes.
    Exec_AddMove(chip, 0, kKeep, yc - 6, 5);
    Exec_AddShake(chip, 0, 1, 512, 512, 20);
    Exec_AddWait(chip, 0, 5);
    Exec_AddMove(chip, 0, kKeep, yc - 2, 10);
    Exec_AddMove(chip, 0, kKeep, yc + 32, 10);
    Exec_AddMove(chip, 0, kKeep, yc + 40, 20);
    Exec_AddKill(chip, 0);
    Exec_AddBlend(chip, 1, 0x200, 62, 48, 10);
    Exec_AddBlend(chip, 1, 0x200, kKeep, 40, 20);
    Exec_AddWait(chip, 1, 20);
    Exec_AddBlend(chip, 1, 0x40, 31, 0, 20);
    return chip;
}

}  // namespace

Task* Gauge_ShowDamage(Task* actor, int32_t lifeBefore, int32_t lifeAfter) {
    const GaugeData* g = Gauge_Data(Gauge_Of(actor));
    if (!g)
        return nullptr;
    // A life below 0 counts as 0, so the chip of a fatal hit ends at the bottom of the bar.
    const int32_t a = std::max(lifeBefore, 0), b = std::max(lifeAfter, 0);
    // A full bar counts as the top of the bar below.
    const int32_t top = a > 0 && a % 1000 == 0 ? 1000 : a % 1000;
    const int32_t bp = b % 1000, bb = b / 1000;
    // From 3200 to 2900, top is 200 and bp 900: one chip covers 0 to 200 in row 4, the other 900
    // to 1000 in row 3, the same rows that Gauge_Draw uses for those bars.
    if (top < bp) {
        // Across a bar boundary: what was left of the upper bar and what
        // went of the lower one, each in its own bar's colour.
        MakeChip(*g, top, 0, bb + 2);
        MakeChip(*g, 1000, bp, bb + 1);
        // Null here does not mean that no chip was made: two tasks cannot be returned, and both
        // end by their own kill step.
        return nullptr;
    }
    return MakeChip(*g, top, bp, bb + 1);
}

// ---------------------------------------------------------------------------
// Move-gauge displays.

void Gauge_ShowWazaGauge(GaugePair* pair, int32_t which, int32_t x, int32_t y) {
    if (!pair || !HudAdv.createWazaGauge)
        return;
    const int32_t slot = which == 0 ? pair->redDisplay : pair->blueDisplay;
    // The hook gets the addresses of the pair's values, not copies, so the pair has to stay in
    // place for as long as they are read.
    HudAdv.createWazaGauge(slot, which == 0 ? 0 : 1, x, y, &pair->red, &pair->blue, &pair->length);
}

void Gauge_KillWazaGauges(GaugePair* pair) {
    if (!pair || !HudAdv.killWazaGauge)
        return;
    HudAdv.killWazaGauge(pair->redDisplay);
    // The blue display slot is the red one's neighbour once bound; the
    // player's pair was never given one and keeps whatever it held, which
    // may be another actor's slot.
    if (pair->blueDisplay == pair->redDisplay + 1)
        HudAdv.killWazaGauge(pair->blueDisplay);
}

// ---------------------------------------------------------------------------
// The combo display.

ComboData* ComboDisplay_Data(Task* display) {
    if (!display || !display->active || display->category != TASK_HITCNT)
        return nullptr;
    return static_cast<ComboData*>(display->user);
}

Task* ComboDisplay_NewTask(int32_t x, int32_t y) {
    Task* t = TASK_Create(TASK_HITCNT, sizeof(ComboData));
    if (!t)
        return nullptr;
    ComboData* c = static_cast<ComboData*>(t->user);
    *c = ComboData{};
    c->x = x;
    c->y = y;
    BattleWorld.comboDisplay = TASK_Ref(t);
    return t;
}

Task* ComboDisplay_Create(int32_t x, int32_t y) {
    // There is one display at a time. Null is returned both when one is already live and when the
    // task cannot be made.
    if (TASK_Resolve(BattleWorld.comboDisplay))
        return nullptr;
    Task* t = ComboDisplay_NewTask(x, y);
    if (!t)
        return nullptr;
    Exec_CreateSlot(t, 0);
    Exec_SetStepFuncs(t, 0, 0, Exec_NopRun, nullptr);
    Exec_SetStepFuncs(t, 0, 1, ComboDisplay_Update, nullptr);
    TASK_Func_Change(t, 0, 1);
    return t;
}

int32_t ComboDisplay_Update(Task* display, int32_t) {
    ComboData* c = ComboDisplay_Data(display);
    if (!c)
        return display ? display->next : -1;
    const int32_t p = BattleWorld.playerSlot;
    const int32_t hits =
        p >= 0 && p < MEKA_SLOTS && MekaSlots[p].inUse ? MekaSlots[p].comboHits : 0;
    int32_t n = std::clamp(hits, 0, COMBO_SHOWN_MAX);
    // Below 2 no digit is made or removed: the ones on screen stay until ComboDisplay_Flush sends
    // them away. The stored count is what the next change is compared with.
    if (n < 2 || n == c->shown) {
        c->shown = n;
        return display->next;
    }
    if (!TASK_Resolve(c->label))
        ComboDisplay_ShowLabel(display);
    int32_t old = c->shown;
    c->shown = n;
    bool started = false;
    // Goes from thousands to ones and renews only the digits that differ. From 12 to 13 the tens
    // digit stays; from 9 to 10 the 1 is new in column 2 and the 9 in column 3 gives way to 0.
    for (int32_t i = 0, d = 1000; i < 4; ++i, d /= 10) {
        const int32_t nd = n / d, od = old / d;
        n %= d;
        old %= d;
        if (!started && nd == 0)
            continue;
        started = true;
        if (nd != od)
            ComboDisplay_SetDigit(display, i, nd);
    }
    return display->next;
}

void ComboDisplay_SetDigit(Task* display, int32_t i, int32_t digit) {
    ComboData* c = ComboDisplay_Data(display);
    if (!c || i < 0 || i > 3)
        return;
    if (TASK_Resolve(c->digits[i]))
        ComboDisplay_DigitOut(display, i);
    const int32_t x = c->x + 34 * i;
    // Digits are frames 0 to 9 and their glows 10 to 19. They start 40 below their place, rise 32
    // quickly and the last 8 slowly.
    Task* d = ComboSprite(digit, x, c->y + 40);
    Task* g = ComboSprite(digit + 10, x, c->y + 40);
    for (Task* t : {d, g}) {
        if (!t)
            continue;
        Exec_AddMove(t, 0, x, c->y + 8, 6);
        Exec_AddMove(t, 0, x, c->y, 24);
    }
    if (g) {
        Exec_AddBlend(g, 1, 0x80, 0, 31, 10);
        Exec_AddBlend(g, 1, 0x80, 63, 31, 20);
    }
    c->digits[i] = TASK_Ref(d);
    c->glows[i] = TASK_Ref(g);
}

void ComboDisplay_ShowLabel(Task* display) {
    ComboData* c = ComboDisplay_Data(display);
    if (!c || TASK_Resolve(c->label))
        return;
    // The label stands just right of the four digit columns, which take 4 * 34 = 136 pixels.
    const int32_t x = c->x + 140;
    Task* l = ComboSprite(30, x, c->y + 52);
    Task* g = ComboSprite(31, x, c->y + 52);
    for (Task* t : {l, g}) {
        if (!t)
            continue;
        Exec_AddMove(t, 0, x, c->y + 20, 6);
        Exec_AddMove(t, 0, x, c->y + 12, 24);
    }
    if (l) {
        Exec_AddBlend(l, 1, 0x80, 20, 31, 6);
        Exec_AddBlend(l, 1, 0x200, 62, 31, 24);
    }
    if (g)
        Exec_AddBlend(g, 1, 0x80, 63, 31, 30);
    c->label = TASK_Ref(l);
    c->labelGlow = TASK_Ref(g);
}

void ComboDisplay_DigitOut(Task* display, int32_t i) {
    ComboData* c = ComboDisplay_Data(display);
    if (!c || i < 0 || i > 3)
        return;
    Task* d = TASK_Resolve(c->digits[i]);
    if (!d)
        return;
    Task* g = TASK_Resolve(c->glows[i]);
    Exec_Clear(d, -1);
    const int32_t dy = SpriteY(d);
    Exec_AddMove(d, 0, kKeep, dy - 40, 10);
    Exec_AddBlend(d, 1, 0x40, 16, 0, 10);
    Exec_AddKill(d, 1);
    if (g) {
        Exec_Clear(g, -1);
        const int32_t gy = SpriteY(g);
        Exec_AddMove(g, 0, kKeep, gy - 40, 3);
        Exec_AddBlend(g, 1, 0x80, 63, 0, 3);
        Exec_AddKill(g, 1);
    }
    // With the references dropped the column is free for the next digit. The leaving sprites end
    // by their own kill steps, and ComboDisplay_Delete no longer reaches them.
    c->digits[i] = TaskRef();
    c->glows[i] = TaskRef();
}

void ComboDisplay_HideDigit(Task* display, int32_t i) {
    ComboData* c = ComboDisplay_Data(display);
    if (!c || i < 0 || i > 3)
        return;
    Task* d = TASK_Resolve(c->digits[i]);
    if (!d)
        return;
    SendAway(d, TASK_Resolve(c->glows[i]), 10);
    c->digits[i] = TaskRef();
    c->glows[i] = TaskRef();
}

void ComboDisplay_HideLabel(Task* display) {
    ComboData* c = ComboDisplay_Data(display);
    if (!c)
        return;
    Task* l = TASK_Resolve(c->label);
    if (!l)
        return;
    SendAway(l, TASK_Resolve(c->labelGlow), 1);
    c->label = TaskRef();
    c->labelGlow = TaskRef();
}

void ComboDisplay_Flush(Task* display) {
    if (!ComboDisplay_Data(display))
        return;
    for (int32_t i = 0; i < 4; ++i)
        ComboDisplay_HideDigit(display, i);
    ComboDisplay_HideLabel(display);
}

void ComboDisplay_ShowDigit(Task* display, int32_t i, int32_t digit) {
    ComboData* c = ComboDisplay_Data(display);
    if (!c)
        return;
    const int32_t x = c->x + 34 * i;
    // The glows of damage digits are frames 20 to 29. No reference is stored, so neither a flush
    // nor ComboDisplay_Delete touches these sprites.
    Task* d = ComboSprite(digit, x, c->y + 40);
    Task* g = ComboSprite(digit + 20, x, c->y + 40);
    DamageSteps(d, g, c->y, 40);
    if (d) {
        Exec_AddBlend(d, 1, 0x200, 0, 62, 10);
        Exec_AddBlend(d, 1, 0x200, 62, 31, 20);
        Exec_AddWait(d, 1, 30);
        Exec_AddBlend(d, 1, 0x40, kKeep, 0, 10);
    }
}

void ComboDisplay_LabelIn(Task* display) {
    ComboData* c = ComboDisplay_Data(display);
    if (!c)
        return;
    const int32_t x = c->x + 140;
    Task* l = ComboSprite(33, x, c->y + 52);
    Task* g = ComboSprite(35, x, c->y + 52);
    // The label starts 12 below the digits and its first move ends 12 below theirs, so both rise
    // 80 pixels side by side.
    DamageSteps(l, g, c->y, 28);
    if (l) {
        Exec_AddBlend(l, 1, 0x80, 20, 31, 6);
        Exec_AddBlend(l, 1, 0x200, 62, 31, 24);
        Exec_AddWait(l, 1, 30);
        Exec_AddBlend(l, 1, 0x40, kKeep, 0, 10);
    }
}

void ComboDisplay_Show(Task* display) {
    if (!ComboDisplay_Data(display))
        return;
    const int32_t p = BattleWorld.playerSlot;
    if (p < 0 || p >= MEKA_SLOTS)
        return;
    // The damage is shown as a percentage of one bar of 1000: 2350 gives 235, and less than 10
    // shows nothing. The product is taken in 64 bits so that a large total cannot overflow before
    // the clamp.
    int32_t v = int32_t(
        std::clamp<int64_t>(int64_t(MekaSlots[p].comboDamage) * 100 / 1000, 0, COMBO_SHOWN_MAX));
    if (v < 1)
        return;
    ComboDisplay_LabelIn(display);
    bool started = false;
    for (int32_t i = 0, d = 1000; i < 4; ++i, d /= 10) {
        const int32_t n = v / d;
        v %= d;
        // Leading zeros are left out but inner ones are drawn. 205 fills columns 1 to 3, so the
        // number stays against the label.
        if (!started && n == 0)
            continue;
        started = true;
        ComboDisplay_ShowDigit(display, i, n);
    }
}

void ComboDisplay_Delete(Task* display) {
    ComboData* c = ComboDisplay_Data(display);
    if (!c)
        return;
    for (int32_t i = 0; i < 4; ++i) {
        // The digits and labels are tasks of their own, so they are deleted one by one before the
        // display that refers to them.
        TASK_Delete(TASK_Resolve(c->digits[i]));
        TASK_Delete(TASK_Resolve(c->glows[i]));
        c->digits[i] = c->glows[i] = TaskRef();
    }
    TASK_Delete(TASK_Resolve(c->label));
    TASK_Delete(TASK_Resolve(c->labelGlow));
    c->label = c->labelGlow = TaskRef();
    // The world's reference is cleared only if it names this display, so another one registered
    // since is kept.
    if (TASK_Resolve(BattleWorld.comboDisplay) == display)
        BattleWorld.comboDisplay = TaskRef();
    TASK_Delete(display);
}

// ---------------------------------------------------------------------------
// The parts sheet and the experience gauge.

void Bat_LoadParts() {
    // The bitmap serves the gauges and the sprite file the combo display. They load independently,
    // and if one fails its slot is negative and only what needs it goes undrawn.
    Hud.partsBitmap = SurfSlot_Load(Path_Make("Bmp\\BatParts\\Parts.bmp"), 0);
    if (Hud.partsBitmap < 0)
        Sys_DebugPrint("Bat_LoadParts: Parts.bmp did not load");
    BattleWorld.partsSprSlot = Spr_FindFree();
    if (BattleWorld.partsSprSlot < 0 ||
        !Spr_Load(BattleWorld.partsSprSlot, Path_Make("Bmp\\BatParts\\Parts.spr"), 0)) {
        Sys_DebugPrint("Bat_LoadParts: Parts.spr did not load");
        BattleWorld.partsSprSlot = -1;
    }
}

void Bat_FreeParts() {
    // Gauges that are still live draw no bars after this, because PartsSurface then gives null.
    SurfSlot_Release(&Hud.partsBitmap);
    Hud.partsBitmap = -1;
    if (BattleWorld.partsSprSlot >= 0) {
        Spr_Free(BattleWorld.partsSprSlot, 1);
        BattleWorld.partsSprSlot = -1;
    }
}

void Hud_CreateExpGauge(int32_t x, int32_t y) {
    if (HudAdv.createExpGauge)
        HudAdv.createExpGauge(x, y);
}

void Hud_KillExpGauge() {
    if (HudAdv.killExpGauge)
        HudAdv.killExpGauge();
}
