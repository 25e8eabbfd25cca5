// Move input: the command-table kinds over a few frames of pad bits (the
// combinations entered over two frames, the double taps, held C), the
// gauge costs and the cancel rules, the block selections and the free
// movement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/input.h"
#include "battle/object.h"
#include "battle/phases.h"
#include "engine/sprobj.h"
#include "platform/input/input.h"
#include "platform/io/gamestate.h"
#include "tests/battle/battle_fixture.h"

namespace {

using battle_test::BattleTest;
using battle_test::Block;

// Short names for the pad bits, so that a case's frame list reads as a lever and button sequence.
constexpr uint16_t U = BTN_UP, D = BTN_DOWN, L = BTN_LEFT, R = BTN_RIGHT;
constexpr uint16_t A = BTN_A, B = BTN_B, C = BTN_C;

// The moves of set 4; each plays one block that opens the cancel and
// selects the move's own copy of the table below.
enum Move : int32_t {
    // The values index the set's moves array, so their order matters: move 0 comes from
    // MakeActorSet, SetUp adds 1 to 12 in turn, and M_COUNT must stay last as the count.
    M_STAND,
    M_A,
    M_B,
    M_AB,
    M_ABC,
    M_C,
    M_DOWN_A,
    M_AIR_A,
    M_FORWARD,
    M_BACK,
    M_SUPER,
    M_ENHANCED,
    M_DEFAULT_B,
    M_COUNT
};

// Builds one actor standing in M_STAND with a full command table on every move. Tests drive it
// through Frame, or set its state directly and call one function. The pointers kept here belong to
// the current SetUp.
class MoveInput : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        DoubleTapWindow = CMD_DOUBLE_TAP_WINDOW;  // the start-up's tuning value
        params_ = MakeActorSet(kSet);
        // Starts at 1 because MakeActorSet has already made move 0, the stand.
        for (int32_t m = 1; m < M_COUNT; m++)
            AddMove(kSet, {Block(0)});
        WazaRecord* moves = DbRoot.bodies[kSet].moves;
        for (int32_t m = 0; m < M_COUNT; m++) {
            WazaRecord* w = &moves[m];
            // The type matters to the rules under test: 1 is a strike, whose attack level can
            // block a cancel, and 0 is a normal action, whose attack level does not count.
            w->type = m == M_STAND ? 0 : m == M_FORWARD || m == M_BACK ? 4 : 1;
            w->blocks[0].cancel = 1;
            w->blocks[0].cmdTable = 0;
            ASSERT_EQ(Cmd_Add(&w->cmds, &w->cmdCount, 0), 1);
            CmdTable* t = &w->cmds[0];
            // A set of -998 means the actor's own set, so the picked move is looked up in kSet. As
            // a return value of the pick, the same number means that nothing was picked.
            auto slot = [&](int32_t s, int32_t move) {
                t->slots[s].set = -998;
                t->slots[s].move = move;
            };
            // A slot number is a button base plus the direction class of Cmd_DirClass. The bases
            // are 0 for A, 7 for B, 14 for C, 21 for A+B and 28 for A+B+C; classes 0, 1 and 2 are
            // ground neutral, air neutral and ground down. Down and A is thus 0 + 2 = 2, and B in
            // the air 7 + 1 = 8. The double taps have slots of their own, 42 and 43.
            slot(0, M_A);
            slot(7, M_B);
            slot(21, M_AB);
            slot(28, M_ABC);
            slot(14, M_C);
            slot(2, M_DOWN_A);
            slot(1, M_AIR_A);
            slot(43, M_FORWARD);
            slot(42, M_BACK);
            // Slot 8 (air B) keeps -999: the actor's default command slot 41.
        }
        // The super and the enhanced move sit in no slot yet; a test places them with SetSlot.
        moves[M_SUPER].flags = WAZA_SUPER;
        moves[M_ENHANCED].flags = WAZA_ENHANCED;
        moves[M_ENHANCED].actionLevel = 1;
        // The default command slot is the table slot plus 33, so table slot 8 leads to 41.
        params_->slotSet[8 + 33] = -998;
        params_->slotMove[8 + 33] = M_DEFAULT_B;
        // Spawned only after the moves and tables are complete, because the actor enters the stand
        // move here and that move's block selects its command table.
        actor_ = MEKA_Set(0, 0, kSet, 0, 0, 100, 400, 0, 256, -998, -1, 0, 0);
        ASSERT_NE(actor_, nullptr);
        slot_ = &MekaSlots[0];
        slot_->gauges.length = 6;
    }

    // A fresh fixture for the next case of a table.
    void Reset() {
        // Rebuilds everything, so pad history, gauges and edits to the moves are gone. Pointers a
        // test took earlier, such as to a BattleObject or a WazaRecord, must be fetched again, and
        // the gauges set again.
        TearDown();
        SetUp();
    }
    // Takes whole units; the gauge stores 4096 per unit, so 2 units are 8192.
    void Gauges(int32_t red, int32_t blue) {
        slot_->gauges.red = red * 4096;
        slot_->gauges.blue = blue * 4096;
    }
    // Writes the slot into every move's table, so the outcome does not depend on which move is
    // playing and has its table selected.
    void SetSlot(int32_t s, int32_t move) {
        WazaRecord* moves = DbRoot.bodies[kSet].moves;
        for (int32_t m = 0; m < M_COUNT; m++) {
            moves[m].cmds[0].slots[s].set = -998;
            moves[m].cmds[0].slots[s].move = move;
        }
    }

    // One frame: the pad bits into the actor's record, the input read and
    // the pick. The slot picked.
    int32_t Frame(uint16_t mask) {
        BattleObject* o = actor_->battle;
        // The order is fixed: the poll puts this frame's bits into the actor's own record, the
        // read interprets that record, and only then can the pick see the new press.
        Inp_Poll(o->input, 0, mask);
        o->takeOver = 1;
        Cmd_ReadInput(actor_);
        return Cmd_PickMove(actor_, -1);
    }

    static constexpr int32_t kSet = 4;
    MekaParams* params_ = nullptr;
    Task* actor_ = nullptr;
    MekaSlot* slot_ = nullptr;
};

// Every case starts from a reset actor, so no press or tap of the case before can combine with its
// first frame.
TEST_F(MoveInput, KindsOverFrames) {
    struct Case {
        const char* what;
        std::vector<uint16_t> frames;
        // Needs one entry for each entry of frames, since both lists are indexed by the same frame
        // number.
        std::vector<int32_t> slots;  // picked per frame (-998 none)
        int32_t move;                // played after the last frame
    };
    // Picks build on the frames before. In the first case A alone plays slot 0 at once, and B one
    // frame later completes A+B, so slot 21 replaces it. A double tap needs a frame with the lever
    // released: R, 0, R picks 43 on the third frame, while R, R, R picks nothing.
    const Case cases[] = {
        {"A then B gives A+B, not B", {A, B}, {0, 21}, M_AB},
        {"A and B together", {A | B}, {21}, M_AB},
        {"B alone", {B}, {7}, M_B},
        {"A, B and C together", {A | B | C}, {28}, M_ABC},
        {"A+B then C gives A+B+C", {A | B, C}, {21, 28}, M_ABC},
        {"down and A", {D | A}, {2}, M_DOWN_A},
        {"up on the ground is neutral", {U | A}, {0}, M_A},
        {"held C does not restart its own move", {C, C, C}, {14, -998, -998}, M_C},
        {"no button", {0, R, L}, {-998, -998, -998}, M_STAND},
        {"right twice facing right is forward", {R, 0, R}, {-998, -998, 43}, M_FORWARD},
        {"left twice facing right is back", {L, 0, L}, {-998, -998, 42}, M_BACK},
        {"a held lever is no double tap", {R, R, R}, {-998, -998, -998}, M_STAND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        // Two units of each colour cover the cost of either double tap, so no case here fails for
        // lack of gauge.
        Gauges(2, 2);
        for (size_t f = 0; f < c.frames.size(); f++)
            EXPECT_EQ(Frame(c.frames[f]), c.slots[f]) << "frame " << f;
        EXPECT_EQ(actor_->battle->moveNo, c.move);
    }
}

// The same lever input changes meaning with the angle of the main sprite: at 180 degrees, right
// twice gives slot 42 instead of 43.
TEST_F(MoveInput, DoubleTapIsRelativeToTheSpritesFacing) {
    Gauges(2, 2);
    // The sprite turned left: right twice is back, left twice forward.
    SprObj_Get(TASK_MainSprite(actor_))->angle = 180;
    EXPECT_EQ(Frame(R), -998);
    EXPECT_EQ(Frame(0), -998);
    EXPECT_EQ(Frame(R), 42);
    EXPECT_EQ(actor_->battle->input->doubleTap, 1u);
    // The slot's default cost: one blue unit for forward, one red for back.
    EXPECT_EQ(slot_->redCost, 1);
    EXPECT_EQ(slot_->blueCost, 0);
}

TEST_F(MoveInput, GaugeCostsAndCancelRules) {
    struct Case {
        const char* what;
        int32_t red, blue;   // units before
        int32_t slot, move;  // slot 21 (A+B) plays move; B plays M_B
        uint16_t mask;
        int32_t picked, playing, redCost, blueCost;
    };
    // A refused candidate does not end the pick. With 2 red units the super move in slot 21 lacks
    // one of its 3, so the search goes on to slot 7 and plays M_B at no cost. Forward without blue
    // has no other candidate, so the actor stays in the stand.
    const Case cases[] = {
        {"a super move costs 3 red units with a slot cost of 0", 3, 0, 21, M_SUPER, A | B, 21,
         M_SUPER, 3, 0},
        {"with 2 red units the super move is refused: B is next", 2, 0, 21, M_SUPER, A | B, 7, M_B,
         0, 0},
        {"an enhanced move costs 2", 2, 0, 21, M_ENHANCED, A | B, 21, M_ENHANCED, 2, 0},
        {"forward twice needs its blue unit", 0, 0, 43, M_FORWARD, 0, -998, M_STAND, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        Gauges(c.red, c.blue);
        SetSlot(c.slot, c.move);
        int32_t picked;
        // Slot 43 is reached only by a double tap, so the case's mask is unused and only the pick
        // of the third frame counts.
        if (c.slot == 43) {
            Frame(R);
            Frame(0);
            picked = Frame(R);
        } else {
            picked = Frame(c.mask);
        }
        EXPECT_EQ(picked, c.picked);
        EXPECT_EQ(actor_->battle->moveNo, c.playing);
        EXPECT_EQ(slot_->redCost, c.redCost);
        EXPECT_EQ(slot_->blueCost, c.blueCost);
    }
}

TEST_F(MoveInput, StrikeFillsTheRedGaugeAndForwardCostsBlue) {
    Gauges(0, 1);
    // The gain is measured as a difference, so the check does not depend on the gauge's starting
    // value.
    const int32_t before = slot_->gauges.red;
    EXPECT_EQ(Frame(A), 0);
    // (10 - uses 0) x (action level 0 + 1) x 20.
    EXPECT_EQ(slot_->gauges.red - before, 200);
    // The second half needs an actor with no earlier presses. SetUp also renews slot_, so the
    // value kept in before no longer applies.
    Reset();
    Gauges(0, 1);
    Frame(R);
    Frame(0);
    EXPECT_EQ(Frame(R), 43);
    EXPECT_EQ(slot_->blueCost, 1);
    EXPECT_EQ(slot_->redCost, 0);
}

// Follows the two ways a table slot leads to a move, through a default command slot and directly,
// and how the numbers of the last commands are kept for each.
TEST_F(MoveInput, DefaultSlotsAndTheirCommandSlots) {
    Gauges(2, 2);
    // In the air the B slot is 8, which plays the default command slot 41.
    actor_->battle->flags[FLAG_GROUNDED] = 0;
    actor_->battle->flags[FLAG_AIRBORNE] = 1;
    EXPECT_EQ(Frame(B), 8);
    EXPECT_EQ(actor_->battle->moveNo, M_DEFAULT_B);
    EXPECT_EQ(slot_->cmdSlot, 41);
    EXPECT_EQ(actor_->battle->cmdSlot, 41);
    // A move named by the table itself: command slot 84, the previous one
    // remembered as the object's.
    EXPECT_EQ(Frame(A), 1);
    EXPECT_EQ(actor_->battle->moveNo, M_AIR_A);
    EXPECT_EQ(slot_->cmdSlot, CMD_FROM_TABLE);
    EXPECT_EQ(slot_->prevCmdSlot, 41);
    EXPECT_EQ(actor_->battle->cmdSlot, 41);
}

// Table entries are data and may hold any number, so the pick has to check set and move before
// indexing with them. Here the set has 13 moves, which puts 99 past the end.
TEST_F(MoveInput, BadNumbersFromDataAreRefused) {
    Gauges(2, 2);
    struct Case {
        const char* what;
        int32_t set, move;
    };
    const Case cases[] = {
        {"a move past the set's moves", -998, 99},
        {"a negative move", -998, -5},
        {"a set past the database", 500, 0},
        {"a negative set", -7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Changing only the stand's table is enough: a refused pick leaves the actor in M_STAND,
        // so this table stays selected for the next case without a Reset.
        WazaRecord* stand = &DbRoot.bodies[kSet].moves[M_STAND];
        stand->cmds[0].slots[0].set = c.set;
        stand->cmds[0].slots[0].move = c.move;
        // A refused A slot: nothing else is pressed.
        EXPECT_EQ(Frame(A), -998);
        EXPECT_EQ(actor_->battle->moveNo, M_STAND);
        // Releases A, so that the next case sees a new press and not a held button.
        Frame(0);
    }
}

TEST_F(MoveInput, NothingIsPickedWhile) {
    Gauges(2, 2);
    BattleObject* o = actor_->battle;
    // A pending hit reaction.
    o->flags[FLAG_PENDING_HIT] = 1;
    EXPECT_EQ(Frame(A), -998);
    // The cause is removed and the button released before the next check, so that each refusal has
    // one cause only.
    o->flags[FLAG_PENDING_HIT] = 0;
    Frame(0);
    // A deeply slowed actor.
    slot_->speedMod = -1000;
    EXPECT_EQ(Frame(A), -998);
    slot_->speedMod = 0;
    Frame(0);
    // In GM_BATTLE_READY: no pick, and the history stays empty.
    App_SetGameMode(GM_BATTLE_READY);
    o->takeOver = 0;
    // Planted so that the empty history below proves a clearing by Cmd_ReadInput, not merely that
    // nothing was ever recorded.
    o->input->history[3] = A;
    Cmd_ReadInput(actor_);
    // Even a button mask handed over directly is refused in this mode.
    EXPECT_EQ(Cmd_PickMove(actor_, A), -998);
    for (uint16_t h : o->input->history)
        EXPECT_EQ(h, 0);
    App_SetGameMode(GM_BATTLE);
    EXPECT_EQ(o->moveNo, M_STAND);
}

TEST_F(MoveInput, HeldDirectionsAndFacingCode) {
    struct Case {
        uint16_t mask;
        int32_t groundClass, airClass;
        uint8_t facing;
    };
    // Down wins over left or right (D | L is 2 on the ground, 3 in the air). Up counts only in the
    // air, where it wins over the sides: U | R is 4 on the ground but 6 in the air. For the
    // facing, 8 is right and 4 is left; left wins when both are held, and a lever without left or
    // right keeps the old value.
    const Case cases[] = {
        {0, 0, 1, 8}, {D, 2, 3, 8},     {U, 0, 6, 8},     {L, 4, 5, 4},
        {R, 4, 5, 8}, {L | R, 4, 5, 4}, {D | L, 2, 3, 4}, {U | R, 4, 6, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        // Set again for each case, because a frame without left or right keeps the facing and
        // would otherwise show that of the case before.
        slot_->facing = 8;
        Frame(c.mask);
        // The low four bits of the pad mask are the directions.
        EXPECT_EQ(actor_->battle->heldDir, c.mask & 0xF);
        EXPECT_EQ(slot_->facing, c.facing);
        EXPECT_EQ(Cmd_DirClass(c.mask, 1), c.groundClass);
        EXPECT_EQ(Cmd_DirClass(c.mask, 0), c.airClass);
        Frame(0);
    }
}

// Update sets the targets for the next step and Step moves speed and limit toward them, spread
// over the frames left. Angles grow clockwise on a screen whose y points down: right is 0, up 270,
// right and up together 315.
TEST_F(MoveInput, FreeMovementReachesItsTargetsOnTheStep) {
    WazaRecord* stand = &DbRoot.bodies[kSet].moves[M_STAND];
    ASSERT_EQ(FreeMove_Add(&stand->frees, &stand->freeCount, 0), 1);
    FreeMoveElement& e = stand->frees[0];
    e.startLimitX = 1000;
    e.endLimitX = 400;
    e.limitStepX = 100;
    e.accelX = 300;
    e.decelX = 250;
    // With equal start and end limits the vertical limit stays constant.
    e.startLimitY = e.endLimitY = 500;
    e.accelY = 200;
    e.decelY = 250;
    BattleObject* o = actor_->battle;
    FreeMove_Select(actor_, 0);
    EXPECT_EQ(o->mot.ch[CH_FREE].active, 1);
    EXPECT_EQ(o->freeLimitX, 1000);
    // With two frames left, one move covers half the distance: speed 0 to 150 of 300, and limit
    // 1000 to 950 on the way to 900, which is one limit step of 100 below the start.
    o->framesToStep = 2;
    o->heldDir = R | U;
    FreeMove_Update(actor_);
    EXPECT_EQ(o->heldAngle, 315);
    EXPECT_EQ(o->freeTargetX, 300);
    EXPECT_EQ(o->freeTargetY, -200);
    EXPECT_EQ(o->freeTargetLimitX, 900);
    // The update's own step went half way; the frame before the next step
    // the rest.
    EXPECT_EQ(o->freeSpeedX, 150);
    EXPECT_EQ(o->freeSpeedY, -100);
    EXPECT_EQ(o->freeLimitX, 950);
    o->framesToStep = 1;
    FreeMove_Step(actor_);
    EXPECT_EQ(o->freeSpeedX, 300);
    EXPECT_EQ(o->freeLimitX, 900);
    // Without the lever the speed decays toward 0, not past it.
    o->heldDir = 0;
    // Horizontally 300 - 250 leaves 50. Vertically the deceleration of 250 exceeds the speed of
    // 200, so the target stops at 0 instead of changing sign.
    FreeMove_Update(actor_);
    EXPECT_EQ(o->freeTargetX, 50);
    EXPECT_EQ(o->freeTargetY, 0);
    EXPECT_EQ(o->heldAngle, -1);
    // Held within the current limit, which went on toward the end limit.
    EXPECT_EQ(o->freeLimitX, 800);
    // Acceleration would give 750 + 300 = 1050, which is cut to the limit of 800.
    o->freeSpeedX = 750;
    o->heldDir = R;
    FreeMove_Update(actor_);
    EXPECT_EQ(o->freeTargetX, 800);
    // -999 keeps; an index outside the list clears.
    FreeMove_Select(actor_, -999);
    EXPECT_EQ(o->freeMove, &stand->frees[0]);
    // The list has one element, so index 3 names none. Clearing also zeroes speed and limits, so
    // no motion carries over into a later selection.
    FreeMove_Select(actor_, 3);
    EXPECT_EQ(o->freeMove, nullptr);
    EXPECT_EQ(o->mot.ch[CH_FREE].active, 0);
    EXPECT_EQ(o->freeSpeedX, 0);
    EXPECT_EQ(o->freeTargetLimitX, 0);
}

TEST_F(MoveInput, TableSelection) {
    BattleObject* o = actor_->battle;
    const CmdTable* own = &DbRoot.bodies[kSet].moves[M_STAND].cmds[0];
    EXPECT_EQ(o->cmdTable, own);
    Cmd_Select(actor_, -999);
    EXPECT_EQ(o->cmdTable, own);
    // Each move has a single table, so index 1 is outside the list and leaves the actor without
    // one.
    Cmd_Select(actor_, 1);
    EXPECT_EQ(o->cmdTable, nullptr);
    // Without a table only C is latched.
    Gauges(2, 2);
    EXPECT_EQ(Frame(C), -998);
    EXPECT_EQ(slot_->cPress, 1);
}

// Calls the check for one slot directly, without pad input. It returns 0 for refused, 1 for
// allowed and 2 for a super or enhanced move that may start early. It also takes the costs off the
// amounts passed in and reports whether a paid cancel took place.
TEST_F(MoveInput, CheckMoveCancelRules) {
    struct Case {
        const char* what;
        int32_t curType, curAction, curAttack;  // the move being played
        uint32_t newFlags;
        int32_t newAction;
        // Bit 1 lets the move through even with the cancel closed; bit 4 makes it subject to the
        // jump limit.
        uint8_t slotFlags;
        // Negative values are costs in units; a positive value takes nothing and adds nothing
        // here.
        int8_t slotRed, slotBlue;
        int32_t red, blue;  // units
        uint8_t cancelOpen;
        int32_t steps, jumps;
        uint16_t tableFlags;
        bool same;  // the new move is the one being played
        int32_t result, cancel, redAfter, blueAfter;
    };
    // Costs come off the amounts first: a red cost of 1 with 0 red leaves -1 and refuses. A super
    // move takes 3 units, so 4 become 1; an enhanced one takes 2. At a higher action level they
    // pass a closed cancel, at the same level they do not. A strike with attack level 2 refuses a
    // move of action level 1 but allows level 2, and that cancel takes one more red unit, so 1
    // becomes 0.
    const Case cases[] = {
        {"the same move without the restart flag",
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         1,
         0,
         0,
         0,
         true,
         0,
         0,
         0,
         0},
        {"the same move with it", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, true, 1, 0, 0, 0},
        {"a red cost without red", 0, 0, 0, 0, 0, 1, -1, 0, 0, 0, 1, 0, 0, 0, false, 0, 0, -1, 0},
        {"a blue cost paid", 0, 0, 0, 0, 0, 1, 0, -1, 0, 1, 1, 0, 0, 0, false, 1, 0, 0, 0},
        {"a positive slot change is no cost",
         0,
         0,
         0,
         0,
         0,
         1,
         5,
         0,
         0,
         0,
         1,
         0,
         0,
         0,
         false,
         1,
         0,
         0,
         0},
        {"the jump limit reached", 0, 0, 0, 0, 0, 4 | 1, 0, 0, 0, 0, 1, 0, 2, 0, false, 0, 0, 0, 0},
        {"below the jump limit, forced",
         0,
         0,
         0,
         0,
         0,
         4 | 1,
         0,
         0,
         0,
         0,
         0,
         0,
         1,
         0,
         false,
         1,
         0,
         0,
         0},
        {"a strike's attack level above the new action level",
         1,
         0,
         2,
         0,
         1,
         0,
         0,
         0,
         3,
         0,
         1,
         0,
         0,
         0,
         false,
         0,
         0,
         3,
         0},
        {"a normal action's attack level does not count",
         0,
         0,
         1,
         0,
         0,
         0,
         0,
         0,
         3,
         0,
         1,
         0,
         0,
         0,
         false,
         1,
         0,
         3,
         0},
        {"a super move early at a higher level",
         0,
         0,
         0,
         WAZA_SUPER,
         1,
         0,
         0,
         0,
         3,
         0,
         0,
         0,
         0,
         0,
         false,
         2,
         0,
         0,
         0},
        {"a super move after 3 steps",
         0,
         0,
         0,
         WAZA_SUPER,
         1,
         0,
         0,
         0,
         4,
         0,
         0,
         3,
         0,
         0,
         false,
         1,
         0,
         1,
         0},
        {"an enhanced move early at a higher level",
         0,
         0,
         0,
         WAZA_ENHANCED,
         1,
         0,
         0,
         0,
         2,
         0,
         0,
         0,
         0,
         0,
         false,
         2,
         0,
         0,
         0},
        {"an enhanced move at the same level goes on to the cancel",
         0,
         0,
         0,
         WAZA_ENHANCED,
         0,
         0,
         0,
         0,
         2,
         0,
         0,
         0,
         0,
         0,
         false,
         0,
         0,
         0,
         0},
        {"the cancel closed", 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, false, 0, 0, 3, 0},
        {"a cancel at attack level 2 costs one red unit",
         1,
         0,
         2,
         0,
         2,
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         0,
         false,
         1,
         1,
         0,
         0},
        {"a cancel without red", 1, 0, 2, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Reset();
        WazaRecord* moves = DbRoot.bodies[kSet].moves;
        Gauges(c.red, c.blue);
        // The actor is playing M_STAND, so its record supplies the type and levels to cancel from,
        // and its table holds the slot that is checked.
        WazaRecord& cur = moves[M_STAND];
        WazaRecord& next = moves[M_B];
        cur.type = uint8_t(c.curType);
        cur.actionLevel = int8_t(c.curAction);
        cur.attackLevel = int8_t(c.curAttack);
        next.flags = c.newFlags;
        next.actionLevel = int8_t(c.newAction);
        CmdTable* t = &cur.cmds[0];
        t->flags = c.tableFlags;
        t->slots[7].flags = c.slotFlags;
        t->slots[7].red = c.slotRed;
        t->slots[7].blue = c.slotBlue;
        slot_->cancelOpen = c.cancelOpen;
        slot_->steps = c.steps;
        slot_->jumps = uint8_t(c.jumps);
        // The limit for the jump cases: a count of 2 has reached it and 1 is still below.
        params_->jumps = 2;
        // Copies, because the check lowers the amounts through the pointers; the gauges themselves
        // are set separately above.
        int32_t cancel = 0, red = c.red, blue = c.blue;
        EXPECT_EQ(Cmd_CheckMove(actor_, 7, kSet, c.same ? M_STAND : M_B, &cancel, &red, &blue),
                  c.result);
        EXPECT_EQ(cancel, c.cancel);
        // After a refusal the amounts matter only if a shortage caused it and left one negative.
        // For other refusals the table's amounts are not compared.
        if (c.result != 0 || c.redAfter < 0) {
            EXPECT_EQ(red, c.redAfter);
            EXPECT_EQ(blue, c.blueAfter);
        }
    }
}

// Runs a paid cancel through the whole pick. The stand becomes a strike of attack level 2, and the
// A move gets action level 2, just enough to be allowed.
TEST_F(MoveInput, ComboBookkeepingAndTheCancelEffect) {
    WazaRecord* moves = DbRoot.bodies[kSet].moves;
    moves[M_STAND].type = 1;
    moves[M_STAND].attackLevel = 2;
    moves[M_A].actionLevel = 2;
    Gauges(2, 0);
    // Set by hand, since no hit is played out here to start a combo.
    slot_->inCombo = 1;
    EXPECT_EQ(Frame(A), 0);
    EXPECT_EQ(slot_->cancels, 1);  // the cancel effect ran
    EXPECT_EQ(slot_->comboMoves, 1);
    EXPECT_EQ(slot_->comboScore, 10 + 10);
    EXPECT_EQ(slot_->cmdUses[slot_->prevCmdSlot], 1);
    // The one unit is the price of cancelling at attack level 2; the A slot itself has no cost.
    EXPECT_EQ(slot_->redCost, 1);
    EXPECT_EQ(slot_->steps, 0);
}

}  // namespace

namespace {

// The lever's velocity drives the free-movement motion channel: its angle
// and length after the update of a step, the vector sum and the
// destination; a launched object's switch-off drops it from the sum.
TEST_F(MoveInput, FreeMovementSteersItsMotionChannel) {
    WazaRecord* stand = &DbRoot.bodies[kSet].moves[M_STAND];
    ASSERT_EQ(FreeMove_Add(&stand->frees, &stand->freeCount, 0), 1);
    FreeMoveElement& e = stand->frees[0];
    // Limits far above the accelerations of 3 and 4, so no speed in the table is cut.
    e.startLimitX = e.endLimitX = 100;
    e.startLimitY = e.endLimitY = 100;
    e.accelX = 3;
    e.accelY = 4;
    BattleObject* o = actor_->battle;
    MotionChannel& ch = o->mot.ch[CH_FREE];
    struct Case {
        const char* what;
        uint16_t held;
        int32_t speed;   // 1/256 pixel per step
        int32_t angle;   // degrees, -1: between 45 and 60
        int32_t dx, dy;  // whole pixels of the destination
    };
    // The free speed counts whole pixels and the channel 1/256 pixel, so 3 becomes 768. For both
    // directions the length of (3, 4) is 5, thus 1280, and the angle about 53 degrees.
    const Case cases[] = {
        {"right", R, 768, 0, 3, 0},
        {"left", L, 768, 180, -3, 0},
        {"up", U, 1024, 270, 0, -4},
        {"down", D, 1024, 90, 0, 4},
        {"down-right: the length of (3, 4)", R | D, 1280, -1, 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Selecting again restarts from speed 0. Without it the speeds would add up from case to
        // case, and left after right would end at 0 instead of -3.
        FreeMove_Select(actor_, 0);
        ASSERT_EQ(ch.active, 1);
        // One frame to the step makes the update apply the whole speed change at once.
        o->framesToStep = 1;
        o->heldDir = c.held;
        FreeMove_Update(actor_);
        int32_t vx = 0, vy = 0;
        ASSERT_EQ(Cmd_FreeMoveVelocity(actor_, &vx, &vy), 1);
        EXPECT_EQ(ch.speed.current, c.speed);
        if (c.angle >= 0) {
            EXPECT_EQ(ch.angle.current, c.angle * 256);
        } else {
            EXPECT_GT(ch.angle.current, 45 * 256);
            EXPECT_LT(ch.angle.current, 60 * 256);
        }
        Motion_AfterStep(actor_);
        EXPECT_EQ(o->mot.totalSpeed, c.speed);
        // Positions are 16.16 fixed point, so dividing by 65536 gives pixels; the tolerance
        // absorbs rounding of angle and length.
        EXPECT_NEAR((o->mot.destX - actor_->position->x16) / 65536.0, c.dx, 0.02);
        EXPECT_NEAR((o->mot.destY - actor_->position->y16) / 65536.0, c.dy, 0.02);
    }
    // Let go: the speed falls to 0 and the angle stays.
    e.decelX = e.decelY = 100;
    o->heldDir = 0;
    // Still the angle of the last case, down-right. A zero velocity has no direction of its own,
    // so the channel must keep the old one.
    const int32_t angle = ch.angle.current;
    FreeMove_Update(actor_);
    EXPECT_EQ(ch.speed.current, 0);
    EXPECT_EQ(ch.angle.current, angle);
    // Switched off, the lever moves the object no more; without an element
    // there is no velocity.
    FreeMove_Select(actor_, 0);
    o->heldDir = R;
    // Right is still held during the following update, so a total of 0 shows that the switch-off,
    // not a released lever, stops the object.
    FreeMove_SetInactive(actor_);
    FreeMove_Update(actor_);
    Motion_AfterStep(actor_);
    EXPECT_EQ(o->mot.totalSpeed, 0);
    FreeMove_Clear(actor_);
    // With no element selected the function returns 0, and null output pointers are accepted.
    EXPECT_EQ(Cmd_FreeMoveVelocity(actor_, nullptr, nullptr), 0);
}

}  // namespace
