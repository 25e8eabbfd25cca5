// Battle sound effects: load counts, looped plays and stops, the volume, ids
// outside the records, the random choice, the stored forms, new records and
// the generated header's section.
#include "engine/se.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/io/memory.h"
#include "tests/engine/battlesound_fixture.h"

using namespace battlesound;

namespace {

// Puts one record, the effect "tone", at id 0 but does not load it, so each test calls Se_Load
// when it needs the sound. The wave is a constant level, so a single rendered sample shows whether
// the effect is heard and how loud.
class SoundEffects : public BattleSoundTest {
protected:
    void SetUp() override {
        BattleSoundTest::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so this one has to
        // stop by itself.
        if (HasFatalFailure())
            return;
        AddFile("tone.wav", Level(4410, 10000));  // 0.1 s
        AddEffects({"tone"});
    }
    // Null while the effect is not loaded. The id is not checked, so it must lie inside the slots.
    SoundBuffer* Sound(int32_t id = 0) { return SeDb.slots[id].sound; }
    // 0 stopped, 1 playing once, 2 looping.
    int Status(int32_t id = 0) {
        // A loaded effect whose file was not found has a SoundBuffer but no mixer buffer, and
        // counts as stopped here.
        if (!Sound(id) || !Sound(id)->GetBuffer())
            return 0;
        const uint32_t s = Sound(id)->GetBuffer()->GetStatus();
        // A looping buffer reports the playing flag as well, so looping must be tested first.
        return (s & DSBSTATUS_LOOPING) ? 2 : (s & DSBSTATUS_PLAYING) ? 1 : 0;
    }
};

}  // namespace

// Each row: operations on a loaded effect, with the result, the looped
// plays counted and the buffer's state after each.
TEST_F(SoundEffects, LoopedPlaysAreCountedAndDroppedOneByOne) {
    // A result of -1 marks the operations that return nothing: r keeps its starting value for
    // them.
    struct Step {
        const char* op;
        int result, looped, status;
    };
    // In the first row two loops raise the count to 2. The first "stop1" lowers it to 1 and the
    // buffer goes on looping; the second reaches 0 and stops it. Modes 0 and 1 return 1 even when
    // the loop carries on, so the status column is what tells whether it stopped.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"two loops need two drops",
         {{"loop", 0, 1, 2}, {"loop", 0, 2, 2}, {"stop1", 1, 1, 2}, {"stop1", 1, 0, 0}}},
        {"a plain play while looped plays are counted restarts it looped",
         {{"loop", 0, 1, 2}, {"stop", 1, 1, 2}, {"play", 0, 1, 2}}},
        {"mode 0 does not stop counted loops", {{"loop", 0, 1, 2}, {"stop0", 1, 1, 2}}},
        {"mode 0 stops a play once", {{"play", 0, 0, 1}, {"stop0", 1, 0, 0}}},
        {"mode 2 stops at once", {{"loop", 0, 1, 2}, {"loop", 0, 2, 2}, {"stop2", 1, 0, 0}}},
        {"stop all", {{"loop", 0, 1, 2}, {"loop", 0, 2, 2}, {"stopall", -1, 0, 0}}},
        {"dropping without loops stops", {{"play", 0, 0, 1}, {"stop1", 1, 0, 0}}},
        {"a released effect is not loaded",
         {{"release", -1, 0, 0}, {"play", 0, 0, 0}, {"stop2", 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row loads and releases for itself, so no loop count or load count carries over to
        // the next.
        Se_Load(0);
        ASSERT_TRUE(Sound());
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.op);
            const std::string op = s.op;
            int r = -1;
            if (op == "play")
                r = Se_Play(0, 0);
            else if (op == "loop")
                r = Se_Play(0, 1);
            else if (op == "stop0" || op == "stop")
                r = Se_Stop(0, 0);
            else if (op == "stop1")
                r = Se_Stop(0, 1);
            else if (op == "stop2")
                r = Se_Stop(0, 2);
            else if (op == "stopall")
                Se_StopAll();
            else if (op == "release")
                Se_Release(0);
            EXPECT_EQ(r, s.result);
            // The slot itself outlives a release, so its counters can still be read after the
            // "release" step.
            EXPECT_EQ(SeDb.slots[0].loopCount, s.looped);
            EXPECT_EQ(Status(), s.status);
        }
        // Also right for the row that has already released: a release at load count 0 changes
        // nothing.
        Se_StopAll();
        Se_Release(0);
        ASSERT_EQ(SeDb.slots[0].loadCount, 0);
    }
}

TEST_F(SoundEffects, LoadCountsHoldTheSoundUntilTheLastRelease) {
    Se_Load(0);
    Se_Load(0);
    // Kept to show that the second load shares the first one's sound and that one release of two
    // leaves the same object in place.
    SoundBuffer* held = Sound();
    ASSERT_TRUE(held && held->GetBuffer());
    Se_Release(0);
    EXPECT_EQ(Sound(), held);
    Se_Release(0);
    EXPECT_EQ(Sound(), nullptr);
    Se_Release(0);  // not loaded: nothing
    // The count stays at 0 instead of going to -1, so the single load below is enough to bring the
    // sound back.
    EXPECT_EQ(SeDb.slots[0].loadCount, 0);
    Se_Load(0);  // loaded afresh
    EXPECT_TRUE(Sound() && Sound()->GetBuffer());
}

TEST_F(SoundEffects, TheFileNameLosesItsFolderAndGainsWav) {
    struct Case {
        const char* file;
        bool audible;
    } cases[] = {
        {"tone", true},
        {"se\\battle\\tone", true},
        {"missing", false},
        // All 64 bytes used, no terminator: looked up as it is, not found.
        {"tttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttttt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The name is read at load time. The slot is empty at this point in each pass, so the next
        // Se_Load opens the new file; on a loaded effect it would only raise the count.
        SetField(SeDb.records[0].file, sizeof SeDb.records[0].file, c.file);
        Se_Load(0);
        // A file that is not there leaves a silent buffer that still plays.
        ASSERT_TRUE(Sound());
        EXPECT_EQ(Sound()->GetBuffer() != nullptr, c.audible);
        EXPECT_EQ(Se_Play(0, 0), 0);
        EXPECT_EQ(Render(10)[0] != 0, c.audible);
        Se_Release(0);
    }
    // The debug trace names the file with its extension added, though the record holds only
    // "missing".
    EXPECT_TRUE(TraceHas("debug", "missing.wav"));
}

TEST_F(SoundEffects, VolumeGivesTheLevelAndTheAttenuation) {
    // The percentage is limited to 0..100 and scaled to 0..256, rounding down: 1 % is 2.56 and
    // becomes 2. The mixer value is in hundredths of a decibel, 2000 * log10(level / 256): 128
    // gives -602 and 2 gives -4214. Level 0 has no logarithm and takes -10000, DirectSound's
    // minimum.
    struct Case {
        int32_t percent;
        int result;     // of Se_Play
        int32_t level;  // the buffer's volume after it
        int32_t mixer;  // the mixer buffer's attenuation
    } cases[] = {
        {100, 0, 256, 0}, {50, 0, 128, -602}, {25, 0, 64, -1204},  {1, 0, 2, -4214},
        {250, 0, 256, 0}, {0, 1, 0, -10000},  {-20, 1, 0, -10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        // Back to full volume before the load, so the level checked below can only come from the
        // change made while the effect is loaded.
        Se_SetVolume(100);
        Se_Load(0);
        EXPECT_EQ(Se_SetVolume(c.percent), 1);
        EXPECT_EQ(Sound()->GetVolume(), c.level);  // set at once on the loaded effect
        // At volume 0 the play is refused with 1 and the buffer does not start, which the status
        // check below confirms.
        EXPECT_EQ(Se_Play(0, 0), c.result);
        EXPECT_EQ(Sound()->GetVolume(), c.level);
        EXPECT_EQ(Sound()->GetBuffer()->GetVolume(), c.mixer);
        EXPECT_EQ(Status(), c.result == 1 ? 0 : 1);
        Se_Stop(0, 2);
        Se_Release(0);
    }
}

TEST_F(SoundEffects, VolumeFiftyHalvesTheCapturedAmplitude) {
    Se_Load(0);
    Se_Play(0, 0);
    const std::vector<int16_t> full = Render(1000);
    Se_SetVolume(50);
    // Playing again restarts the effect at the new volume. The wave is level, so the two captures
    // can be compared sample by sample wherever each begins.
    Se_Play(0, 0);
    const std::vector<int16_t> half = Render(1000);
    for (size_t i = 0; i < full.size(); ++i) {
        ASSERT_EQ(full[i], 10000) << i;
        // -602 hundredths of a decibel is not exactly one half, so a difference of 1 is allowed.
        ASSERT_LE(std::abs(half[i] - full[i] / 2), 1) << i;
    }
}

TEST_F(SoundEffects, IdsOutsideTheRecordsAreNotLoaded) {
    // Only id 0 exists, so 1 is the first id past the end. The huge id would reach far outside the
    // slots if it were used as an index unchecked.
    for (int32_t id : {-1, 1, 7, 1 << 30}) {
        SCOPED_TRACE(id);
        Se_Load(id);
        Se_Release(id);
        EXPECT_EQ(Se_Play(id, 0), 0);
        EXPECT_EQ(Se_Play(id, 1), 0);
        EXPECT_EQ(Se_Stop(id, 0), 0);
        EXPECT_EQ(Se_Stop(id, 2), 0);
    }
    EXPECT_EQ(SeDb.slots[0].loadCount, 0);
    EXPECT_TRUE(TraceHas("debug", "Se_Load: no sound effect 7"));
    // The order of the checks: a negative id is 0 even at volume 0.
    Se_SetVolume(0);
    EXPECT_EQ(Se_Play(-1, 0), 0);
    // Id 3 has no record either, but the volume is checked before the upper bound, so the answer
    // is 1 and not the 0 given above at full volume.
    EXPECT_EQ(Se_Play(3, 0), 1);
}

TEST_F(SoundEffects, RemovingTheSlotOfALoopingEffectStopsIt) {
    Se_Load(0);
    Se_Play(0, 1);
    // Lets the mixer start on the loop, so the silence below comes from the removal.
    Render(10);
    // The slot goes first because both calls need the old count, and Se_Remove lowers it.
    ASSERT_EQ(SeSlot_Remove(&SeDb.slots, SeDb.count, 0), 1);
    ASSERT_EQ(Se_Remove(&SeDb.records, &SeDb.count, 0), 1);
    // Much longer than the 4410-sample wave, so a loop still running would show up.
    for (int16_t s : Render(20000))
        ASSERT_EQ(s, 0);
    EXPECT_EQ(SeSlot_Remove(&SeDb.slots, SeDb.count, 0), 0);  // none left
}

// ---------------------------------------------------------------------------
// SeChoice.

namespace {

// The numbers Sys_Rand gives from seed.
std::vector<int> Draws(uint32_t seed, int n) {
    Sys_Srand(seed);
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(Sys_Rand());
    return v;
}

// Owns a SeChoice for one scope and frees its ids at the end, also when an ASSERT leaves the test
// early.
struct Choice {
    SeChoice c{};
    Choice(uint8_t mode, uint8_t probability, std::vector<int32_t> ids) {
        SeChoice_Init(&c);
        c.mode = mode;
        c.probability = probability;
        c.count = int32_t(ids.size());
        // Four bytes for each id and four more, so that an empty list does not ask for a block of
        // size 0.
        c.ids = static_cast<int32_t*>(Mem_Alloc(ids.size() * 4 + 4));
        for (size_t i = 0; i < ids.size(); ++i)
            c.ids[i] = ids[i];
    }
    ~Choice() { SeChoice_Free(&c); }
};

}  // namespace

TEST_F(SoundEffects, ChoiceDrawsAsOftenAsItPicks) {
    // Each id has its own level, 10000, 2000 and 3000 for ids 0, 1 and 2, so one sample tells
    // which was picked.
    AddFile("b.wav", Level(4410, 2000));
    AddFile("c.wav", Level(4410, 3000));
    AddEffects({"b", "c"});
    for (int32_t id = 0; id < 3; ++id)
        Se_Load(id);
    struct Case {
        const char* name;
        uint8_t mode, probability;
        std::vector<int32_t> ids;
        int draws;  // numbers taken from the generator
    } cases[] = {
        {"one id once: the probability only", SE_CHOICE_ONCE, 50, {1}, 1},
        {"three ids once: the pick and the probability", SE_CHOICE_ONCE, 50, {0, 1, 2}, 2},
        {"one id looped: none", SE_CHOICE_LOOP, 100, {2}, 0},
        {"two ids looped: the pick", SE_CHOICE_LOOP, 100, {1, 2}, 1},
        {"no ids: none", SE_CHOICE_ONCE, 100, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Three numbers are enough: at most two are used by a play, and one more shows where the
        // generator stands.
        const std::vector<int> ref = Draws(77, 3);
        Choice choice(c.mode, c.probability, c.ids);
        Sys_Srand(77);
        SeChoice_Play(&choice.c);
        // Equal only if the play took exactly c.draws numbers: after two draws the next one must
        // be ref[2].
        EXPECT_EQ(Sys_Rand(), ref[size_t(c.draws)]);
        // An empty list has nothing to pick, and the remainder below would divide by zero.
        if (!c.ids.empty()) {
            // The pick is the first draw modulo the number of ids. A single id is taken without a
            // draw.
            const int32_t picked = c.ids.size() == 1 ? c.ids[0] : c.ids[ref[0] % c.ids.size()];
            // Only SE_CHOICE_ONCE looks at the probability. At 50 it plays for remainders 0 to 49.
            // That draw comes after the pick, so it is ref[1] for several ids and ref[0] for one.
            const bool plays =
                c.mode != SE_CHOICE_ONCE || c.probability > ref[c.ids.size() == 1 ? 0 : 1] % 100;
            const std::vector<int16_t> out = Render(1);
            EXPECT_EQ(out[0], plays ? (picked == 0 ? 10000 : picked == 1 ? 2000 : 3000) : 0);
        }
        // A looped effect would otherwise still sound in the next row's sample.
        Se_StopAll();
    }
}

TEST_F(SoundEffects, ChoiceProbabilityZeroNeverPlaysAndHundredAlways) {
    Se_Load(0);
    // The draw is reduced to 0..99 and must be below the probability, so 0 can never pass and 100
    // always does, whatever the seed.
    for (uint8_t probability : {0, 100}) {
        Choice choice(SE_CHOICE_ONCE, probability, {0});
        int played = 0;
        for (int i = 0; i < 500; ++i) {
            SeChoice_Play(&choice.c);
            played += Status() == 1;
            // Stops the effect so that the next Status() shows only what the next play did.
            Se_Stop(0, 2);
        }
        EXPECT_EQ(played, probability ? 500 : 0);
    }
}

TEST_F(SoundEffects, ChoiceModesLoopAndDrop) {
    Se_Load(0);
    Choice loop(SE_CHOICE_LOOP, 0, {0});  // the probability plays no part
    Choice drop(SE_CHOICE_DROP, 0, {0});
    // Probability 100, so that only the mode can keep it from playing.
    Choice other(7, 100, {0});
    SeChoice_Play(&loop.c);
    SeChoice_Play(&loop.c);
    EXPECT_EQ(SeDb.slots[0].loopCount, 2);
    SeChoice_Play(&other.c);  // an unknown mode does nothing
    // Each drop takes away one counted loop: 2 becomes 1 and the effect loops on, then 1 becomes 0
    // and it stops.
    SeChoice_Play(&drop.c);
    EXPECT_EQ(Status(), 2);
    SeChoice_Play(&drop.c);
    EXPECT_EQ(Status(), 0);
}

TEST_F(SoundEffects, ChoiceListsLoadAndReleaseEveryId) {
    AddEffects({"tone", "tone"});
    // Id 2 is listed twice and is loaded twice. Id 9 has no record, so loading and releasing pass
    // over it.
    Choice choice(SE_CHOICE_ONCE, 100, {0, 2, 2, 9});
    SeList_Load(&choice.c);
    EXPECT_EQ(SeDb.slots[0].loadCount, 1);
    EXPECT_EQ(SeDb.slots[1].loadCount, 0);
    EXPECT_EQ(SeDb.slots[2].loadCount, 2);
    SeList_Release(&choice.c);
    // The release walks the same list, so the repeated id is released twice and its count returns
    // to 0.
    EXPECT_EQ(SeDb.slots[2].loadCount, 0);
    EXPECT_EQ(SeDb.slots[2].sound, nullptr);
}

TEST(SeChoiceCopy, CopiesOwnTheirIndices) {
    Choice src(SE_CHOICE_LOOP, 40, {5, 6, 7});
    // A reserved byte must come through both copies unchanged, like the fields that are used.
    src.c.reserved[0] = 0x12;
    SeChoice dst{};
    SeChoice_Init(&dst);
    ASSERT_EQ(SeChoice_Clone(&dst, &src.c), 1);
    Choice other(SE_CHOICE_ONCE, 1, {9});
    ASSERT_EQ(SeChoice_Copy(&other.c, &dst), 1);  // frees other's own
    // Both sources are freed before the checks, so a copy that shared their ids would now point at
    // freed memory. The destructor of src frees it a second time, which relies on SeChoice_Free
    // leaving the choice empty.
    SeChoice_Free(&src.c);
    SeChoice_Free(&dst);
    ASSERT_EQ(other.c.count, 3);
    EXPECT_EQ(other.c.ids[2], 7);
    EXPECT_EQ(other.c.mode, SE_CHOICE_LOOP);
    EXPECT_EQ(other.c.probability, 40);
    EXPECT_EQ(other.c.reserved[0], 0x12);
    SeChoice empty{};
    SeChoice_Init(&empty);
    // Copying an empty choice drops the ids held before and leaves a null pointer, not an empty
    // block.
    ASSERT_EQ(SeChoice_Copy(&other.c, &empty), 1);
    EXPECT_EQ(other.c.count, 0);
    EXPECT_EQ(other.c.ids, nullptr);
    EXPECT_EQ(SeChoice_Copy(nullptr, &empty), 0);
    EXPECT_EQ(SeChoice_Copy(&empty, nullptr), 0);
}

// ---------------------------------------------------------------------------
// Stored forms.

TEST(SeStoredForms, RecordRoundTripsEveryByte) {
    Bytes in(144 * 2);
    // The pattern repeats only after 256 bytes, so the two 144-byte records differ and a mix-up
    // between them would show.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = uint8_t(i * 7 + 3);
    in[5] = 0;           // a terminator early in the name: the rest is kept
    in[64 + 10] = 0;     // and in the file name
    in[128 + 15] = 'X';  // a header without terminator
    auto r = Reader(in);
    SeRecord a, b;
    int32_t n = 0;
    ASSERT_EQ(Se_Read(r.get(), &n, &a), 1);
    EXPECT_EQ(n, 16);  // the last transfer: the header name
    ASSERT_EQ(Se_Read(r.get(), &n, &b), 1);
    EXPECT_EQ(Se_Read(r.get(), &n, &b), 0);  // nothing left
    Writer w;
    ASSERT_EQ(Se_Write(&w.stream, &n, &a), 1);
    SeRecord c;
    // The failed read above was also given b. With no bytes left it must not touch the record,
    // since b is still expected to hold the second one here.
    Se_Copy(&c, &b);
    ASSERT_EQ(Se_Write(&w.stream, &n, &c), 1);
    EXPECT_EQ(w.Written(), in);
}

TEST(SeStoredForms, ShortRecordIsRefused) {
    // One byte less than a record. The name and the file take 128 bytes, which leaves 15 of the
    // header's 16, and n reports that partial transfer.
    Bytes in(143, 'a');
    auto r = Reader(in);
    SeRecord a;
    int32_t n = 0;
    EXPECT_EQ(Se_Read(r.get(), &n, &a), 0);
    EXPECT_EQ(n, 15);
}

TEST(SeStoredForms, ChoiceRoundTripsReservedBytes) {
    // mode 1, 50 %, reserved 0x12 0x34, two ids (7 and -1); then an empty one.
    Bytes in = {1,    50,   0x12, 0x34, 2, 0,   0,    0, 7, 0, 0, 0,
                0xFF, 0xFF, 0xFF, 0xFF, 0, 100, 0xAB, 0, 0, 0, 0, 0};
    auto r = Reader(in);
    SeChoice a{}, b{};
    int32_t n = 0;
    ASSERT_EQ(SeChoice_Read(r.get(), &n, &a), 1);
    // The last transfer is a single id, so the ids are read one at a time. With no ids, as in the
    // second choice, it is the 8-byte head.
    EXPECT_EQ(n, 4);
    ASSERT_EQ(SeChoice_Read(r.get(), &n, &b), 1);
    EXPECT_EQ(n, 8);
    EXPECT_EQ(a.mode, 1);
    EXPECT_EQ(a.probability, 50);
    ASSERT_EQ(a.count, 2);
    EXPECT_EQ(a.ids[0], 7);
    EXPECT_EQ(a.ids[1], -1);
    EXPECT_EQ(b.count, 0);
    EXPECT_EQ(b.ids, nullptr);
    Writer w;
    // Writes the same bytes as SeChoice_Write but also gives up the ids, so a needs no freeing
    // afterwards.
    ASSERT_EQ(SeChoice_WriteFree(&w.stream, &n, &a), 1);
    EXPECT_EQ(a.ids, nullptr);
    ASSERT_EQ(SeChoice_Write(&w.stream, &n, &b), 1);
    EXPECT_EQ(w.Written(), in);
}

TEST(SeStoredForms, DamagedChoicesAreRefused) {
    // The count cannot be trusted on its own: -1 is negative, 3 promises one id more than the
    // bytes hold, and 0x7FFFFFFF times four does not fit in 32 bits.
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"head cut short", {0, 100, 0, 0, 1, 0}},
        {"negative count", {0, 100, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"more ids than bytes", {0, 100, 0, 0, 3, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"a huge count", {0, 100, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 0, 0, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Reader(c.bytes);
        SeChoice a{};
        int32_t n = 0;
        EXPECT_EQ(SeChoice_Read(r.get(), &n, &a), 0);
        // A refused choice is left empty, even when some of its ids could be read, so the play
        // below finds nothing to pick.
        EXPECT_EQ(a.count, 0);
        EXPECT_EQ(a.ids, nullptr);
        SeChoice_Play(&a);  // harmless
    }
}

// ---------------------------------------------------------------------------
// Records.

TEST_F(SoundEffects, NewRecordTakesTheFirstFreeHeaderName) {
    SetField(SeDb.records[0].header, 16, "0000");
    AddEffects({"x", "y"});
    SetField(SeDb.records[1].header, 16, "0002");
    SetField(SeDb.records[2].header, 16, "0001", 0xEE);  // compared up to its terminator
    SeRecord r{};
    // 0000, 0001 and 0002 are taken, in whatever order the records stand, so the lowest free
    // number is 3.
    EXPECT_STREQ(Se_Init(&r), "0003");
    // The whole string is compared: "00010" begins with "0001" but does not occupy it.
    SetField(SeDb.records[2].header, 16, "00010");
    EXPECT_STREQ(Se_Init(&r), "0001");
    EXPECT_STREQ(r.name, "未定");
    EXPECT_STREQ(r.file, "");
}

TEST_F(SoundEffects, AddZeroesTheNewRecordBeforeItsDefaults) {
    // The filler behind the terminator shows below which bytes are moved and which are cleared.
    SetField(SeDb.records[0].name, 64, "abc", 0xAA);
    SetField(SeDb.records[0].header, 16, "0000", 0xAA);
    ASSERT_EQ(Se_Add(&SeDb.records, &SeDb.count, 0), 1);  // the old record moves up
    // Taken after Se_Add, which may replace the array, and not used once the record is removed
    // again.
    const SeRecord& added = SeDb.records[0];
    EXPECT_STREQ(added.name, "未定");
    // The moved record still holds "0000", so the new one takes the next number.
    EXPECT_STREQ(added.header, "0001");
    for (size_t i = std::strlen(added.name) + 1; i < sizeof added.name; ++i)
        ASSERT_EQ(added.name[i], 0) << i;
    EXPECT_STREQ(SeDb.records[1].name, "abc");
    // The record moves as a whole, with the bytes behind its terminator.
    EXPECT_EQ(uint8_t(SeDb.records[1].name[10]), 0xAA);
    EXPECT_EQ(Se_Add(&SeDb.records, &SeDb.count, 5), 0);  // past the end
    // With two records, 2 is one past the last, so there is nothing to remove.
    EXPECT_EQ(Se_Remove(&SeDb.records, &SeDb.count, 2), 0);
    EXPECT_EQ(Se_Remove(&SeDb.records, &SeDb.count, 0), 1);
    EXPECT_EQ(SeDb.count, 1);
    EXPECT_STREQ(SeDb.records[0].name, "abc");
}

TEST_F(SoundEffects, HeaderSectionListsEveryRecord) {
    SetField(SeDb.records[0].header, 16, "0000");
    // The 0x41 filler is the letter A, which would appear in the output if the name were read past
    // its terminator.
    SetField(SeDb.records[0].name, 64, "パンチ", 0x41);
    AddEffects({"x"});
    // The header fills its field, so the writer has to stop after 16 characters by itself.
    std::memset(SeDb.records[1].header, 'H', 16);  // 16 bytes, no terminator
    SetField(SeDb.records[1].name, 64, "kick");
    // Tabs bring the comments to one column. With tabs of four, "SE_0000," ends at 12 and takes
    // seven to reach 40, and the 16-letter name ends at 24 and takes four. The index is padded to
    // three places.
    const std::string want =
        "//----------------------\r\n"
        "// ＳＥ\r\n"
        "//----------------------\r\n"
        "\r\n"
        "enum {\r\n"
        "\tSE_0000,\t\t\t\t\t\t\t//   0：パンチ\r\n"
        "\tSE_HHHHHHHHHHHHHHHH,\t\t\t\t//   1：kick\r\n"
        "\r\n"
        "\tSE_MAX,\r\n"
        "};\r\n"
        "\r\n"
        "\r\n";
    EXPECT_EQ(WrittenBy(Se_WriteEnum), want);
}

namespace {

// Outside the test so that the watcher's lambda can reach it without a capture.
std::vector<int32_t> WatchedPlays;

}  // namespace

// The watcher sees each effect that starts playing, looped or not, and
// nothing that is refused: an id outside the records, an effect not loaded
// or a volume of 0.
TEST_F(SoundEffects, WatcherSeesEveryStartedPlay) {
    Se_PlayWatcher = [](int32_t id) { WatchedPlays.push_back(id); };
    WatchedPlays.clear();
    Se_Play(0, 0);  // not loaded yet
    Se_Play(-1, 0);
    Se_Play(5, 0);
    Se_Load(0);
    Se_Play(0, 0);
    Se_Play(0, 1);
    Se_Play(0, 0);
    Se_SetVolume(0);
    Se_Play(0, 0);
    Se_SetVolume(100);
    // The pointer is global and would stay set for later tests. The play after it still works but
    // is not recorded.
    Se_PlayWatcher = nullptr;
    Se_Play(0, 0);
    // Only the three plays between the load and the change to volume 0 count: once, looped, and
    // once more while the loop is running.
    EXPECT_EQ(WatchedPlays, (std::vector<int32_t>{0, 0, 0}));
    Se_StopAll();
    Se_Release(0);
}
