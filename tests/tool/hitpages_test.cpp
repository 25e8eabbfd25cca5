// The attack, reaction and contact pages: their rows as tables (the new
// element, the special values, the new row), and their editors' enable
// rules, stored values and ｷｬﾝｾﾙ (which leaves the element byte for byte as
// it was).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/se.h"
#include "platform/io/memory.h"
#include "tests/tool/elempages_fixture.h"

namespace {

using hosttest::U8;
using tool_test::ElementPages;
using tool_test::RowCells;
using tool_test::SameBytes;
using tool_test::U8s;

// The page numbers Show takes. Page 5 opens list dialog 233, 6 opens 238 and 8 opens 254; their
// editors are dialogs 237, 239 and 255.
constexpr int32_t ATTACK_TAB = 5, REACTION_TAB = 6, CONTACT_TAB = 8;

// Adds sound-effect and check-box helpers to the element page fixture. A table test writes
// elements straight into a move, calls Show and reads the list. A settings test first queues
// editor steps with Check, Click, Type, Row and Then; they run in that order once DlgSim_Dbl on a
// list row opens the editor, so the queue must end with OK or ｷｬﾝｾﾙ for the double-click to
// return.
class HitPages : public ElementPages {
protected:
    // Sound effects named by names (no slots: the rows read names only).
    static void AddSe(std::initializer_list<const char*> names) {
        // Each record goes in at the end, so the ids follow the argument order: "Slash" is 0 and
        // "Bang" is 1 in a table that starts empty. A failed ASSERT leaves only this helper, not
        // the test that called it.
        for (const char* name : names) {
            ASSERT_EQ(Se_Add(&SeDb.records, &SeDb.count, SeDb.count), 1);
            // Reads SeDb.records again after each add, because Se_Add gets the address of that
            // pointer and may replace the array. A name longer than the field is cut and still
            // terminated.
            std::snprintf(SeDb.records[SeDb.count - 1].name, sizeof SeRecord::name, "%s", name);
        }
    }
    // Replaces the element's list of sound ids. The old list is freed first, since overwriting ids
    // would lose the pointer to it.
    static void SetSe(AttackData* e, std::initializer_list<int32_t> ids) {
        SeChoice_Free(&e->se);
        e->se.ids = static_cast<int32_t*>(Mem_Alloc(ids.size() * sizeof(int32_t)));
        ASSERT_NE(e->se.ids, nullptr);
        // The count is set only after the allocation is known to have worked, so it does not
        // announce ids that have no memory.
        e->se.count = (int32_t)ids.size();
        int32_t i = 0;
        // The ids are stored unchecked, which lets a test name a sound outside the table, such as
        // 5 when only 0 and 1 exist.
        for (int32_t id : ids)
            e->se.ids[i++] = id;
    }
    // Any non-zero check state counts as checked.
    static bool Checked(int32_t dlg, int32_t id) {
        return HostDlg_GetCheck(DlgSim_Window(dlg), id) != 0;
    }
};

// ---------------------------------------------------------------------------
// Attack.

TEST_F(HitPages, AttackRowsAsATable) {
    WazaRecord& m = AddMove(1, 1);
    AddSe({"Slash", "Bang"});
    // Row 0 keeps the defaults, rows 1 to 4 get special values, and row 5 stays as added and is
    // not compared. The new row therefore stands at index 6.
    for (int32_t i = 0; i < 6; ++i)
        ASSERT_EQ(Attack_Add(&m.attacks, &m.attackCount, i), 1);
    // Taken after the last add, because Attack_Add can replace the array behind m.attacks.
    AttackData* a = m.attacks;
    a[1].attribute = 2;
    // One bit for each two-column part of the cell: 1 is 敵, 2 is 味, 4 is 自, and "--" marks a clear
    // bit. So 7 reads 敵味自 and the 6 below reads --味自.
    a[1].targets = 7;
    // Two values are not counts: -1 reads 無限Hit and -998 reads "-------".
    a[1].hitsOnActors = -1;
    a[1].hitsOnBullets = -998;
    a[1].power = -5;
    // Five digits overflow the four-wide field and are printed whole, giving "  -5(12345)".
    a[1].minPower = 12345;  // from a file
    a[1].hitInterval = 7;
    a[1].timedExplosion = 60;
    a[1].damageVoiceRate = 100;
    SetSe(&a[1], {1});
    a[2].hitsOnActors = a[2].hitsOnBullets = -998;  // hits nothing: grey
    a[2].targets = 6;
    // With more than one id the cell shows the first sound's name followed by " ...".
    SetSe(&a[2], {0, 1});
    a[3].attribute = 9;         // from a file: no name
    a[3].hitsOnActors = 0;      // a number, not "-------"
    SetSe(&a[3], {5});          // outside the table
    a[4].hitsOnBullets = -998;  // one count only: normal colours
    // The first id, 7, has no record, so its name is empty and only the " ..." for the second id
    // remains.
    SetSe(&a[4], {7, 0});
    // Must be set before Show: the page takes its first selection from the block, which the last
    // check expects to be row 4.
    m.blocks[0].attack = 4;
    Show(ATTACK_TAB);
    struct Case {
        RowCells cells;
        const char* colours;
    };
    // Text colour first, then background.
    const char* normal = "000040 F6F6FF";
    const char* grey = "808080 E0E0EC";
    // PageRow leaves out the row number, so index 0 here is the attribute, 1 the targets, 2 and 3
    // the hits on actors and on bullets, and 4 the power with its minimum in brackets.
    const std::vector<Case> want = {
        {U8s({u8"--", u8"敵----", u8"  1", u8"  1", u8" 100(  10)", u8"  10", u8"  0", u8"  0",
              u8"", u8"---", u8"  0%", u8""}),
         normal},
        {U8s({u8"氷", u8"敵味自", u8"無限Hit", u8"-------", u8"  -5(12345)", u8"  10", u8"  7",
              u8" 60", u8"", u8"Bang", u8"100%", u8""}),
         normal},
        {U8s({u8"--", u8"--味自", u8"-------", u8"-------", u8" 100(  10)", u8"  10", u8"  0",
              u8"  0", u8"", u8"Slash ...", u8"  0%", u8""}),
         grey},
        {U8s({u8"", u8"敵----", u8"  0", u8"  1", u8" 100(  10)", u8"  10", u8"  0", u8"  0", u8"",
              u8"", u8"  0%", u8""}),
         normal},
        {U8s({u8"--", u8"敵----", u8"  1", u8"-------", u8" 100(  10)", u8"  10", u8"  0", u8"  0",
              u8"", u8" ...", u8"  0%", u8""}),
         normal},
    };
    for (int32_t r = 0; r < (int32_t)want.size(); ++r) {
        SCOPED_TRACE(r);
        // The number is right-aligned in four columns; three fixed spaces are enough while the
        // rows have one digit.
        EXPECT_EQ(Cells(233, "list", r).at(0), "   " + std::to_string(r));
        EXPECT_EQ(PageRow(233, r), want[r].cells);
        EXPECT_EQ(Colours(233, "list", r), want[r].colours);
    }
    // "NEW" stands in the third column of the new row.
    const RowCells added = Cells(233, "list", 6);
    // Stops the test before the indexing below if the row has too few cells.
    ASSERT_GE(added.size(), size_t(3));
    EXPECT_EQ(added[1], "");
    EXPECT_EQ(added[2], "NEW");
    // The page opened on the block's attack.
    EXPECT_EQ(Sel(233, HostDlg_ControlId(DlgSim_Window(233), "list")), 4);
}

// Starts from a move without attacks, so the new row is row 0. After the double-click it has moved
// down to row 1, behind the element it made.
TEST_F(HitPages, AttackNewRowAppendsAnElementWithItsDefaults) {
    WazaRecord& m = AddMove(1, 1);
    Show(ATTACK_TAB);
    EXPECT_EQ(Cells(233, "list", 0).at(2), "NEW");
    EXPECT_EQ(DlgSim_Dbl(233, "list", 0), DLGSIM_OK);
    ASSERT_EQ(m.attackCount, 1);
    // 0x20 is the ﾀﾞﾒｰｼﾞ処理 bit, on by default: the settings test clears that box and sees the
    // flags fall to 0.
    EXPECT_EQ(m.attacks[0].flags, 0x20);
    EXPECT_EQ(PageRow(233, 0).at(1), U8(u8"敵----"));
    EXPECT_EQ(Cells(233, "list", 1).at(2), "NEW");
}

// Two editor sessions on one element. The first ends in OK and must store its values; the second
// changes them again, ends in ｷｬﾝｾﾙ and must leave the bytes the first one stored.
TEST_F(HitPages, AttackSettingsEnableRulesStoredValuesAndCancel) {
    AddMove(1, 1, "hit");
    AddMove(1, 1, "spark");
    // Fetched after both moves are added, because adding the second may move the array and leave
    // an earlier reference dangling.
    WazaRecord& m = Move(0);
    ASSERT_EQ(Attack_Add(&m.attacks, &m.attackCount, 0), 1);
    Show(ATTACK_TAB);
    AttackData* e = &m.attacks[0];
    // A shallow copy, used only to compare bytes.
    const AttackData before = *e;
    // Queued, not run here: dialog 237 does not exist until the double-click on the row further
    // down.
    Then([] {
        for (int32_t id : {3130, 3131, 3132, 3141, 3142, 3143, 3150})
            EXPECT_TRUE(Enabled(237, id)) << id;
        // The scale effect is off: its parts are disabled.
        for (int32_t id = 3151; id <= 3158; ++id)
            EXPECT_FALSE(Enabled(237, id)) << id;
        for (int32_t id : {3101, 3103, 3104, 3106, 3117, 3118, 3119, 3122, 3173})
            EXPECT_FALSE(Enabled(237, id)) << id;
        EXPECT_TRUE(Checked(237, 3105));
        // A new element has a hit count of 1, a plain number, so the 指定 button is the checked one.
        EXPECT_TRUE(Checked(237, 3142));
        EXPECT_EQ(Text(237, 3171), "");
    });
    // ﾀﾞﾒｰｼﾞ処理 off disables the damage fields and keeps their values.
    Check(237, 3105, 0);
    // Captures by reference work because the queue is run by DlgSim_Dbl while this function's
    // locals are still alive.
    Then([&] {
        EXPECT_EQ(e->flags, 0);
        EXPECT_EQ(e->power, 100);
        for (int32_t id : {3130, 3131, 3132})
            EXPECT_FALSE(Enabled(237, id)) << id;
    });
    // The hit counts: off -998, on 0, 無限ﾋｯﾄ -1, 指定 0.
    Check(237, 3140, 0);
    Then([&] {
        EXPECT_EQ(e->hitsOnActors, -998);
        for (int32_t id : {3141, 3142, 3143})
            EXPECT_FALSE(Enabled(237, id)) << id;
    });
    Check(237, 3140, 1);
    Then([&] {
        // The count comes back as 0, not as the 1 it held before the box was cleared.
        EXPECT_EQ(e->hitsOnActors, 0);
        EXPECT_TRUE(Enabled(237, 3143));
    });
    // 3144 to 3147 do for bullets what 3140 to 3143 do for actors: the box, 無限ﾋｯﾄ, 指定 and the
    // number field.
    Click(237, 3145);
    Then([&] {
        EXPECT_EQ(e->hitsOnBullets, -1);
        EXPECT_FALSE(Enabled(237, 3147));
    });
    Click(237, 3146);
    Then([&] { EXPECT_EQ(e->hitsOnBullets, 0); });
    // The scale effect: on 256, each part's off -999 disables its field.
    Check(237, 3150, 1);
    Then([&] {
        EXPECT_EQ(e->zoomStart, 256);
        EXPECT_TRUE(Checked(237, 3153));
        EXPECT_TRUE(Enabled(237, 3154));
    });
    Check(237, 3155, 0);
    Then([&] {
        // -999 turns off one part only. The whole effect being off is marked by -998 in zoomStart,
        // as seen when 3150 is cleared below.
        EXPECT_EQ(e->zoomStep, -999);
        // The part's own box stays enabled, otherwise the part could not be turned on again.
        EXPECT_TRUE(Enabled(237, 3155));
        EXPECT_FALSE(Enabled(237, 3156));
    });
    // Clearing and checking both parts makes the editor write their starting values, 16 and 32.
    Check(237, 3155, 1);
    Check(237, 3157, 0);
    Check(237, 3157, 1);
    Then([&] {
        EXPECT_EQ(e->zoomStep, 16);
        EXPECT_EQ(e->zoomReturn, 32);
    });
    Check(237, 3150, 0);
    Then([&] {
        EXPECT_EQ(e->zoomStart, -998);
        for (int32_t id = 3151; id <= 3158; ++id)
            EXPECT_FALSE(Enabled(237, id)) << id;
    });
    // Turned on again so that the stored zoomStart is 256, which is checked after the editor has
    // closed.
    Check(237, 3150, 1);
    Then([&] { EXPECT_EQ(e->zoomStart, 256); });
    // Fields clamp to their own ranges; "<<" takes pixels to 1/256.
    Type(237, 3137, "200");
    // The rate stops at 100, while the blur typed above stops at 127, the top of a signed byte.
    Type(237, 3139, "150");
    Type(237, 3162, "3");
    // Multiplies the typed 3 by 256 and stores 768; field 3163 shows the whole pixels, 768 / 256 =
    // 3.
    Click(237, 3164);
    Then([&] {
        EXPECT_EQ(e->blur, 127);
        EXPECT_EQ(e->damageVoiceRate, 100);
        EXPECT_EQ(e->frameSpeedStepFinal, 768);
        EXPECT_EQ(Text(237, 3163), "3");
    });
    // The hit effect: the picker starts on the set being edited.
    Click(237, 3170);
    // Row 1 is move 1 itself, because this move list has no leading 指定なし row. No set is picked, so
    // set 0, the one being edited, is stored with it.
    Row(258, 2556, 1);
    Click(258, DLG_IDOK);
    Then([&] {
        EXPECT_EQ(e->hitEffectSet, 0);
        EXPECT_EQ(e->hitEffectMove, 1);
        EXPECT_EQ(Text(237, 3172), "spark");
    });
    Click(237, DLG_IDOK);
    // Opens the editor and plays every step queued so far, down to the OK.
    EXPECT_EQ(DlgSim_Dbl(233, "list", 0), DLGSIM_OK);
    EXPECT_EQ(PageRow(233, 0).at(3), "  0");
    EXPECT_EQ(e->zoomStart, 256);

    // ｷｬﾝｾﾙ puts back every change.
    const AttackData kept = *e;
    Check(237, 3100, 1);
    Click(237, 3111);
    Check(237, 3115, 1);
    Click(237, 3121);
    // Has to come before the power is typed: the first session left ﾀﾞﾒｰｼﾞ処理 off, which disables
    // field 3130.
    Check(237, 3105, 1);
    Type(237, 3130, "-9");
    Check(237, 3144, 0);
    Click(237, DLG_IDCANCEL);
    EXPECT_EQ(DlgSim_Dbl(233, "list", 0), DLGSIM_OK);
    EXPECT_TRUE(SameBytes(*e, kept));
    // Shows that the first session did change the element, so the equality above is not just two
    // untouched copies.
    EXPECT_FALSE(SameBytes(kept, before));
}

// ---------------------------------------------------------------------------
// Reactions.

TEST_F(HitPages, ReactionRowsAsATable) {
    WazaRecord& m = AddMove(1, 1);
    for (int32_t i = 0; i < 2; ++i)
        ASSERT_EQ(Reaction_Add(&m.reactions, &m.reactionCount, i), 1);
    m.reactions[1].vibration = -56;
    m.reactions[1].recoil = 300;
    // -300 / 256 is about -1.17. The shift rounds down to -2, where a division would give -1.
    m.reactions[1].speed = -300;  // /256 shifts arithmetically
    m.reactions[1].gravity = 1024;
    Show(REACTION_TAB);
    const std::vector<RowCells> want = {
        U8s({u8"0", u8"0", u8"親 → ﾁｯﾌﾟ方向(now)", u8"○", u8"-0", u8"0", u8"2048(8)", u8"0(0)"}),
        U8s({u8"-56", u8"300", u8"親 → ﾁｯﾌﾟ方向(now)", u8"○", u8"-0", u8"0", u8"-300(-2)",
             u8"1024(4)"}),
    };
    for (int32_t r = 0; r < 2; ++r)
        EXPECT_EQ(PageRow(238, r), want[r]) << r;
    // This page puts "NEW" in the second column, not in the third as the attack page does.
    EXPECT_EQ(Cells(238, "list", 2).at(1), "NEW");
}

// As for attacks, one session is stored with OK and a second is undone with ｷｬﾝｾﾙ; here the editor
// also opens another dialog for the angle.
TEST_F(HitPages, ReactionSettingsClampFixAngleAndCancel) {
    WazaRecord& m = AddMove(1, 1);
    ASSERT_EQ(Reaction_Add(&m.reactions, &m.reactionCount, 0), 1);
    Show(REACTION_TAB);
    HitReaction* e = &m.reactions[0];
    const HitReaction before = *e;
    Then([] {
        for (int32_t id : {3205, 3206, 3207})
            EXPECT_FALSE(Enabled(239, id)) << id;
        EXPECT_EQ(Text(239, 3221), "8");  // 2048 >> 8
        EXPECT_EQ(Cells(239, "3250", 0).at(1), U8(u8"○"));
    });
    // 200 does not fit the byte: it stores 127.
    Type(239, 3210, "200");
    // Clamps to -32768, the lowest 16-bit value.
    Type(239, 3211, "-99999");
    Check(239, 3204, 1);
    Type(239, 3241, "2");
    // The "<<" button turns the typed 2 into 2 * 256 = 512, and field 3242 then shows 2 pixels.
    Click(239, 3243);
    Then([&] {
        EXPECT_EQ(e->vibration, 127);
        EXPECT_EQ(e->recoil, -32768);
        EXPECT_EQ(e->flags, 0x10u);
        EXPECT_EQ(e->gravityStepChange, 512);
        EXPECT_EQ(Text(239, 3242), "2");
    });
    // The angle row opens the lock settings on the reaction's direction.
    Row(239, 3250, 0);
    // Dialog 247 runs on top of the editor, so its steps stand in the same queue between the
    // editor's own, and its OK has to come before the editor's.
    Click(247, 1300);
    Click(247, DLG_IDOK);
    Click(239, DLG_IDOK);
    EXPECT_EQ(DlgSim_Dbl(238, "list", 0), DLGSIM_OK);
    EXPECT_EQ(PageRow(238, 0).at(0), "127");
    EXPECT_EQ(e->angle.source, 0);
    const HitReaction kept = *e;
    // Proves that the OK stored something, which gives the ｷｬﾝｾﾙ check below a changed state to
    // keep.
    EXPECT_FALSE(SameBytes(kept, before));

    // The second session changes the speed, a box and the vibration, the last with text that is no
    // number, and then drops it all.
    Type(239, 3220, "5");
    Click(239, 3222);
    Check(239, 3200, 1);
    Type(239, 3210, "x");
    Click(239, DLG_IDCANCEL);
    EXPECT_EQ(DlgSim_Dbl(238, "list", 0), DLGSIM_OK);
    EXPECT_TRUE(SameBytes(*e, kept));
}

// ---------------------------------------------------------------------------
// Contacts.

TEST_F(HitPages, ContactRowsShowEachTypesMode) {
    WazaRecord& m = AddMove(1, 1);
    for (int32_t i = 0; i < 2; ++i)
        ASSERT_EQ(Collision_Add(&m.contacts, &m.contactCount, i), 1);
    // 0 reads "--", 1 "○", 2 "停" and 3 "滑". The 9 at index 6 is no known mode and must give an
    // empty cell.
    const uint8_t modes[COLLISION_TYPE_COUNT] = {0, 1, 2, 3, 1, 0, 9, 0, 0, 0, 0, 0, 0, 0, 3};
    for (int32_t t = 0; t < COLLISION_TYPE_COUNT; ++t)
        m.contacts[1].types[t].handling = modes[t];
    Show(CONTACT_TAB);
    // A new contact has every type off.
    EXPECT_EQ(PageRow(254, 0), RowCells(COLLISION_TYPE_COUNT, "--"));
    const RowCells want = U8s({u8"--", u8"○", u8"停", u8"滑", u8"○", u8"--", u8"", u8"--", u8"--",
                               u8"--", u8"--", u8"--", u8"--", u8"--", u8"滑"});
    EXPECT_EQ(PageRow(254, 1), want);
    EXPECT_EQ(Cells(254, "list", 1).at(0), " 1");
    EXPECT_EQ(Cells(254, "list", 2).at(1), "NEW");
}

// Walks one type through off, plain contact, stop and slide, checking after each step which of its
// controls are enabled.
TEST_F(HitPages, ContactSettingsStopAndSlideGoThroughOnAndCancel) {
    WazaRecord& m = AddMove(1, 1);
    ASSERT_EQ(Collision_Add(&m.contacts, &m.contactCount, 0), 1);
    Show(CONTACT_TAB);
    CollisionTypes* e = &m.contacts[0];
    // Each type owns six control ids in a row, so type 14 starts at 3300 + 84 = 3384. Offset 0 is
    // the contact box, 2 is 止, 3 is 滑 and 4 is the pushOut box.
    const int32_t ground = 3300 + 6 * 14;  // 地面
    // Copies the pointer and the base id into the step, which runs later.
    Then([=] {
        for (int32_t at : {1, 2, 3, 4})
            EXPECT_FALSE(Enabled(255, ground + at)) << at;
        EXPECT_TRUE(Enabled(255, ground + 5));
    });
    Check(255, ground, 1);
    Then([=] {
        EXPECT_EQ(e->types[14].handling, 1);
        for (int32_t at : {1, 2, 3, 5})
            EXPECT_TRUE(Enabled(255, ground + at)) << at;
        // Offset 4 is usable only with stop or slide. Offset 5 is its opposite: enabled for a
        // plain contact, disabled once stop is chosen.
        EXPECT_FALSE(Enabled(255, ground + 4));
    });
    Check(255, ground + 2, 1);
    Then([=] {
        EXPECT_EQ(e->types[14].handling, 2);
        EXPECT_TRUE(Enabled(255, ground + 4));
        EXPECT_FALSE(Enabled(255, ground + 5));
    });
    // 滑 from 止 goes back to a plain contact, both boxes clear.
    Check(255, ground + 3, 1);
    Then([=] {
        EXPECT_EQ(e->types[14].handling, 1);
        EXPECT_FALSE(Checked(255, ground + 2));
        EXPECT_FALSE(Checked(255, ground + 3));
    });
    // From a plain contact the same box now gives slide, 3. Getting from stop to slide thus takes
    // two checks.
    Check(255, ground + 3, 1);
    Check(255, ground + 4, 1);
    Then([=] {
        EXPECT_EQ(e->types[14].handling, 3);
        EXPECT_EQ(e->types[14].pushOut, 1);
    });
    Click(255, DLG_IDOK);
    EXPECT_EQ(DlgSim_Dbl(254, "list", 0), DLGSIM_OK);
    EXPECT_EQ(PageRow(254, 0).at(14), U8(u8"滑"));

    const CollisionTypes kept = *e;
    // Touches type 0, which was off, as well as the ground type, so ｷｬﾝｾﾙ has to restore more than
    // one entry of the array.
    Check(255, 3300, 1);
    Check(255, 3305, 1);
    Check(255, ground, 0);
    Click(255, DLG_IDCANCEL);
    EXPECT_EQ(DlgSim_Dbl(254, "list", 0), DLGSIM_OK);
    EXPECT_TRUE(SameBytes(*e, kept));
}

}  // namespace
