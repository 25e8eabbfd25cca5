// The content kinds of the animation processes (what each one's Start,
// Tick, Apply and Update do to the object, the battle world and the camera)
// and the colour flash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/process_fixture.h"

namespace {

using proc_test::Draws;
using proc_test::Find;
using proc_test::List;
using proc_test::Object;
using proc_test::ProcessTest;
using proc_test::TheWorld;

// Adds to the process fixture the two things that decide what BG and FRAME may do to the battle:
// the side of the actor slot and the flags of the current move. The tests set these on an object,
// run a one-step list on a channel and then read the sprite, the channel state or the requests
// recorded in TheWorld.
class ProcKinds : public ProcessTest {
protected:
    // Gives the object an actor slot of side and set; category TASK_MEKA
    // makes it the actor itself.
    static void SetSlot(Task* t, int32_t side, int32_t set = 4, int32_t isPlayer = 0) {
        Object* o = Find(t);
        o->hasSlot = true;
        o->slot.side = side;
        o->slot.set = set;
        o->slot.isPlayer = isPlayer;
        // The task is entered as its own actor whatever its category, so a TASK_TAMA with a slot
        // stands for a bullet of that side and a TASK_MEKA for the actor.
        o->slot.actorTask = t;
    }
    static void SetMoveFlags(Task* t, uint32_t flags) {
        // Without this mark the move hook answers null and the flags would not be seen; flags of 0
        // therefore mean a plain move, not the lack of one.
        Find(t)->hasMove = true;
        Find(t)->move.flags = flags;
    }
};

// ---------------------------------------------------------------------------
// SPRITE.

TEST_F(ProcKinds, SpriteShowsTheFrameOfItsObj) {
    // Follows an Obj through the database to its file, and an animation step to a frame. Obj 0
    // shows file 1, whose animation 1 holds frames 3 and 4, so step 1 gives frame 4 with that
    // animation's direction index 2 and mirror 2. A base Obj is looked up through the move set
    // first: set 1 has base Obj 2, which shows file 0. When any link is missing, file 0, frame 0
    // without direction or mirror is shown.
    struct Case {
        const char* name;
        int16_t obj, anim, step;
        int32_t set;
        int32_t file, frame, dirIndex, mirror;
    };
    const std::vector<Case> cases = {
        {"an Obj's animation step", 0, 1, 1, -1, 1, 4, 2, 2},
        {"the move set's base Obj", PROC_OBJ_BASE, 2, 0, 1, 0, 2, 3, 1},
        {"the base Obj of another set", PROC_OBJ_BASE, 1, 0, 0, 1, 3, 2, 2},
        {"an Obj that is not loaded", 1, 1, 0, -1, 0, 0, 0, 0},
        {"an Obj outside the database", 7, 1, 0, -1, 0, 0, 0, 0},
        {"an animation the file lacks", 0, 5, 0, -1, 0, 0, 0, 0},
        {"a step past the animation", 0, 1, 2, -1, 0, 0, 0, 0},
        {"the base Obj without a move set", PROC_OBJ_BASE, 1, 0, -1, 0, 0, 0, 0},
        {"another negative Obj keeps the frame shown", -5, 3, 0, -1, 1, 2, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = MakeObject();
        Find(t)->set = c.set;
        SpriteObject* o = Spr(t);
        // A starting look that differs from the all-zero fallback in file, frame, direction and
        // mirror, so that falling back can be told from leaving the sprite alone. The last row
        // expects exactly this look to survive.
        SprObj_SetFileFrame(TASK_MainSprite(t), 1, 2);
        o->dirIndex = 6;
        o->mirror = 1;
        List l;
        auto* p = static_cast<ProcSprite*>(l.Add(PROC_SPRITE));
        p->obj = c.obj;
        p->anim = c.anim;
        p->animStep = c.step;
        EXPECT_EQ(Run(t, 0, l), PROC_STAY);
        EXPECT_EQ(o->file, c.file);
        EXPECT_EQ(o->frame, c.frame);
        EXPECT_EQ(o->dirIndex, c.dirIndex);
        EXPECT_EQ(o->mirror, c.mirror);
        // The process list chooses the frames from here on, so the sprite's own animation must be
        // off.
        EXPECT_EQ(o->animating, 0);
        EXPECT_EQ(Find(t)->launchSetups, 1);
        TASK_Delete(t);
    }
}

// The step's offset is added to the object's priority of 144. The rows fit a shift of -2, -1 or 0
// for side 0, 1 or 2, together with a shift by set: -1 for 28, +2 for 29, 61, 65 and 72, none for
// 4, 30 and 73. Side 1 with set 65 gives 144 - 1 + 2 = 145. A sum below 0 stops at 0, as with 144
// - 200.
TEST_F(ProcKinds, SpriteDrawPriorityBySide) {
    struct Case {
        int16_t offset;
        bool slot;
        int32_t side, set;
        int32_t expected;
    };
    const std::vector<Case> cases = {
        {0, false, 0, 0, 144}, {5, false, 0, 0, 149},  {0, true, 0, 4, 142},  {0, true, 1, 4, 143},
        {0, true, 2, 28, 143}, {0, true, 2, 29, 146},  {0, true, 2, 30, 144}, {0, true, 0, 29, 144},
        {0, true, 2, 61, 146}, {0, true, 2, 72, 146},  {0, true, 2, 73, 144}, {0, true, 1, 65, 145},
        {-3, true, 0, 4, 139}, {-200, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " side " << c.side << " set " << c.set);
        Task* t = MakeObject();
        if (c.slot)
            SetSlot(t, c.side, c.set);
        List l;
        static_cast<ProcSprite*>(l.Add(PROC_SPRITE))->priority = c.offset;
        Run(t, 0, l);
        EXPECT_EQ(Spr(t)->priority, c.expected);
        TASK_Delete(t);
    }
}

// Step 0 shows a shadow for three animation steps and carries launch bytes, step 1 cuts at the
// ground and carries none, step 2 is a WAIT. Each SPRITE step sets both flags anew, so the shadow
// of the first does not stay on in the second.
TEST_F(ProcKinds, SpriteFlagsStepsAndLaunchBytes) {
    Task* t = MakeObject();
    List l;
    auto* a = static_cast<ProcSprite*>(l.Add(PROC_SPRITE));
    a->flags = PROC_SPRITE_SHADOW;
    a->showSteps = 3;
    a->launch[0] = 2;
    a->launch[15] = 1;
    auto* b = static_cast<ProcSprite*>(l.Add(PROC_SPRITE));
    b->flags = PROC_SPRITE_GROUNDCUT;
    l.Wait(1);
    EXPECT_EQ(Proc_GetSpriteFlag(t, 0), 0);  // nothing shown yet
    Run(t, 0, l);
    EXPECT_EQ(t->sprite->shadow, 1);
    EXPECT_EQ(Spr(t)->groundCut, 0);
    EXPECT_EQ(Proc_GetSpriteFlag(t, 0), 2);
    EXPECT_EQ(Proc_GetSpriteFlag(t, 15), 1);
    EXPECT_EQ(Proc_GetSpriteFlag(t, 1), 0);
    // The launch bytes are numbered 0 to 15; an index outside them answers 0 and does not read
    // past the array.
    EXPECT_EQ(Proc_GetSpriteFlag(t, 16), 0);
    EXPECT_EQ(Proc_GetSpriteFlag(t, -1), 0);
    // Shown for three animation steps.
    Step(t);
    Step(t);
    EXPECT_EQ(Ch(t, 0).current, 0);
    Step(t);
    EXPECT_EQ(Ch(t, 0).current, 1);
    EXPECT_EQ(t->sprite->shadow, 0);
    EXPECT_EQ(Spr(t)->groundCut, 1);
    EXPECT_EQ(Proc_GetSpriteFlag(t, 0), 0);
    // One launch setup for each SPRITE step started so far, not one for each animation step that
    // it stays on screen.
    EXPECT_EQ(Find(t)->launchSetups, 2);
    // A WAIT keeps the last SPRITE step's bytes.
    Step(t);
    EXPECT_EQ(Ch(t, 0).current, 2);
    // The channel keeps a pointer to the parameters of the last SPRITE step, so the launch bytes
    // can still be asked for while a WAIT is current. The list must therefore live as long as the
    // channel may be asked.
    EXPECT_EQ(Ch(t, 0).sprite.params, b);
    // Only the sprite channel's SPRITE steps give the bytes.
    List other;
    // The byte is set in channel 3, but Proc_GetSpriteFlag looks at channel 0, where byte 3 is 0.
    static_cast<ProcSprite*>(other.Add(PROC_SPRITE))->launch[3] = 1;
    Run(t, 3, other);
    EXPECT_EQ(Proc_GetSpriteFlag(t, 3), 0);
}

// An Obj of -1 with an animation of -1 takes over what the parent shows in its sprite channel,
// along with its angle, both sprite scales and the object's scale. The parent has to start its own
// SPRITE step first, otherwise there is nothing to copy.
TEST_F(ProcKinds, SpriteCopiesTheParentsFrame) {
    Task* parent = MakeObject(TASK_MEKA);
    Task* child = MakeObject(TASK_TAMA);
    Find(child)->parent = parent;
    List pl;
    auto* pp = static_cast<ProcSprite*>(pl.Add(PROC_SPRITE));
    pp->obj = 0;
    pp->anim = 1;
    pp->animStep = 0;
    List cl;
    auto* cp = static_cast<ProcSprite*>(cl.Add(PROC_SPRITE));
    cp->obj = -1;
    cp->anim = -1;
    cl.Wait(2);

    // The parent has shown nothing in the channel: the step is done at once.
    Run(child, 0, cl);
    EXPECT_EQ(Ch(child, 0).current, 1);

    Run(parent, 0, pl);
    SpriteObject* po = Spr(parent);
    // Set after the parent's step has run, so the child can only get these values from the
    // parent's sprite as it is now, not from the step's parameters.
    po->angle = 90;
    po->scaleX = 300;
    po->scaleY = 310;
    Find(parent)->scale = 384;
    EXPECT_EQ(Run(child, 0, cl), PROC_STAY);
    EXPECT_EQ(Ch(child, 0).current, 0);
    EXPECT_EQ(Spr(child)->file, 1);
    EXPECT_EQ(Spr(child)->frame, 3);
    EXPECT_EQ(Spr(child)->angle, 90);
    EXPECT_EQ(Spr(child)->scaleX, 300);
    EXPECT_EQ(Spr(child)->scaleY, 310);
    EXPECT_EQ(Find(child)->scale, 384);

    // The parent's -999 is its own move set's base Obj.
    pp->obj = PROC_OBJ_BASE;
    pp->anim = 2;
    // The two sets differ on purpose. The parent's set 1 leads to Obj 2 and file 0; resolving the
    // base Obj with the child's set 0 would lead to file 1.
    Find(parent)->set = 1;
    Find(child)->set = 0;
    Run(parent, 0, pl);
    Run(child, 0, cl);
    EXPECT_EQ(Spr(child)->file, 0);
    EXPECT_EQ(Spr(child)->frame, 2);

    // A grandchild copying the copying child shows the parent's frame.
    Task* grandchild = MakeObject(TASK_EFFECT);
    Find(grandchild)->parent = child;
    // The child's own step only says to copy, so the grandchild must follow the chain up to the
    // step that names a frame: file 0, animation 2, frame 2.
    Run(grandchild, 0, cl);
    EXPECT_EQ(Spr(grandchild)->file, 0);
    EXPECT_EQ(Spr(grandchild)->frame, 2);

    // Without a parent: the next step.
    Find(child)->parent = nullptr;
    Run(child, 0, cl);
    EXPECT_EQ(Ch(child, 0).current, 1);
}

TEST_F(ProcKinds, AStepWithoutParametersRunsWithTheDefaults) {
    Task* t = MakeObject();
    List l;
    l.Kind(PROC_SPRITE);
    // Frees the parameters but leaves the step in the list with its kind, so the handlers meet a
    // null pointer and must put the defaults in its place.
    Proc_FreeStep(&l.list.steps[0]);  // no parameters, as the tool inserts it
    l.Kind(PROC_ZOOM);
    Proc_FreeStep(&l.list.steps[1]);
    EXPECT_EQ(Run(t, 0, l), PROC_STAY);
    EXPECT_EQ(Spr(t)->priority, 144);
    EXPECT_EQ(t->sprite->shadow, 1);  // default flags 2
    Step(t);
    EXPECT_EQ(Ch(t, 0).current, 1);
    EXPECT_EQ(Spr(t)->scaleX, 256);
}

// The same WAIT only lets time pass in channel 1, but in the sprite channel it also hides the
// sprite. A later SPRITE step changes the frame and leaves the sprite hidden, so making it visible
// again is up to other code.
TEST_F(ProcKinds, WaitHidesTheSpriteOnlyOnTheSpriteChannel) {
    Task* t = MakeObject();
    List l;
    l.Wait(1);
    Run(t, 1, l);
    EXPECT_EQ(Spr(t)->visible, 1);
    Run(t, 0, l);
    EXPECT_EQ(Spr(t)->visible, 0);
    // No process step shows it again.
    List s;
    s.Kind(PROC_SPRITE);
    Run(t, 0, s);
    EXPECT_EQ(Spr(t)->visible, 0);
}

// ---------------------------------------------------------------------------
// ZOOM: timing and the frames to the next step.

TEST_F(ProcKinds, ZoomReachesItsEndByTheLastStepAtAnyFrameCount) {
    for (int32_t frames : {1, 2, 3, 7}) {
        SCOPED_TRACE(frames);
        Task* t = MakeObject();
        List l;
        auto* z = static_cast<ProcZoom*>(l.Add(PROC_ZOOM));
        z->from = 256;
        z->to = 512;
        z->steps = 4;
        l.Wait(5);
        Run(t, 1, l);
        // Sets the target of the first step. Without it the first Apply would have no step end to
        // move towards.
        Proc_UpdateAll(t);  // after block entry
        EXPECT_EQ(Spr(t)->scaleX, 256);
        std::vector<int32_t> ends;
        int32_t last = 256;
        for (int32_t s = 0; s < 4; ++s) {
            for (int32_t f = frames; f >= 1; --f) {
                // Apply reads how many frames are left in the step, so the number has to count
                // down to 1. On the frame where it is 1 the sprite arrives at the step's target.
                Find(t)->framesToStep = f;
                Proc_ApplyAll(t);
                EXPECT_GE(Spr(t)->scaleX, last);  // moves smoothly up
                EXPECT_EQ(Spr(t)->scaleY, Spr(t)->scaleX);
                last = Spr(t)->scaleX;
            }
            ends.push_back(Spr(t)->scaleX);
            // Tick comes first because it counts the step off and may move the channel on; Update
            // then sets the next target for whatever step is now current.
            Proc_TickAll(t);
            Proc_UpdateAll(t);
        }
        EXPECT_EQ(ends, (std::vector<int32_t>{320, 384, 448, 512}));
        EXPECT_EQ(Ch(t, 1).current, 1);
        TASK_Delete(t);
    }
}

TEST_F(ProcKinds, ZoomFramesToStepBelowOneCountAsOne) {
    Task* t = MakeObject();
    List l;
    auto* z = static_cast<ProcZoom*>(l.Add(PROC_ZOOM));
    z->from = 256;
    z->to = 320;
    z->steps = 0;
    Run(t, 1, l);
    Proc_UpdateAll(t);
    // A count of 0 or -3 is treated as the last frame of the step: the sprite reaches 320 at once,
    // and a further Apply keeps it there. The zoom's own 0 steps likewise act as one.
    Find(t)->framesToStep = 0;
    Proc_ApplyAll(t);
    EXPECT_EQ(Spr(t)->scaleX, 320);
    Find(t)->framesToStep = -3;
    Proc_ApplyAll(t);
    EXPECT_EQ(Spr(t)->scaleX, 320);
}

// The values given are multiplied by the object's scale, with 256 as full size: 100 at 300 is
// 117.19 and becomes 117. Even at 256 some values come out one lower, such as 100 as 99, while 256
// stays 256. A relative value is scaled and then added to the sprite's scale, 200 + 55 = 255. A
// missing value takes the sprite's scale as it is, without scaling it by the object. Results below
// 0 become 0.
TEST_F(ProcKinds, ZoomStartValues) {
    struct Case {
        const char* name;
        uint32_t flags;
        int16_t from, to;
        int32_t objScale, spriteScale;
        int32_t cur, end;
    };
    const std::vector<Case> cases = {
        {"plain", 0, 256, 512, 256, 256, 256, 512},
        {"scaled by the object", 0, 256, 384, 512, 256, 512, 768},
        {"scaled with truncation", 0, 100, 256, 300, 256, 117, 300},
        {"scaled at 100 % loses a fraction", 0, 100, 255, 256, 256, 99, 254},
        {"none takes the sprite's", 0, PROC_NONE, PROC_NONE, 512, 200, 200, 200},
        {"relative (56 scales to 55)", PROC_ZOOM_RELATIVE, 56, -300, 256, 200, 255, 0},
        {"relative none adds nothing", PROC_ZOOM_RELATIVE, PROC_NONE, 10, 256, 200, 200, 209},
        {"negative becomes 0", 0, -20, -1, 256, 256, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Task* t = MakeObject();
        Find(t)->scale = c.objScale;
        // Only scaleX is changed, yet the relative and missing values are expected to give the
        // same start for both axes: the vertical scale is started from the horizontal one.
        Spr(t)->scaleX = uint16_t(c.spriteScale);
        List l;
        auto* z = static_cast<ProcZoom*>(l.Add(PROC_ZOOM));
        z->flags = c.flags;
        z->from = c.from;
        z->to = c.to;
        EXPECT_EQ(Draws(5, [&] { Run(t, 1, l); }), 0);
        // The channel keeps its scales in 1/256 units, so that small changes per frame are not
        // lost, while the sprite below gets the whole number.
        EXPECT_EQ(Ch(t, 1).zoom.curX, c.cur * 256);
        EXPECT_EQ(Ch(t, 1).zoom.curY, c.cur * 256);
        EXPECT_EQ(Ch(t, 1).zoom.endX, c.end * 256);
        EXPECT_EQ(Ch(t, 1).zoom.endY, c.end * 256);
        EXPECT_EQ(Spr(t)->scaleX, c.cur);
        EXPECT_EQ(Spr(t)->scaleY, c.cur);
        TASK_Delete(t);
    }
}

TEST_F(ProcKinds, ZoomRangesDrawOncePerRangeInOrder) {
    Task* t = MakeObject();
    List l;
    auto* z = static_cast<ProcZoom*>(l.Add(PROC_ZOOM));
    z->from = 100;
    z->fromMax = 110;
    z->to = 200;
    z->toMax = 203;
    z->steps = 2;
    z->stepsMax = 5;
    // Scaled at 256 the values lose their fraction: 99 to 109, 199 to 202.
    EXPECT_EQ(Draws(11, [&] { Run(t, 1, l); }), 3);
    Sys_Srand(11);
    // The draws are taken in the order start, end, steps, and the initialisers of one declaration
    // run from left to right, so a, b and c match them. The moduli are the sizes of the ranges: 11
    // for 100 to 110, 4 for 200 to 203 and 4 for 2 to 5.
    const int32_t a = Sys_Rand() % 11, b = Sys_Rand() % 4, c = Sys_Rand() % 4;
    Sys_Srand(11);
    Run(t, 1, l);
    EXPECT_EQ(Ch(t, 1).zoom.curX, (99 + a) * 256);
    EXPECT_EQ(Ch(t, 1).zoom.endX, (199 + b) * 256);
    EXPECT_EQ(Ch(t, 1).zoom.stepsLeft, 2 + c);
    // An empty range draws nothing; a maximum alone is no range.
    z->fromMax = 99;
    z->to = PROC_NONE;
    z->stepsMax = PROC_NONE;
    EXPECT_EQ(Draws(11, [&] { Run(t, 1, l); }), 0);
    EXPECT_EQ(Ch(t, 1).zoom.curX, 99 * 256);
}

// ---------------------------------------------------------------------------
// ATTR.

TEST_F(ProcKinds, AttrLevelFadesFromTheCurrentLevel) {
    Task* t = MakeObject();
    SpriteObject* o = Spr(t);
    o->mode = BLEND_MIRROR_LR | BLEND_ADD;
    o->p1 = 20;
    o->p2 = 7;
    List l;
    auto* a = static_cast<ProcAttr*>(l.Add(PROC_ATTR));
    a->mode = 9;
    a->steps = 4;
    a->levelFrom = PROC_NONE;
    a->levelTo = 0;
    l.Wait(9);
    Run(t, 2, l);
    Proc_UpdateAll(t);
    EXPECT_EQ(uint32_t(o->mode), BLEND_MIRROR_LR | BLEND_ALPHA);
    EXPECT_EQ(o->p1, 20);
    std::vector<int32_t> levels;
    for (int32_t s = 0; s < 4; ++s) {
        Step(t, 2);
        levels.push_back(o->p1);
    }
    EXPECT_EQ(levels, (std::vector<int32_t>{15, 10, 5, 0}));
    EXPECT_EQ(o->p2, 7);
    EXPECT_EQ(Ch(t, 2).current, 1);
    // The flash's saved look is the attribute's.
    EXPECT_EQ(Find(t)->state.savedMode, BLEND_MIRROR_LR | BLEND_ALPHA);
    EXPECT_EQ(Find(t)->state.savedP1, 0);
}

// Each component fades by itself, and a missing start or end is taken from the sprite's colour
// before the step, here 3, 5, 7. That gives red 0 to 31, green 5 to 21 and blue 31 to 7.
TEST_F(ProcKinds, AttrColourRows) {
    Task* t = MakeObject();
    SpriteObject* o = Spr(t);
    Color_Pack(&o->p1, &o->p2, 3, 5, 7);
    List l;
    auto* a = static_cast<ProcAttr*>(l.Add(PROC_ATTR));
    a->mode = 12;  // RGB
    a->steps = 2;
    a->redFrom = 0;
    a->greenFrom = PROC_NONE;  // the sprite's green
    a->blueFrom = 31;
    a->redTo = 31;
    a->greenTo = 21;
    a->blueTo = PROC_NONE;  // stays the sprite's blue
    Run(t, 2, l);
    EXPECT_EQ(uint32_t(o->mode), BLEND_RGB);
    EXPECT_EQ(Color_Get(o->p1, o->p2, 0), 0);
    EXPECT_EQ(Color_Get(o->p1, o->p2, 1), 5);
    EXPECT_EQ(Color_Get(o->p1, o->p2, 2), 31);
    Proc_UpdateAll(t);
    Step(t);
    // Half way red stands at 15.5 and is shown as 15; green is at 13 and blue at 19. The fractions
    // are kept, so the second step still ends at exactly 31.
    EXPECT_EQ(Color_Get(o->p1, o->p2, 0), 15);
    EXPECT_EQ(Color_Get(o->p1, o->p2, 1), 13);
    EXPECT_EQ(Color_Get(o->p1, o->p2, 2), 19);
    Step(t);
    EXPECT_EQ(Color_Get(o->p1, o->p2, 0), 31);
    EXPECT_EQ(Color_Get(o->p1, o->p2, 1), 21);
    EXPECT_EQ(Color_Get(o->p1, o->p2, 2), 7);

    // Fill packs the whole components as the display packs 8-bit ones.
    List fill;
    auto* f = static_cast<ProcAttr*>(fill.Add(PROC_ATTR));
    f->mode = 15;
    f->redFrom = 31;
    f->greenFrom = 16;
    f->blueFrom = 8;
    Run(t, 2, fill);
    EXPECT_EQ(uint32_t(o->mode), BLEND_FILL);
    // Unlike the RGB mode, which spreads the components over both parameters with Color_Pack, fill
    // puts one display colour in p1.
    EXPECT_EQ(o->p1, DD_PackColor(31, 16, 8));
}

TEST_F(ProcKinds, AttrRowsWithoutAValueAndModesOutsideTheTable) {
    Task* t = MakeObject();
    SpriteObject* o = Spr(t);
    o->mode = BLEND_MIRROR_UD | BLEND_RGB;
    o->p1 = 77;
    List plain;
    // This mode has a blend but no value, so p1 must keep its 77 both at the start and through the
    // following step.
    static_cast<ProcAttr*>(plain.Add(PROC_ATTR))->mode = 3;  // add 100 %
    Run(t, 2, plain);
    EXPECT_EQ(uint32_t(o->mode), BLEND_MIRROR_UD | BLEND_ADD);
    Proc_UpdateAll(t);
    Step(t);
    EXPECT_EQ(o->p1, 77);

    // 18 is the first number past the table's last row. Such a mode changes neither the blend nor
    // the level, although a start level is given, but the step still takes its time: with two
    // steps the channel moves on at the second tick.
    for (int32_t mode : {18, -1, 1000}) {
        SCOPED_TRACE(mode);
        o->mode = BLEND_HALF;
        List bad;
        auto* a = static_cast<ProcAttr*>(bad.Add(PROC_ATTR));
        a->mode = mode;
        a->steps = 2;
        a->levelFrom = 3;
        bad.Wait(1);
        Run(t, 2, bad);
        Proc_UpdateAll(t);
        Step(t);
        EXPECT_EQ(uint32_t(o->mode), BLEND_HALF);
        EXPECT_EQ(o->p1, 77);
        EXPECT_EQ(Ch(t, 2).current, 0);
        Step(t);
        EXPECT_EQ(Ch(t, 2).current, 1);  // the steps were counted
    }
}

// A step's mode number is an index into this table: 9, 12 and 15 are the alpha, RGB and fill modes
// used by the attribute tests. Moving a row would change what existing steps draw.
TEST_F(ProcKinds, TheAttributeModeTable) {
    EXPECT_EQ(AttrModes[0].drawMode, 0u);
    EXPECT_EQ(AttrModes[9].valueKind, ATTR_VALUE_LEVEL);
    EXPECT_EQ(AttrModes[10].maximum, 63);
    EXPECT_EQ(AttrModes[14].drawMode, BLEND_RGB_ALPHA_ADD);
    EXPECT_EQ(AttrModes[15].valueKind, ATTR_VALUE_COLOUR);
    EXPECT_EQ(AttrModes[17].drawMode, BLEND_FADE);
    EXPECT_EQ(AttrModes[17].maximum, 62);
    EXPECT_STREQ(AttrModes[12].label, "RGB");
    EXPECT_STREQ(AttrModes[2].label, "半透明");
}

// ---------------------------------------------------------------------------
// YURE.

TEST_F(ProcKinds, YureShakesTheSprite) {
    Task* t = MakeObject();
    List l;
    auto* y = static_cast<ProcYure*>(l.Add(PROC_YURE));
    y->mode = 2;
    y->ampFrom = 512;
    y->ampTo = 0;
    y->steps = 4;
    l.Wait(1);
    // One draw: the shake's phase.
    EXPECT_EQ(Draws(3, [&] { Run(t, 3, l); }), 1);
    const SpriteShake& s = Spr(t)->shake;
    EXPECT_EQ(s.mode, 2);
    EXPECT_EQ(s.amp, 512);
    EXPECT_EQ(s.end, 0);
    EXPECT_EQ(s.step, -128);
    for (int32_t i = 0; i < 3; ++i)
        Step(t);
    EXPECT_EQ(Ch(t, 3).current, 0);
    Step(t);
    EXPECT_EQ(Ch(t, 3).current, 1);

    // A maximum adds a drawn number of steps first; 0 steps count as 1.
    y->stepsMax = 8;
    // The second draw is for the number of steps between 4 and 8.
    EXPECT_EQ(Draws(3, [&] { Run(t, 3, l); }), 2);
    y->stepsMax = PROC_NONE;
    y->steps = 0;
    Run(t, 3, l);
    // Zero steps count as one, so the whole amplitude goes at once: (0 - 512) / 1.
    EXPECT_EQ(Spr(t)->shake.step, -512);
}

// ---------------------------------------------------------------------------
// BG.

TEST_F(ProcKinds, BgLookAheadOfThePlayerSide) {
    Task* t = MakeObject(TASK_TAMA);
    SetSlot(t, 0);
    BattleMap.aheadX = 15;
    BattleMap.aheadY = 20;
    List l;
    auto* b = static_cast<ProcBg*>(l.Add(PROC_BG));
    // With no override set, a missing start is the map's own look-ahead, 15 here.
    b->aheadXFrom = PROC_NONE;
    b->aheadXTo = 45;
    b->aheadYFrom = 0;
    b->aheadYTo = PROC_NONE;  // keeps the channel's end: 0 so far
    b->steps = 3;
    l.Wait(1);
    Run(t, 4, l);
    Proc_ApplyAll(t);
    EXPECT_EQ(BattleMap.aheadOverX, 25);
    EXPECT_EQ(BattleMap.aheadOverY, 0);
    Proc_TickAll(t);
    Proc_ApplyAll(t);
    EXPECT_EQ(BattleMap.aheadOverX, 35);
    Proc_TickAll(t);
    Proc_ApplyAll(t);
    EXPECT_EQ(BattleMap.aheadOverX, 45);
    Proc_TickAll(t);
    EXPECT_EQ(Ch(t, 4).current, 1);

    // From -999 takes the override while one is set.
    b->aheadXFrom = PROC_NONE;
    b->aheadXTo = PROC_NONE;
    b->aheadYFrom = PROC_OFF;
    BattleMap.aheadOverX = 40;
    BattleMap.aheadOverY = 7;
    Run(t, 4, l);
    EXPECT_EQ(Ch(t, 4).bg.aheadX, 40);
    // A missing end keeps the one the channel had from the run before, so 45 remains.
    EXPECT_EQ(Ch(t, 4).bg.aheadXEnd, 45);
    Proc_ApplyAll(t);
    // 40 + (45 - 40) / 3 is 41.67, stored as 41. The vertical part is switched off and leaves the
    // 7 of the override alone.
    EXPECT_EQ(BattleMap.aheadOverX, 41);
    EXPECT_EQ(BattleMap.aheadOverY, 7);  // off

    // Another side, or no actor slot: no look-ahead.
    for (int32_t side : {1, 2, -1}) {
        SCOPED_TRACE(side);
        Task* o = MakeObject(TASK_TAMA);
        if (side >= 0)
            SetSlot(o, side);
        b->aheadXFrom = 5;
        b->aheadXTo = 5;
        // Marks the override as not set. Had the step acted, the 5 given as both start and end
        // would have been written here.
        BattleMap.aheadOverX = -999;
        Run(o, 4, l);
        Proc_ApplyAll(o);
        EXPECT_EQ(BattleMap.aheadOverX, -999);
    }
}

// Zooms in the step are per mille of the map's base zoom: 1500 of 800 is 1200 and 1000 is 800. The
// step does not set the camera itself but sends a request each frame, which the test hook records.
TEST_F(ProcKinds, BgZoomRequests) {
    BattleMap.baseZoom = 800;
    TheWorld.zoomSlot = 900;
    List l;
    auto* b = static_cast<ProcBg*>(l.Add(PROC_BG));
    b->zoomFrom = 1500;  // per mille of the base zoom: 1200
    b->zoomTo = 1000;    // 800
    b->steps = 2;

    Task* t = MakeObject(TASK_TAMA);
    SetSlot(t, 2);
    Run(t, 4, l);
    EXPECT_EQ(Ch(t, 4).bg.zoom, 1200);
    EXPECT_EQ(Ch(t, 4).bg.zoomEnd, 800);
    Proc_ApplyAll(t);
    ASSERT_EQ(TheWorld.zoomRequests.size(), 1u);
    // Slot 1 is asked to go from the zoom reached this frame to the end value: 1200 + (800 - 1200)
    // / 2 = 1000, then 800. Speed and return are 0.
    EXPECT_EQ(TheWorld.zoomRequests[0], (std::array<int32_t, 5>{1, 1000, 800, 0, 0}));

    // Out of view, or without an actor slot: no request.
    Find(t)->inView = false;
    Proc_ApplyAll(t);
    Task* none = MakeObject(TASK_EFFECT);
    Run(none, 4, l);
    Proc_ApplyAll(none);
    EXPECT_EQ(TheWorld.zoomRequests.size(), 1u);

    // -999: the zoom slot's value; an ally actor has no zoom part.
    b->zoomFrom = PROC_NONE;
    b->zoomTo = PROC_NONE;
    Find(t)->inView = true;
    Run(t, 4, l);
    // The zoom slot's 900 is taken as it is; the base zoom is not applied to it a second time.
    EXPECT_EQ(Ch(t, 4).bg.zoom, 900);
    EXPECT_EQ(Ch(t, 4).bg.zoomEnd, 900);
    Task* ally = MakeObject(TASK_MEKA);
    SetSlot(ally, 1);
    b->zoomFrom = 1000;
    Run(ally, 4, l);
    // The part is switched off at the start for an actor of side 1. The bullet below has the same
    // side but another category and keeps it.
    EXPECT_EQ(Ch(ally, 4).bg.zoomOn, 0);
    // An ally's bullet keeps it.
    Task* allyShot = MakeObject(TASK_TAMA);
    SetSlot(allyShot, 1);
    Run(allyShot, 4, l);
    EXPECT_EQ(Ch(allyShot, 4).bg.zoomOn, 1);
}

// An actor of side 1 or 2 may darken and blur the screen only with an enhanced move or an enhanced
// chain; a super move is not enough. Bullets, objects without a slot and the actor of side 0 are
// not held back.
TEST_F(ProcKinds, BgBrightnessAndBlurBySideAndMove) {
    TheWorld.brightness = 20;
    List l;
    auto* b = static_cast<ProcBg*>(l.Add(PROC_BG));
    b->brightFrom = PROC_NONE;  // the current brightness
    b->brightTo = 0;
    b->steps = 4;
    b->blur = 1;
    struct Case {
        const char* name;
        int8_t category;
        int32_t side;
        uint32_t moveFlags;
        bool on;
    };
    const std::vector<Case> cases = {
        {"the player's actor", TASK_MEKA, 0, 0, true},
        {"an enemy actor's plain move", TASK_MEKA, 2, 0, false},
        {"an ally actor's plain move", TASK_MEKA, 1, WAZA_SUPER, false},
        {"an enemy actor's enhanced move", TASK_MEKA, 2, WAZA_ENHANCED, true},
        {"an enemy actor's enhanced chain", TASK_MEKA, 1, WAZA_ENHANCED_CHAIN, true},
        {"an enemy's bullet", TASK_TAMA, 2, 0, true},
        {"an object without a slot", TASK_EFFECT, -1, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recordings belong to the shared world and not to the object, so they are emptied
        // before each case to keep the counts of 2 meaningful.
        TheWorld.brightHolds.clear();
        TheWorld.blurs.clear();
        Task* t = MakeObject(c.category);
        if (c.side >= 0)
            SetSlot(t, c.side);
        SetMoveFlags(t, c.moveFlags);
        Run(t, 4, l);
        Proc_ApplyAll(t);
        // A second Apply without a tick between them: the number of steps left is still 4, so a
        // quarter of what remains is taken again.
        Proc_ApplyAll(t);
        if (c.on) {
            ASSERT_EQ(TheWorld.brightHolds.size(), 2u);
            // In 1/256 units the start is 20 * 256 = 5120 and a quarter of the way to 0 is 1280,
            // which leaves 3840. The next frame takes 3840 / 4 = 960 and leaves 2880.
            EXPECT_EQ(TheWorld.brightHolds[0], (std::array<int32_t, 2>{1, 20 * 256 - 1280}));
            EXPECT_EQ(TheWorld.brightHolds[1], (std::array<int32_t, 2>{1, 2880}));
            EXPECT_EQ(TheWorld.blurs, (std::vector<int32_t>{1, 1}));
        } else {
            EXPECT_TRUE(TheWorld.brightHolds.empty());
            EXPECT_TRUE(TheWorld.blurs.empty());
        }
        TASK_Delete(t);
    }
    // -998 switches the part off.
    TheWorld.brightHolds.clear();
    b->brightFrom = PROC_OFF;
    Task* t = MakeObject();
    Run(t, 4, l);
    Proc_ApplyAll(t);
    EXPECT_TRUE(TheWorld.brightHolds.empty());
}

// ---------------------------------------------------------------------------
// FRAME.

TEST_F(ProcKinds, FrameSlowMotionTakeOver) {
    struct Case {
        const char* name;
        int8_t category;
        int32_t side, isPlayer;
        uint32_t moveFlags;
        int32_t from;
        int32_t hold;  // the value held, -1 none
    };
    const std::vector<Case> cases = {
        {"a non-player actor without move flags", TASK_MEKA, 2, 0, 0, 20, -1},
        {"a non-player actor's super move", TASK_MEKA, 2, 0, WAZA_SUPER, 20, -1},
        {"the player's actor", TASK_MEKA, 0, 1, 0, 30, 30 * 256},
        {"above half speed counts as none", TASK_MEKA, 0, 1, 0, 51, 100 * 256},
        {"half speed", TASK_MEKA, 0, 1, 0, 50, 50 * 256},
        {"an enhanced move", TASK_MEKA, 2, 0, WAZA_ENHANCED, 20, 20 * 256},
        {"an enemy's bullet", TASK_TAMA, 2, 0, 0, 10, 10 * 256},
        {"an effect without a slot", TASK_EFFECT, -1, 0, 0, 10, 10 * 256},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world has no causer and full speed in each slot. Without it the slow motion of
        // the case before would compete with this one.
        TheWorld = proc_test::World();
        Task* t = MakeObject(c.category);
        if (c.side >= 0)
            SetSlot(t, c.side, 4, c.isPlayer);
        SetMoveFlags(t, c.moveFlags);
        List l;
        auto* f = static_cast<ProcFrame*>(l.Add(PROC_FRAME));
        f->fromMode = PROC_FRAME_VALUE;
        f->from = c.from;
        f->toMode = PROC_FRAME_VALUE;
        f->to = c.from;
        f->susceptibility = 40;
        Run(t, 5, l);
        if (c.hold < 0) {
            EXPECT_TRUE(TheWorld.speedHolds.empty());
            EXPECT_EQ(TheWorld.causer, -1);
        } else {
            ASSERT_EQ(TheWorld.speedHolds.size(), 1u);
            // The hold is made by the start itself, before any Apply. The speed goes to slot 1 as
            // a percentage in 1/256 units.
            EXPECT_EQ(TheWorld.speedHolds[0], (std::array<int32_t, 2>{1, c.hold}));
            // The world remembers the causer by task index and not by pointer.
            EXPECT_EQ(TheWorld.causer, t->index);
        }
        // It always sets its own susceptibility and recounts its frames.
        EXPECT_EQ(Find(t)->susceptibility[1], 40);
        EXPECT_EQ(Find(t)->calcStepFrames, 1);
        TASK_Delete(t);
    }
}

TEST_F(ProcKinds, FrameOfAnAllyAndAgainstAnotherCauser) {
    Task* player = MakeObject(TASK_MEKA);
    SetSlot(player, 0, 4, 1);
    TheWorld.player = player;
    Task* ally = MakeObject(TASK_MEKA);
    SetSlot(ally, 1);
    SetMoveFlags(ally, WAZA_ENHANCED);
    List l;
    auto* f = static_cast<ProcFrame*>(l.Add(PROC_FRAME));
    f->fromMode = PROC_FRAME_VALUE;
    f->from = 25;
    f->toMode = PROC_FRAME_VALUE;
    f->to = 25;
    Run(ally, 5, l);
    EXPECT_EQ(TheWorld.causer, ally->index);
    // When an ally causes the slow motion, the player's susceptibility to slot 1 becomes 0, so the
    // player's actor is not slowed by it.
    EXPECT_EQ(Find(player)->susceptibility[1], 0);

    // A slower slow motion of another object holds.
    TheWorld = proc_test::World();
    TheWorld.causer = player->index;
    // Another object already holds the game at 10 percent. The effect's 30 is faster and gives
    // way, while its 5 further down is slower and makes it the new causer.
    TheWorld.speedSlot[1] = 10 * 256;
    Task* effect = MakeObject(TASK_EFFECT);
    f->from = 30;
    Run(effect, 5, l);
    EXPECT_TRUE(TheWorld.speedHolds.empty());
    EXPECT_EQ(TheWorld.causer, player->index);
    // The object's own susceptibility is set even though it did not get the slow motion.
    EXPECT_EQ(Find(effect)->susceptibility[1], 100);  // the parameter's default
    // A slower one of its own takes over.
    f->from = 5;
    Run(effect, 5, l);
    EXPECT_EQ(TheWorld.causer, effect->index);
}

// The start is the speed of slot 1, 40 percent, and the end is added to it: 40 - 30 = 10. Over
// three frames that is 10 percent less in each.
TEST_F(ProcKinds, FrameApproachesItsTargetFrameByFrame) {
    Task* t = MakeObject(TASK_EFFECT);
    TheWorld.speedSlot[1] = 40 * 256;
    List l;
    auto* f = static_cast<ProcFrame*>(l.Add(PROC_FRAME));
    f->fromMode = 0;  // the current game speed: 40
    f->toMode = PROC_FRAME_ADD;
    f->to = -30;  // 10
    f->frames = 3;
    l.Wait(1);
    Run(t, 5, l);
    EXPECT_EQ(Ch(t, 5).frame.percent, 40);
    EXPECT_EQ(Ch(t, 5).frame.target, 10);
    Proc_ApplyAll(t);
    EXPECT_EQ(Ch(t, 5).frame.percent, 30);
    EXPECT_EQ(TheWorld.speedHolds.back()[1], 30 * 256);
    Proc_ApplyAll(t);
    EXPECT_EQ(Ch(t, 5).frame.percent, 20);
    EXPECT_EQ(Ch(t, 5).current, 0);
    Proc_TickAll(t);  // FRAME has no tick work
    EXPECT_EQ(Ch(t, 5).current, 0);
    // The third frame reaches the target and moves the channel on from within Apply. FRAME thus
    // lasts a number of frames, whatever the number of animation steps that pass meanwhile.
    Proc_ApplyAll(t);
    EXPECT_EQ(Ch(t, 5).frame.percent, 10);
    EXPECT_EQ(Ch(t, 5).current, 1);
}

// ---------------------------------------------------------------------------
// WAVE and VOICE.

TEST_F(ProcKinds, WaveLoopedEffectsAreKeptOncePerObject) {
    Task* t = MakeObject();
    // Points into the object's state, so the checks below see the changes of later runs without
    // fetching it again.
    const int32_t* looped = Find(t)->state.loopedSe;
    List l;
    l.Wave(SE_CHOICE_LOOP, {5}).Wave(SE_CHOICE_LOOP, {5, 9}).Wait(1);
    Run(t, 6, l);
    EXPECT_EQ(Ch(t, 6).current, 2);
    EXPECT_EQ(looped[0], 5);
    // The second step lists 5, which is already kept, and no second entry is made.
    EXPECT_EQ(looped[1], -1);
    List stop;
    stop.Wave(SE_CHOICE_DROP, {5}).Wait(1);
    Run(t, 6, stop);
    EXPECT_EQ(looped[0], -1);

    // A fifth one is not started.
    List many;
    many.Wave(SE_CHOICE_LOOP, {1})
        .Wave(SE_CHOICE_LOOP, {2})
        .Wave(SE_CHOICE_LOOP, {3})
        .Wave(SE_CHOICE_LOOP, {4})
        .Wave(SE_CHOICE_LOOP, {6})
        .Wait(1);
    Run(t, 6, many);
    // An object keeps four looped effects at most. The fifth step finds no free place and its 6 is
    // dropped, while the channel goes on as usual.
    EXPECT_EQ(std::vector<int32_t>(looped, looped + 4), (std::vector<int32_t>{1, 2, 3, 4}));
    Proc_StopLoopedSe(t);
    EXPECT_EQ(std::vector<int32_t>(looped, looped + 4), (std::vector<int32_t>{-1, -1, -1, -1}));
}

// The number of draws matters because everything that draws after this step shares the same
// generator. An id is drawn only when there is a choice of several, the probability only for
// effects played once, and nothing at all without ids.
TEST_F(ProcKinds, WaveAndVoiceDraws) {
    Task* t = MakeObject();
    struct Case {
        const char* name;
        uint8_t mode;
        std::vector<int32_t> ids;
        int32_t draws;
    };
    const std::vector<Case> cases = {
        {"once, two ids: the id and the probability", SE_CHOICE_ONCE, {1, 2}, 2},
        {"once, one id: the probability", SE_CHOICE_ONCE, {1}, 1},
        {"looped, three ids: the id", SE_CHOICE_LOOP, {1, 2, 3}, 1},
        {"looped, one id", SE_CHOICE_LOOP, {1}, 0},
        {"no ids", SE_CHOICE_ONCE, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        List l;
        l.Wave(c.mode, c.ids).Wait(1);
        // Ids kept by one looped case would otherwise still be there in the next, which uses id 1
        // again.
        Proc_ClearLoopedSe(t);
        EXPECT_EQ(Draws(9, [&] { Run(t, 6, l); }), c.draws);
        EXPECT_EQ(Ch(t, 6).current, 1);
    }

    List v;
    auto* vc = static_cast<VoiceChoice*>(v.Add(PROC_VOICE));
    vc->count = 2;
    // The ids are allocated with Mem_Alloc because they belong to the step and are freed along
    // with the list.
    vc->ids = static_cast<int32_t*>(Mem_Alloc(2 * sizeof(int32_t)));
    vc->ids[0] = 0;
    vc->ids[1] = 1;
    v.Wait(1);
    EXPECT_EQ(Draws(9, [&] { Run(t, 7, v); }), 2);
    EXPECT_EQ(TheWorld.speakerAsked, 1);
    EXPECT_EQ(Ch(t, 7).current, 1);
    // Without a speaker the draws still run.
    ProcHooks.voiceSpeaker = nullptr;
    EXPECT_EQ(Draws(9, [&] { Run(t, 7, v); }), 2);
}

TEST_F(ProcKinds, WaveAndVoiceRefusedBySwitchesStayCurrent) {
    Task* t = MakeObject();
    List w, v;
    w.Wave(SE_CHOICE_ONCE, {1, 2}).Wait(1);
    v.Kind(PROC_VOICE).Wait(1);

    GameMode = GM_BATTLE_READY;
    TheWorld.seSwitch = 0;
    TheWorld.voiceSwitch = 0;
    // The refusal comes before the choice of an id, so no draw is made although there are two ids
    // to choose from.
    EXPECT_EQ(Draws(4, [&] { EXPECT_EQ(Run(t, 6, w), PROC_STAY); }), 0);
    EXPECT_EQ(Ch(t, 6).current, 0);
    EXPECT_EQ(Run(t, 7, v), PROC_STAY);
    EXPECT_EQ(Ch(t, 7).current, 0);
    // It has no tick work: it stays until the block changes.
    Step(t);
    EXPECT_EQ(Ch(t, 6).current, 0);
    EXPECT_EQ(Ch(t, 6).state, PROC_RUNNING);
    EXPECT_EQ(Ch(t, 7).current, 0);

    TheWorld.seSwitch = 1;
    TheWorld.voiceSwitch = 1;
    // A new start is what gets the channel past the refused step; turning the switch back on does
    // not move it by itself.
    Run(t, 6, w);
    Run(t, 7, v);
    EXPECT_EQ(Ch(t, 6).current, 1);
    EXPECT_EQ(Ch(t, 7).current, 1);

    // The switches count only before the battle; the voice option always.
    GameMode = GM_BATTLE;
    TheWorld.seSwitch = 0;
    TheWorld.voiceSwitch = 0;
    Run(t, 6, w);
    Run(t, 7, v);
    EXPECT_EQ(Ch(t, 6).current, 1);
    EXPECT_EQ(Ch(t, 7).current, 1);
    TheWorld.voiceOn = 0;
    Run(t, 7, v);
    EXPECT_EQ(Ch(t, 7).current, 0);
}

// ---------------------------------------------------------------------------
// Colour flash.

class Flash : public ProcKinds {
protected:
    // Gives the first of the two words of a packed colour. The second word is compared directly
    // with the blue component in the blinking test.
    static uint16_t P1(int32_t r, int32_t g, int32_t b) {
        uint16_t p1, p2;
        Color_Pack(&p1, &p2, r, g, b);
        return p1;
    }
};

// Checks the look directly after Flash_Set, before any update. The modes of the table have fixed
// colours and draw nothing; modes 4, 6, 9 and 10 take a component or a level from a range.
TEST_F(Flash, ModesShowTheirColours) {
    struct Case {
        int32_t mode;
        uint32_t drawMode;
        int32_t r, g, b;  // -1: drawn (checked by range)
    };
    const std::vector<Case> cases = {
        {1, BLEND_RGB, 31, 0, 0}, {2, BLEND_RGB, 31, 20, 16}, {3, BLEND_RGB, 31, 0, 0},
        {5, BLEND_RGB, 0, 0, 30}, {7, BLEND_RGB, 20, 31, 31}, {8, BLEND_RGB, 20, 25, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Task* t = MakeObject();
        EXPECT_EQ(Draws(2, [&] { Flash_Set(t, c.mode, 100); }), 0);
        EXPECT_EQ(uint32_t(Spr(t)->mode), c.drawMode);
        EXPECT_EQ(Color_Get(Spr(t)->p1, Spr(t)->p2, 0), c.r);
        EXPECT_EQ(Color_Get(Spr(t)->p1, Spr(t)->p2, 1), c.g);
        EXPECT_EQ(Color_Get(Spr(t)->p1, Spr(t)->p2, 2), c.b);
        TASK_Delete(t);
    }
    // The drawn ones: one draw each.
    for (int32_t seed = 1; seed <= 40; ++seed) {
        Task* t = MakeObject();
        SpriteObject* o = Spr(t);
        EXPECT_EQ(Draws(seed, [&] { Flash_Set(t, 4, 100); }), 1);
        EXPECT_EQ(Color_Get(o->p1, o->p2, 0), 10);
        EXPECT_GE(Color_Get(o->p1, o->p2, 1), 15);
        EXPECT_LE(Color_Get(o->p1, o->p2, 1), 30);
        EXPECT_EQ(Color_Get(o->p1, o->p2, 2), 0);
        // Ends the flash before the next one is set, so that each is drawn over the sprite's own
        // look.
        Flash_Set(t, 0, 0);
        EXPECT_EQ(Draws(seed, [&] { Flash_Set(t, 6, 100); }), 1);
        EXPECT_GE(Color_Get(o->p1, o->p2, 2), 15);
        EXPECT_LE(Color_Get(o->p1, o->p2, 2), 30);
        Flash_Set(t, 0, 0);
        EXPECT_EQ(Draws(seed, [&] { Flash_Set(t, 9, 100); }), 1);
        EXPECT_EQ(uint32_t(o->mode), BLEND_FADE);
        EXPECT_GE(o->p1, 40);
        EXPECT_LE(o->p1, 47);
        Flash_Set(t, 0, 0);
        Flash_Set(t, 10, 100);
        EXPECT_GE(o->p1, 48);
        EXPECT_LE(o->p1, 55);
        TASK_Delete(t);
    }
}

// Setting the running mode a second time switches the flash off instead of extending it. Both ways
// of ending give back the whole saved look: the mode word with its mirror bits and the two
// parameters.
TEST_F(Flash, TheSameModeAgainOrModeZeroRestoresTheLook) {
    Task* t = MakeObject();
    SpriteObject* o = Spr(t);
    o->mode = BLEND_ALPHA | BLEND_MIRROR_LR;
    o->p1 = 12;
    o->p2 = 3;
    Flash_Set(t, 1, 500);
    EXPECT_EQ(uint32_t(o->mode), BLEND_RGB);
    EXPECT_EQ(Find(t)->state.flashMode, 1);
    Flash_Set(t, 1, 500);
    EXPECT_EQ(Find(t)->state.flashMode, 0);
    EXPECT_EQ(uint32_t(o->mode), BLEND_ALPHA | BLEND_MIRROR_LR);
    EXPECT_EQ(o->p1, 12);
    EXPECT_EQ(o->p2, 3);
    Flash_Set(t, 5, 500);
    Flash_Set(t, 0, 0);
    EXPECT_EQ(uint32_t(o->mode), BLEND_ALPHA | BLEND_MIRROR_LR);
    EXPECT_EQ(o->p1, 12);
}

TEST_F(Flash, AFlashThatReplacesAnotherRestoresTheLookBeforeBoth) {
    Task* t = MakeObject();
    SpriteObject* o = Spr(t);
    o->mode = BLEND_HALF;
    o->p1 = 9;
    Flash_Set(t, 1, 500);
    // The look is not saved again here. If it were, the red of mode 1 would be taken for the
    // sprite's own look and come back when the flash ends.
    Flash_Set(t, 5, 500);
    EXPECT_EQ(Color_Get(o->p1, o->p2, 2), 30);
    Flash_Set(t, 0, 0);
    EXPECT_EQ(uint32_t(o->mode), BLEND_HALF);
    EXPECT_EQ(o->p1, 9);
}

// Each update first ends a flash whose count has run out and otherwise takes the object's speed
// off it. A count of 100 at speed 100 goes to 0 in the first update and ends in the second, so two
// frames show it; 250 goes to 150, 50 and -50 and shows four. Half speed makes it last longer, and
// at speed 0 the count never falls.
TEST_F(Flash, ACountOfAHundredTimesNLastsNPlusOneFrames) {
    struct Case {
        int32_t count, speed, frames;  // frames shown, -1: still after 50
    };
    const std::vector<Case> cases = {
        {100, 100, 2}, {200, 100, 3}, {300, 100, 4}, {0, 100, 1},   {1, 100, 2},
        {100, 50, 3},  {250, 100, 4}, {100, 0, -1},  {-50, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " at " << c.speed);
        Task* t = MakeObject();
        Find(t)->speed = c.speed;
        Flash_Set(t, 7, c.count);
        int32_t shown = 1;  // the frame it was set in
        for (int32_t f = 0; f < 50; ++f) {
            Flash_Update(t);
            if (Find(t)->state.flashMode == 0)
                break;
            ++shown;
        }
        // A flash still running after the 50 updates is reported as -1, so that the endless case
        // has a value to compare with.
        EXPECT_EQ(Find(t)->state.flashMode == 0 ? shown : -1, c.frames);
        TASK_Delete(t);
    }
}

// The frame counter modulo 3 chooses the look: 0 the first colour, 1 the second, 2 the sprite's
// own look. These colours can differ from the one Flash_Set shows: mode 2 is set as 31, 20, 16 and
// then changes between 0, 31, 0 and 15, 31, 15.
TEST_F(Flash, BlinkingModesFollowTheFrameCounter) {
    struct Case {
        int32_t mode;
        int32_t first[3], second[3];
    };
    const std::vector<Case> cases = {
        {2, {0, 31, 0}, {15, 31, 15}},
        {3, {31, 0, 0}, {31, 0, 31}},
        {7, {15, 31, 31}, {0, 31, 31}},
        {8, {20, 25, 31}, {8, 8, 31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Task* t = MakeObject();
        SpriteObject* o = Spr(t);
        // At 100 per update this count lasts far longer than the six frames checked, so the flash
        // cannot end on its own.
        Flash_Set(t, c.mode, 10000);
        for (int32_t frame = 0; frame < 6; ++frame) {
            TheWorld.frameCounter = 30 + frame;
            Flash_Update(t);
            const int32_t phase = (30 + frame) % 3;
            if (phase == 2) {
                // The sprite was made with mode 0, which shows through in this phase while the
                // flash is still counted as running.
                EXPECT_EQ(o->mode, 0);
                continue;
            }
            const int32_t* rgb = phase == 0 ? c.first : c.second;
            EXPECT_EQ(uint32_t(o->mode), BLEND_RGB);
            EXPECT_EQ(o->p1, P1(rgb[0], rgb[1], rgb[2]));
            EXPECT_EQ(o->p2, rgb[2]);
        }
        TASK_Delete(t);
    }
    // A steady mode keeps its colour.
    Task* t = MakeObject();
    Flash_Set(t, 1, 10000);
    // The counter value at which a blinking mode would show the plain sprite; mode 1 must stay red
    // here.
    TheWorld.frameCounter = 2;
    Flash_Update(t);
    EXPECT_EQ(uint32_t(Spr(t)->mode), BLEND_RGB);
}

TEST_F(Flash, AnActorWithoutSpeedGetsNoFlash) {
    Task* t = MakeObject(TASK_MEKA);
    SetSlot(t, 2);
    // The limit lies exactly here: -1000 refuses the flash, while -999 further down lets it
    // through.
    Find(t)->slot.speedModifier = -1000;
    Spr(t)->mode = BLEND_HALF;
    Flash_Set(t, 1, 100);
    EXPECT_EQ(Find(t)->state.flashMode, 0);
    EXPECT_NE(uint32_t(Spr(t)->mode), BLEND_RGB);
    Find(t)->slot.speedModifier = -999;
    Flash_Set(t, 1, 100);
    EXPECT_EQ(Find(t)->state.flashMode, 1);
}

// While a flash is shown, the attribute step writes to the saved look instead of the sprite. The
// level goes from 30 to 10 in two steps, so after the first one the saved level is 20 while the
// sprite stays red.
TEST_F(Flash, AnAttributeDuringAFlashChangesTheLookItRestores) {
    Task* t = MakeObject();
    SpriteObject* o = Spr(t);
    o->mode = BLEND_ALPHA;
    o->p1 = 30;
    List l;
    auto* a = static_cast<ProcAttr*>(l.Add(PROC_ATTR));
    a->mode = 9;
    a->steps = 2;
    a->levelFrom = PROC_NONE;
    a->levelTo = 10;
    Run(t, 2, l);
    Proc_UpdateAll(t);
    Flash_Set(t, 1, 200);
    Step(t);
    // The flash stays on screen; the level goes on underneath.
    EXPECT_EQ(uint32_t(o->mode), BLEND_RGB);
    EXPECT_EQ(o->p1, P1(31, 0, 0));
    EXPECT_EQ(Find(t)->state.savedP1, 20);
    // The count of 200 goes to 100 here and to 0 in the second update, and the third one ends the
    // flash. The second animation step falls in between, so the look given back has the level 10
    // and not the 30 from when the flash began.
    Flash_Update(t);
    Step(t);
    Flash_Update(t);
    Flash_Update(t);
    EXPECT_EQ(Find(t)->state.flashMode, 0);
    EXPECT_EQ(uint32_t(o->mode), BLEND_ALPHA);
    EXPECT_EQ(o->p1, 10);
}

}  // namespace
