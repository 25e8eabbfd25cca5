// Battle voices: load counts and the unload error, the speaker's voice and
// its priorities, the level, indices a speaker cannot hold, the random
// choice, single files through the adventure's sound objects, the stored
// forms, new records, handles and the generated header's sections.
#include "engine/voice.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/headertext.h"
#include "platform/io/memory.h"
#include "tests/engine/battlesound_fixture.h"

using namespace battlesound;

namespace {

class Voices : public BattleSoundTest {
protected:
    void SetUp() override {
        BattleSoundTest::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so without this
        // check the files would be added to a fixture that is not ready.
        if (HasFatalFailure())
            return;
        // A voice file may hold any sound the decoders read: WAVE data
        // under an ".ogg" name keeps the samples exact.
        AddFile("long.ogg", Level(44100, 8000));  // 1 s
        AddFile("short.ogg", Level(441, 4000));   // 10 ms
        // The group becomes number 0, with "long" as voice 0 and "short" as voice 1; the tests
        // below rely on these numbers and lengths.
        AddGroup({"long", "short"});
    }
    VoiceHandle& H(int32_t g, int32_t v) { return VoiceDb.handles[g][v]; }
    bool Playing(int32_t g, int32_t v) { return H(g, v).sound && H(g, v).sound->IsPlaying(); }
    // Group -1 stands for a speaker that has had no voice yet; the other two fields are the voice
    // and its priority.
    VoiceState fresh{-1, 0, 0};
};

}  // namespace

TEST_F(Voices, LoadCountsAndTheUnloadOfAVoiceNotLoaded) {
    Voice_Load(0, 0);
    Voice_Load(0, 0);
    SoundBuffer* held = H(0, 0).sound;
    ASSERT_TRUE(held && held->GetBuffer());
    // Two loads make one sound object with a count of 2. The first unload must leave the same
    // object in place, and the second deletes it.
    Voice_Unload(0, 0);
    EXPECT_EQ(H(0, 0).sound, held);
    Voice_Unload(0, 0);
    EXPECT_EQ(H(0, 0).sound, nullptr);
    EXPECT_TRUE(Trace("box").empty());
    Voice_Unload(0, 0);  // not loaded
    Voice_Unload(3, 0);  // outside the records
    Voice_Unload(0, -1);
    const std::vector<std::string> boxes = Trace("box");
    // Each of the three wrong unloads shows its own box with the same text, whether the count was
    // 0 or an index lay outside the table, and the count must not fall to -1.
    ASSERT_EQ(boxes.size(), 3u);
    for (const std::string& b : boxes)
        EXPECT_NE(b.find(U8(u8"ボイスロードしてないのに消そうとした。")), std::string::npos) << b;
    EXPECT_EQ(H(0, 0).loadCount, 0);
    Voice_Load(0, 5);
    EXPECT_TRUE(TraceHas("debug", "Voice_Load: no voice 5 of group 0"));
}

TEST_F(Voices, TheFileNameLosesItsFolderAndGainsOgg) {
    SetField(VoiceDb.groups[0].voices[1].file, 64, "chr01\\short");
    Voice_Load(0, 1);
    ASSERT_TRUE(H(0, 1).sound && H(0, 1).sound->GetBuffer());
    SetField(VoiceDb.groups[0].voices[0].file, 64, "nothing");
    Voice_Load(0, 0);
    ASSERT_TRUE(H(0, 0).sound);  // kept, silent
    EXPECT_EQ(H(0, 0).sound->GetBuffer(), nullptr);
    EXPECT_EQ(Voice_PlayForState(&fresh, 0, 0, 10), 1);
    EXPECT_EQ(Render(4)[0], 0);
    EXPECT_TRUE(TraceHas("debug", "nothing.ogg"));
}

// Each row: a first voice and a second voice on the same speaker, the
// second given before the first has ended.
TEST_F(Voices, ANewVoiceInterruptsOnlyByPriority) {
    struct Case {
        int32_t first, second;
        bool secondPlays;
    } cases[] = {
        {32, 64, false},
        {64, 32, true},
        {64, 64, true},
        {0, 1, false},
        // Without a priority the record's (64 by default) counts.
        {-1, 64, true},
        {-1, 65, false},
        {32, -1, false},
        {100, -1, true},
    };
    Voice_Load(0, 0);
    Voice_Load(0, 1);
    // A lower number is the stronger priority, and an equal one is enough to interrupt: 64 then 32
    // and 64 then 64 change over, 32 then 64 does not. -1 stands for the record's 64, so -1 then
    // 65 is refused and 100 then -1 plays.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        VoiceState s = fresh;
        ASSERT_EQ(Voice_PlayForState(&s, 0, 0, c.first), 1);
        EXPECT_EQ(s.priority, c.first < 0 ? 64 : c.first);
        Render(100);
        EXPECT_EQ(Voice_PlayForState(&s, 0, 1, c.second), c.secondPlays ? 1 : 0);
        EXPECT_EQ(Playing(0, 0), !c.secondPlays);
        EXPECT_EQ(Playing(0, 1), c.secondPlays);
        EXPECT_EQ(s.voice, c.secondPlays ? 1 : 0);
        // The sounds belong to the handles, not to the state. One left playing would spoil the
        // next row, which starts with a fresh state that knows nothing of it.
        Voice_StopForState(&s);
        EXPECT_FALSE(Playing(0, 0) || Playing(0, 1));
    }
}

TEST_F(Voices, AVoiceThatEndedIsInterruptedByAny) {
    Voice_Load(0, 0);
    Voice_Load(0, 1);
    VoiceState s = fresh;
    ASSERT_EQ(Voice_PlayForState(&s, 0, 1, 0), 1);
    // Priority 0 would hold off the 120 below if it were still compared. The short voice has 441
    // samples, so after 1000 it is silent and its priority no longer counts.
    Render(1000);  // the short voice is over
    EXPECT_EQ(Voice_PlayForState(&s, 0, 0, 120), 1);
    EXPECT_EQ(s.priority, 120);
}

TEST_F(Voices, AVoiceRestartsFromItsStartAtTheLevel) {
    Voice_Load(0, 0);
    VoiceState s = fresh;
    Voice_SetVolume(128);
    ASSERT_EQ(Voice_PlayForState(&s, 0, 0, 5), 1);
    EXPECT_EQ(H(0, 0).sound->GetVolume(), 128);
    // Half of the full level of 256 is 20 * log10(0.5) = -6.02 dB, which the buffer takes in
    // hundredths: -602.
    EXPECT_EQ(H(0, 0).sound->GetBuffer()->GetVolume(), -602);
    Render(500);
    ASSERT_EQ(Voice_PlayForState(&s, 0, 0, 5), 1);
    uint32_t play = 1, write = 0;
    H(0, 0).sound->GetBuffer()->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_LE(std::abs(Render(1)[0] - 4000), 1);
}

TEST_F(Voices, LevelIsHeldInRangeAndZeroPlaysNothing) {
    struct Case {
        int32_t given, held;
    } cases[] = {{144, 144}, {256, 256}, {300, 256}, {0, 0}, {-4, 0}};
    for (const Case& c : cases) {
        Voice_SetVolume(c.given);
        EXPECT_EQ(VoiceLevel, c.held) << c.given;
    }
    Voice_Load(0, 0);
    // Voice and priority differ from those requested below, so finding them unchanged shows that a
    // call at level 0 returns without writing to the state.
    VoiceState s{0, 1, 99};
    Voice_SetVolume(0);
    EXPECT_EQ(Voice_PlayForState(&s, 0, 0, 1), 0);
    EXPECT_FALSE(Playing(0, 0));
    EXPECT_EQ(s.group, 0);
    EXPECT_EQ(s.voice, 1);
    EXPECT_EQ(s.priority, 99);
}

TEST_F(Voices, IndicesASpeakerCannotHoldAreRefused) {
    struct Case {
        int32_t group, voice;
        bool kept;  // the state takes it (nothing plays: not loaded)
    } cases[] = {
        {128, 0, false},  {0, 128, false}, {-1, 0, false}, {0, -1, false},
        {127, 127, true}, {5, 0, true},    {0, 9, true},
    };
    // Indices from 0 to 127 are taken even when no such voice exists, as with (127, 127): the
    // state is updated, and the 0 returned says no more than that nothing was played. A refused
    // index also returns 0 but leaves the state at 0, 1 and 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + "/" + std::to_string(c.voice));
        VoiceState s{0, 1, 7};
        EXPECT_EQ(Voice_PlayForState(&s, c.group, c.voice, 3), 0);
        if (c.kept) {
            EXPECT_EQ(s.group, c.group);
            EXPECT_EQ(s.voice, c.voice);
            EXPECT_EQ(s.priority, 3);
        } else {
            EXPECT_EQ(s.group, 0);
            EXPECT_EQ(s.voice, 1);
            EXPECT_EQ(s.priority, 7);
        }
        Voice_StopForState(&s);  // harmless
    }
    EXPECT_TRUE(TraceHas("debug", "voice 0 of group 128 cannot be kept"));
    EXPECT_EQ(Voice_PlayForState(nullptr, 0, 0, 1), 0);
}

TEST_F(Voices, AVoiceNotLoadedOnlyUpdatesTheState) {
    Voice_Load(0, 0);
    VoiceState s = fresh;
    ASSERT_EQ(Voice_PlayForState(&s, 0, 0, 10), 1);
    // Not loaded, equal priority: the playing voice is stopped all the same.
    EXPECT_EQ(Voice_PlayForState(&s, 0, 1, 10), 0);
    // The state has moved on and the old voice is stopped although the new one has no sound, so a
    // return of 0 does not mean that nothing happened.
    EXPECT_FALSE(Playing(0, 0));
    EXPECT_EQ(s.voice, 1);
}

TEST_F(Voices, StopLeavesTheVoiceLoadedAndTheStateAsItWas) {
    Voice_Load(0, 0);
    VoiceState s = fresh;
    Voice_PlayForState(&s, 0, 0, 10);
    Voice_StopForState(&s);
    EXPECT_FALSE(Playing(0, 0));
    EXPECT_EQ(H(0, 0).loadCount, 1);
    EXPECT_EQ(s.group, 0);
    EXPECT_EQ(s.priority, 10);
    // The next voice of this speaker compares nothing: the old one is silent.
    EXPECT_EQ(Voice_PlayForState(&s, 0, 0, 50), 1);
}

TEST_F(Voices, IsPlayingForStateFollowsTheStatesBuffer) {
    Voice_Load(0, 1);
    VoiceState s = fresh;
    EXPECT_EQ(Voice_IsPlayingForState(nullptr), 0);
    EXPECT_EQ(Voice_IsPlayingForState(&s), 0);  // no voice yet
    ASSERT_EQ(Voice_PlayForState(&s, 0, 1, 10), 1);
    EXPECT_EQ(Voice_IsPlayingForState(&s), 1);
    Render(1000);  // the short voice is over
    EXPECT_EQ(Voice_IsPlayingForState(&s), 0);
    Voice_PlayForState(&s, 0, 1, 10);
    Voice_StopForState(&s);
    EXPECT_EQ(Voice_IsPlayingForState(&s), 0);
    Voice_PlayForState(&s, 0, 0, 10);  // not loaded
    EXPECT_EQ(Voice_IsPlayingForState(&s), 0);
    // A state can hold indices outside the table, as playing takes them up to 127, so this query
    // has to check them against the records before it looks for a sound.
    VoiceState outside{3, 0, 0};
    EXPECT_EQ(Voice_IsPlayingForState(&outside), 0);
}

// ---------------------------------------------------------------------------
// VoiceChoice.

namespace {

// Gives the first n numbers of a seed for comparison. It leaves the generator moved on by n, so
// the caller has to seed again before running the code to be measured.
std::vector<int> Draws(uint32_t seed, int n) {
    Sys_Srand(seed);
    std::vector<int> v;
    for (int i = 0; i < n; ++i)
        v.push_back(Sys_Rand());
    return v;
}

// Owns the ids array and frees it at the end of the scope. It must not be copied, since both
// copies would then free the same array.
struct Choice {
    VoiceChoice c{};
    Choice(int32_t group, int8_t priority, uint8_t probability, std::vector<int32_t> ids) {
        VoiceChoice_Init(&c);
        c.group = group;
        c.priority = priority;
        c.probability = probability;
        c.count = int32_t(ids.size());
        // The 4 spare bytes keep the request above zero for an empty list.
        c.ids = static_cast<int32_t*>(Mem_Alloc(ids.size() * 4 + 4));
        for (size_t i = 0; i < ids.size(); ++i)
            c.ids[i] = ids[i];
    }
    ~Choice() { VoiceChoice_Free(&c); }
};

}  // namespace

TEST_F(Voices, ChoiceOfOneVoiceDrawsOnlyForTheProbability) {
    Voice_Load(0, 0);
    Voice_Load(0, 1);
    struct Case {
        std::vector<int32_t> ids;
        int draws;
    } cases[] = {{{1}, 1}, {{0, 1}, 2}, {{}, 0}};
    // The number of draws is measured from outside: after the play, the next random number must be
    // the one at index draws of the same seed. Two voices take one draw for the voice and a second
    // for the probability; one voice needs no choice and takes one; an empty list takes none.
    for (const Case& c : cases) {
        const std::vector<int> ref = Draws(5, 3);
        Choice choice(0, -1, 100, c.ids);
        VoiceState s = fresh;
        Sys_Srand(5);
        VoiceChoice_Play(&s, &choice.c);
        EXPECT_EQ(Sys_Rand(), ref[size_t(c.draws)]) << c.ids.size();
        if (!c.ids.empty()) {
            // The first draw picks between two voices by its remainder. The choice's own priority
            // is -1, so the record's is used.
            EXPECT_EQ(s.voice, c.ids.size() == 1 ? c.ids[0] : c.ids[ref[0] % 2]);
            EXPECT_EQ(s.priority, 64);  // the record's
        }
        Voice_StopForState(&s);
    }
}

TEST_F(Voices, ChoiceProbabilityZeroNeverPlaysAndHundredAlways) {
    Voice_Load(0, 1);
    for (uint8_t probability : {0, 100}) {
        Choice choice(0, 3, probability, {1});
        int played = 0;
        for (int i = 0; i < 300; ++i) {
            VoiceState s = fresh;
            VoiceChoice_Play(&s, &choice.c);
            played += s.group == 0;
            Voice_StopForState(&s);
        }
        EXPECT_EQ(played, probability ? 300 : 0);
    }
    Choice choice(0, 3, 100, {1});
    VoiceChoice_Play(nullptr, &choice.c);  // no speaker: nothing
}

TEST_F(Voices, ChoiceLoadsAndReleasesEveryVoice) {
    Choice choice(0, -1, 100, {0, 1, 1});
    VoiceChoice_Load(&choice.c);
    // The list is followed entry by entry, so voice 1, named twice, is loaded twice, and the
    // release has to go through the same list to bring the count back to 0.
    EXPECT_EQ(H(0, 0).loadCount, 1);
    EXPECT_EQ(H(0, 1).loadCount, 2);
    VoiceChoice_Release(&choice.c);
    EXPECT_EQ(H(0, 1).loadCount, 0);
    EXPECT_EQ(H(0, 1).sound, nullptr);
    Choice other(4, -1, 100, {0});
    VoiceChoice_Load(&other.c);  // no such group: a debug line
    VoiceChoice_Release(&other.c);
    // The one box comes from releasing the voice of the missing group 4; loading it gave a debug
    // line, and the first choice was released without an error.
    EXPECT_EQ(Trace("box").size(), 1u);
}

TEST(VoiceChoiceCopy, CopiesOwnTheirIndices) {
    Choice src(3, 12, 40, {5, 6});
    src.c.reserved[1] = 0x77;
    VoiceChoice dst{};
    VoiceChoice_Init(&dst);
    ASSERT_EQ(VoiceChoice_Clone(&dst, &src.c), 1);
    Choice other(0, -1, 1, {9});
    ASSERT_EQ(VoiceChoice_Copy(&other.c, &dst), 1);
    // Both sources are freed before the last copy is read, so values still there prove an array of
    // its own. src is freed once more by its destructor, so VoiceChoice_Free has to leave nothing
    // behind that could be freed twice.
    VoiceChoice_Free(&src.c);
    VoiceChoice_Free(&dst);
    ASSERT_EQ(other.c.count, 2);
    EXPECT_EQ(other.c.ids[1], 6);
    EXPECT_EQ(other.c.group, 3);
    EXPECT_EQ(other.c.priority, 12);
    EXPECT_EQ(other.c.reserved[1], 0x77);
}

// ---------------------------------------------------------------------------
// Single files through the adventure's sound objects.

namespace {

struct SoundObjectCall {
    int32_t kind, volume, wait;
    std::string name;
};
std::vector<SoundObjectCall> Calls;
void RecordCall(int32_t kind, int32_t volume, int32_t wait, const char* name) {
    Calls.push_back({kind, volume, wait, name});
}

}  // namespace

TEST_F(Voices, PlayFileMakesASoundObjectForTheFileName) {
    Calls.clear();
    Voice_PlayFile("v001");  // no hook yet
    EXPECT_TRUE(TraceHas("debug", "Voice_PlayFile: no sound objects; v001 is not played"));
    Voice_AddSoundObject = RecordCall;
    struct Case {
        const char* given;
        const char* made;  // null: none
    } cases[] = {
        {"v001", "v001"},     {"voice\\chr\\v002", "v002"}, {"", nullptr},
        {"voice\\", nullptr}, {"\\v003", "\\v003"},  // a backslash at the start is not a folder
    };
    // The name is what follows the last folder's backslash, so "voice\chr\v002" gives "v002"; if
    // nothing follows, no object is made. The kind -1, the volume 100 and the wait 0 do not depend
    // on the name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        Calls.clear();
        Voice_PlayFile(c.given);
        if (!c.made) {
            EXPECT_TRUE(Calls.empty());
            continue;
        }
        ASSERT_EQ(Calls.size(), 1u);
        EXPECT_EQ(Calls[0].kind, -1);
        EXPECT_EQ(Calls[0].volume, 100);
        EXPECT_EQ(Calls[0].wait, 0);
        EXPECT_EQ(Calls[0].name, c.made);
    }
}

// ---------------------------------------------------------------------------
// Stored forms.

TEST(VoiceStoredForms, GroupWithItsVoicesRoundTripsEveryByte) {
    // A head of 52 bytes, the last four of them the count, then 145 bytes a voice. 13 is odd, so i
    // * 13 + 1 runs through all 256 byte values before it repeats, and a field moved or cut shows
    // in the comparison.
    Bytes in(52 + 2 * 145);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = uint8_t(i * 13 + 1);
    in[3] = 0;   // the group's name ends early; the rest is kept
    in[48] = 2;  // two voices
    in[49] = in[50] = in[51] = 0;
    in[52 + 144] = 0xFD;  // the first voice's priority: -3
    auto r = Reader(in);
    VoiceGroupRecord g{};
    int32_t n = 0;
    ASSERT_EQ(VoiceGrp_Read(r.get(), &n, &g), 1);
    EXPECT_EQ(n, 1);  // the last transfer: the second voice's priority
    ASSERT_EQ(g.count, 2);
    EXPECT_EQ(g.voices[0].priority, -3);
    VoiceGroupRecord copy{};
    ASSERT_EQ(VoiceGrp_Copy(&copy, &g), 1);
    Voice_Remove(&g.voices, &g.count, -1);  // the copy keeps its own
    Writer w;
    ASSERT_EQ(VoiceGrp_Write(&w.stream, &n, &copy), 1);
    EXPECT_EQ(w.Written(), in);
    VoiceRecord one;
    Voice_Copy(&one, &copy.voices[1]);
    Writer w2;
    ASSERT_EQ(Voice_Write(&w2.stream, &n, &one), 1);
    EXPECT_EQ(w2.Written(), Bytes(in.begin() + 52 + 145, in.end()));
    Mem_Free(&copy.voices);
}

TEST(VoiceStoredForms, DamagedGroupsAreRefused) {
    // Builds a head with the given count in little-endian order and the given number of voice
    // bytes behind it. The count is shifted as unsigned, so -2 becomes FE FF FF FF.
    auto group = [](int32_t count, size_t voiceBytes) {
        Bytes b(52, 'n');
        for (int i = 0; i < 4; ++i)
            b[48 + i] = uint8_t(uint32_t(count) >> (8 * i));
        b.resize(b.size() + voiceBytes, 'v');
        return b;
    };
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"head cut short", Bytes(51, 'n')},       {"negative count", group(-2, 145)},
        {"one voice of two", group(2, 145)},      {"the last voice cut short", group(1, 144)},
        {"a huge count", group(0x7FFFFFFF, 145)},
    };
    // The count has to be held against the bytes that follow: 2 voices need 290 where 145 are
    // left, and 0x7FFFFFFF * 145 does not even fit in 32 bits. After a refusal the record must be
    // empty, so that nothing is left to free.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Reader(c.bytes);
        VoiceGroupRecord g{};
        int32_t n = 0;
        EXPECT_EQ(VoiceGrp_Read(r.get(), &n, &g), 0);
        EXPECT_EQ(g.count, 0);
        EXPECT_EQ(g.voices, nullptr);
    }
}

TEST(VoiceStoredForms, ChoiceRoundTripsReservedBytes) {
    // priority -1, 75 %, reserved 0xCD 0xEF, group 3, one voice (300).
    Bytes in = {0xFF, 75, 0xCD, 0xEF, 3, 0, 0, 0, 1, 0, 0, 0, 0x2C, 0x01, 0, 0};
    auto r = Reader(in);
    VoiceChoice c{};
    int32_t n = 0;
    ASSERT_EQ(VoiceChoice_Read(r.get(), &n, &c), 1);
    EXPECT_EQ(c.priority, -1);
    EXPECT_EQ(c.probability, 75);
    EXPECT_EQ(c.group, 3);
    ASSERT_EQ(c.count, 1);
    EXPECT_EQ(c.ids[0], 300);
    Writer w;
    // This call both writes the choice and gives up its ids, so the choice cannot be played
    // afterwards. n is again the last transfer, here one index of 4 bytes.
    ASSERT_EQ(VoiceChoice_WriteFree(&w.stream, &n, &c), 1);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(c.ids, nullptr);
    EXPECT_EQ(w.Written(), in);
}

TEST(VoiceStoredForms, DamagedChoicesAreRefused) {
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"head cut short", {0xFF, 100, 0, 0, 0, 0, 0, 0, 1, 0}},
        {"negative count", {0xFF, 100, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}},
        {"more voices than bytes", {0xFF, 100, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = Reader(c.bytes);
        VoiceChoice v{};
        int32_t n = 0;
        EXPECT_EQ(VoiceChoice_Read(r.get(), &n, &v), 0);
        EXPECT_EQ(v.count, 0);
        EXPECT_EQ(v.ids, nullptr);
    }
}

// ---------------------------------------------------------------------------
// Records and handles.

TEST_F(Voices, NewVoiceTakesAHeaderNameFreeInTheSelectedGroup) {
    AddGroup({"a", "b", "c"});
    VoiceGroupRecord& g = VoiceDb.groups[1];
    SetField(g.voices[0].header, 16, "000");
    SetField(g.voices[1].header, 16, "002");
    SetField(g.voices[2].header, 16, "0010");
    VoiceRecord r{};
    ToolVoiceGroup = 1;
    // Names are compared whole: "0010" begins with "001" but does not take it, so the first free
    // number is 001.
    EXPECT_STREQ(Voice_Init(&r), "001");
    EXPECT_STREQ(r.name, "未定");
    EXPECT_EQ(r.priority, 64);
    ToolVoiceGroup = 0;  // "000" and "001" are group 0's
    EXPECT_STREQ(Voice_Init(&r), "002");
    ToolVoiceGroup = 9;  // no such group
    EXPECT_STREQ(Voice_Init(&r), "000");
}

TEST_F(Voices, AddZeroesTheNewGroupAndVoiceBeforeTheirDefaults) {
    SetField(VoiceDb.groups[0].name, 32, "hero", 0xAA);
    // The handle table runs parallel to the groups, index for index, so both need the same
    // insertion. The handles get a copy of the count, so that VoiceGrp_Add still sees the old
    // length.
    int32_t handles = VoiceDb.count;
    ASSERT_EQ(VoiceHandles_Add(&VoiceDb.handles, &handles, 0), 1);
    ASSERT_EQ(VoiceGrp_Add(&VoiceDb.groups, &VoiceDb.count, 0), 1);
    const VoiceGroupRecord& g = VoiceDb.groups[0];
    EXPECT_STREQ(g.name, "未定");
    EXPECT_STREQ(g.header, "UNKNOWN");
    EXPECT_EQ(g.count, 0);
    EXPECT_EQ(g.voices, nullptr);  // not the moved group's
    // The whole field is written to the file, so bytes of the moved neighbour left behind the name
    // would be stored with it.
    for (size_t i = std::strlen(g.name) + 1; i < sizeof g.name; ++i)
        ASSERT_EQ(g.name[i], 0) << i;
    EXPECT_EQ(VoiceDb.handles[0], nullptr);
    EXPECT_EQ(VoiceDb.groups[1].count, 2);
    VoiceGroupRecord& hero = VoiceDb.groups[1];
    SetField(hero.voices[0].name, 64, "x", 0xBB);
    ASSERT_EQ(VoiceHandle_Add(&VoiceDb.handles[1], hero.count, 0), 1);
    ASSERT_EQ(Voice_Add(&hero.voices, &hero.count, 0), 1);
    EXPECT_EQ(hero.voices[0].name[20], 0);
    EXPECT_EQ(uint8_t(hero.voices[1].name[20]), 0xBB);
}

TEST_F(Voices, RemovingHandlesDeletesTheirSounds) {
    Voice_Load(0, 0);
    Voice_Load(0, 1);
    VoiceState s = fresh;
    Voice_PlayForState(&s, 0, 0, 1);
    ASSERT_EQ(VoiceHandle_Remove(&VoiceDb.handles[0], 2, 0), 1);
    ASSERT_EQ(Voice_Remove(&VoiceDb.groups[0].voices, &VoiceDb.groups[0].count, 0), 1);
    // The long voice was playing when its handle was removed. Silence shows that its sound went
    // with the handle and is no longer mixed.
    for (int16_t v : Render(2000))
        ASSERT_EQ(v, 0);
    EXPECT_EQ(H(0, 0).loadCount, 1);  // the short voice moved down
    EXPECT_EQ(VoiceHandle_Remove(&VoiceDb.handles[0], 1, 3), 0);
    // The state's index now names the voice that moved down: stopping it
    // is harmless.
    Voice_StopForState(&s);
    int32_t n = VoiceDb.count;
    // The groups are passed along because they hold the number of voices in each handle array, so
    // the handles have to go before VoiceGrp_Remove takes the group away.
    ASSERT_EQ(VoiceHandles_Remove(&VoiceDb.handles, &n, 0, VoiceDb.groups), 1);
    ASSERT_EQ(VoiceGrp_Remove(&VoiceDb.groups, &VoiceDb.count, 0), 1);
    EXPECT_EQ(VoiceDb.count, 0);
    EXPECT_EQ(VoiceDb.handles, nullptr);
}

TEST_F(Voices, CopiedHandlesStartUnloaded) {
    Voice_Load(0, 0);
    int32_t n = VoiceDb.count;
    ASSERT_EQ(VoiceHandles_Add(&VoiceDb.handles, &n, 1), 1);
    ASSERT_EQ(VoiceGrp_Add(&VoiceDb.groups, &VoiceDb.count, 1), 1);
    ASSERT_EQ(VoiceGrp_Copy(&VoiceDb.groups[1], &VoiceDb.groups[0]), 1);
    // The group's copy brings the records, but the sounds and counts are not carried over: two
    // handles with the same sound would each delete it.
    ASSERT_EQ(VoiceHandles_Copy(&VoiceDb.handles[1], VoiceDb.handles[0], 2), 1);
    EXPECT_EQ(H(1, 0).loadCount, 0);
    EXPECT_EQ(H(1, 0).sound, nullptr);
    Voice_Unload(0, 0);  // the original's sound goes; the copy never had it
    Voice_Load(1, 0);
    EXPECT_TRUE(H(1, 0).sound && H(1, 0).sound->GetBuffer());
    Voice_Unload(1, 0);
}

TEST_F(Voices, HeaderSectionsListGroupsAndVoices) {
    SetField(VoiceDb.groups[0].name, 32, "主人公");
    SetField(VoiceDb.groups[0].header, 16, "HERO");
    SetField(VoiceDb.groups[0].voices[0].name, 64, "掛け声");
    SetField(VoiceDb.groups[0].voices[1].header, 16, "ABCDEFGHIJKLMNO");
    AddGroup({});
    SetField(VoiceDb.groups[1].header, 16, "ABCDEFGHIJKLMNO");
    SetField(VoiceDb.groups[1].name, 32, "x");
    const std::string want =
        "//----------------------\r\n"
        "// ボイスグループ\r\n"
        "//----------------------\r\n"
        "\r\n"
        "enum {\r\n"
        "\tVOICE_GRP_HERO,\r\n"
        "\tVOICE_GRP_ABCDEFGHIJKLMNO,\r\n"
        "\r\n"
        "\tVOICE_GRP_MAX,\r\n"
        "};\r\n"
        "\r\n"
        "\r\n"
        "//----------------------\r\n"
        "// 各ボイス\r\n"
        "//----------------------\r\n"
        "\r\n"
        "\r\n"
        "// 主人公\r\n"
        "enum {\r\n"
        "\tVOICE_HERO_000,\t\t\t\t\t\t//   0：掛け声\r\n"
        "\tVOICE_HERO_ABCDEFGHIJKLMNO,\t\t\t//   1：未定\r\n"
        "\r\n"
        "\tVOICE_HERO_MAX,\r\n"
        "};\r\n"
        "\r\n"
        "\r\n"
        "\r\n"
        "// x\r\n"
        "enum {\r\n"
        "\r\n"
        "\tVOICE_ABCDEFGHIJKLMNO_MAX,\r\n"
        "};\r\n"
        "\r\n"
        "\r\n";
    EXPECT_EQ(WrittenBy(Voice_WriteEnum), want);
}

TEST(HeaderTextEntry, TabsFillToColumnFortyWithAtLeastOne) {
    struct Case {
        size_t symbol;  // bytes of the symbol
        int tabs;
    } cases[] = {{1, 9}, {5, 8}, {35, 1}, {36, 1}, {37, 1}, {38, 1}, {60, 1}};
    // Tabs count as four columns, so the comma ends at 4 + symbol + 1. A symbol of 1 byte ends at
    // 6 and takes 9 tabs to reach 40; one of 5 ends at 10 and takes 8. One of 35 ends at 40
    // itself, and its single tab is there to keep a gap before the comment.
    for (const Case& c : cases) {
        HeaderText t;
        t.Entry(std::string(c.symbol, 'S'), 7, "n");
        const std::string want = "\t" + std::string(c.symbol, 'S') + "," +
                                 std::string(size_t(c.tabs), '\t') + "//   7：n\r\n";
        EXPECT_EQ(t.Text(), want) << c.symbol;
    }
}
