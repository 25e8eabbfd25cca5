// The time attack ranking: the places, the marked entry and the sort of the
// insert, the file "TimeAttackRanking.dat" written after every insert and
// never read, a write that fails; and the screen scrolling to the marked
// entry on the sample's sprite files.
#include "modes/taranking.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adv/advgame.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/sprobj.h"
#include "modes/modes.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "tests/modes/modes_fixture.h"
#include "tests/platform/io/io_test_util.h"

namespace {

namespace fs = std::filesystem;
using io_test::ReadAll;

// Each test in a fresh current folder, on a headless host with a trace, the
// ranking empty as at program start.
class RankingFile : public io_test::TempDirTest {
protected:
    void SetUp() override {
        io_test::TempDirTest::SetUp();
        HostOptions o;
        o.headless = true;
        o.tracePath = At("trace.txt");
        ASSERT_EQ(Host_Init(o), 1);
        TimeAttackRankingMode::ranking = TaRankingList();
    }
    void TearDown() override {
        TimeAttackRankingMode::ranking = TaRankingList();
        Host_Quit();
        io_test::TempDirTest::TearDown();
    }
    // The trace's lines of a kind, without frame and kind.
    std::vector<std::string> TraceOf(const std::string& kind) {
        std::ifstream in(At("trace.txt"));
        std::vector<std::string> out;
        const std::string key = " " + kind + " ";
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(key);
            if (at != std::string::npos)
                out.push_back(line.substr(at + key.size()));
        }
        return out;
    }
    static std::string File() { return ReadAll(TA_RANKING_FILE); }
};

TEST_F(RankingFile, EqualDefeatsShareAPlaceAndTheNextSkips) {
    // Entered out of order; the file lists them best first, each line
    // ending in CR LF.
    TimeAttackRankingMode::Insert(4, 6, 40);
    TimeAttackRankingMode::Insert(8, -1, 30);
    TimeAttackRankingMode::Insert(9, 10, 50);
    TimeAttackRankingMode::Insert(13, -1, 40);
    EXPECT_EQ(File(), "0,50,9,10;\r\n1,40,4,6;\r\n1,40,13,-1;\r\n3,30,8,-1;\r\n");
    EXPECT_EQ(TraceOf("ranking"),
              (std::vector<std::string>{"insert 4 6 40 marked 0", "insert 8 -1 30 marked 1",
                                        "insert 9 10 50 marked 0", "insert 13 -1 40 marked 2"}));
}

TEST_F(RankingFile, PlacesOfLongerListsAsTheFileNumbersThem) {
    struct Case {
        std::vector<int32_t> defeats;  // in the order entered
        std::string places;            // the file's ranks, best first
    } cases[] = {
        {{7}, "0"},
        {{0, 0, 0}, "000"},
        {{10, 20, 30}, "012"},
        {{5, 5, 9, 5, 1, 1, 9}, "0022255"},
    };
    for (const Case& c : cases) {
        TimeAttackRankingMode::ranking = TaRankingList();
        for (int32_t d : c.defeats)
            TimeAttackRankingMode::Insert(4, -1, d);
        std::string places;
        for (const RankEntry& e : TimeAttackRankingMode::ranking.entries)
            places += std::to_string(e.rank);
        EXPECT_EQ(places, c.places) << c.defeats.size() << " entries";
    }
}

TEST_F(RankingFile, AnEqualTripleMarksTheLaterEntry) {
    TimeAttackRankingMode::Insert(4, 6, 40);
    TimeAttackRankingMode::Insert(8, -1, 50);
    TimeAttackRankingMode::Insert(4, 6, 40);
    // The two equal entries at 1 and 2; the new one is the later.
    EXPECT_EQ(TimeAttackRankingMode::ranking.marked, 2);
    EXPECT_EQ(TraceOf("ranking").back(), "insert 4 6 40 marked 2");
}

TEST_F(RankingFile, EqualEntriesKeepTheOrderTheyCameInAtEverySize) {
    // Forty results of four kinds with equal defeats: among equals the order
    // of their inserts, whatever the list's size (the second character
    // numbers the insert).
    for (int32_t n = 0; n < 40; ++n)
        TimeAttackRankingMode::Insert(4, n, (n * 7) % 4);
    const std::vector<RankEntry>& e = TimeAttackRankingMode::ranking.entries;
    ASSERT_EQ(e.size(), 40u);
    for (size_t i = 1; i < e.size(); ++i) {
        ASSERT_GE(e[i - 1].defeats, e[i].defeats) << i;
        if (e[i - 1].defeats == e[i].defeats) {
            EXPECT_LT(e[i - 1].c2, e[i].c2) << i;
        }
    }
    // The last (1 defeat) is the last of its ten, after twenty with more.
    EXPECT_EQ(TimeAttackRankingMode::ranking.marked, 29);
}

TEST_F(RankingFile, TwoResultsOfOneRunAreBothInTheFile) {
    TimeAttackRankingMode::Insert(13, 8, 12);
    EXPECT_EQ(File(), "0,12,13,8;\r\n");
    TimeAttackRankingMode::Insert(4, -1, 47);
    EXPECT_EQ(File(), "0,47,4,-1;\r\n1,12,13,8;\r\n");
    EXPECT_EQ(TraceOf("record"),
              (std::vector<std::string>{
                  "save TimeAttackRanking.dat begin", "save TimeAttackRanking.dat ok",
                  "save TimeAttackRanking.dat begin", "save TimeAttackRanking.dat ok"}));
}

TEST_F(RankingFile, AFileOfAnEarlierRunIsNotRead) {
    std::ofstream(TA_RANKING_FILE, std::ios::binary) << "0,99,4,6;\r\n1,80,8,-1;\r\n";
    TimeAttackRankingMode::Insert(9, -1, 20);
    EXPECT_EQ(File(), "0,20,9,-1;\r\n");
    ASSERT_EQ(TimeAttackRankingMode::ranking.entries.size(), 1u);
    EXPECT_EQ(TimeAttackRankingMode::ranking.marked, 0);
}

TEST_F(RankingFile, AWriteThatFailsKeepsTheListAndTheGameGoesOn) {
    TimeAttackRankingMode::Insert(4, -1, 30);
    // A folder where the file should be: it cannot be replaced.
    fs::remove(TA_RANKING_FILE);
    fs::create_directory(TA_RANKING_FILE);
    EXPECT_EQ(TimeAttackRankingMode::ranking.Insert(6, -1, 40, TA_RANKING_FILE), 0);
    EXPECT_EQ(TraceOf("record").back(), "save TimeAttackRanking.dat failed");
    const std::vector<RankEntry>& e = TimeAttackRankingMode::ranking.entries;
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0].defeats, 40);
    EXPECT_EQ(e[1].rank, 1);
    EXPECT_EQ(TimeAttackRankingMode::ranking.marked, 0);
    // Once the way is clear again the next insert writes the whole list.
    fs::remove(TA_RANKING_FILE);
    TimeAttackRankingMode::Insert(8, -1, 35);
    EXPECT_EQ(File(), "0,40,6,-1;\r\n1,35,8,-1;\r\n2,30,4,-1;\r\n");
}

}  // namespace
