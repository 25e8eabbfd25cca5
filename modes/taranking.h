// The time attack ranking: every time attack result of this run of the
// program, best first, and the screen that shows it (GM_TIMEATTACK_RANKING,
// script command 123).
//
// The list lives in memory only: it is empty at every program start and
// grows by one entry per result (TimeAttackRankingMode::Insert, called by
// the time attack result as it leaves). After every insert the whole list is
// written to "TimeAttackRanking.dat" in the current folder, one line
// "RANK,DEFEATS,C1,C2;" with CR LF per entry; the program never reads that
// file. The write is atomic (modes/recordfile.h, its "record save" lines);
// a failed write leaves the list as it is.
//
// The screen shows the list over a darkened, frozen copy of the battle:
// rows scroll down from the worst entry until the marked one is in view,
// and a confirm (button A or a left click) closes it. States: 0 never
// entered, 1 leave, 2 prepare, 3 scroll, 4 clear, 5 wait.
//
// Trace: "ranking insert C1 C2 D marked I" at each insert (I the index the
// new entry has in the sorted list).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/task.h"
#include "modes/modeframe.h"

inline constexpr const char* TA_RANKING_FILE = "TimeAttackRanking.dat";
inline constexpr const char* TA_RANK_SPRITE_FILE = "Bmp\\BatParts\\TimeAttackRank.spr";
inline constexpr const char* TA_RANK_MINI_FILE = "Bmp\\BatParts\\Mini.spr";
// The row slots the screen reuses in turn.
inline constexpr int32_t TA_RANK_ROWS = 9;

enum TaRankingState : int32_t {
    TARANK_UNUSED = 0,
    TARANK_LEAVE = 1,
    TARANK_PREPARE = 2,
    TARANK_SCROLL = 3,
    TARANK_CLEAR = 4,
    TARANK_WAIT = 5,
    TARANK_STATES = 6,
};

// One result: its place from 0 (equal defeats share one: 50, 40, 40, 30
// are places 0, 1, 1, 3), the defeats, and the two characters' aggregates
// (c2 -1: none).
struct RankEntry {
    int32_t rank = 0;
    int32_t defeats = 0;
    int32_t c1 = 0;
    int32_t c2 = -1;
};

// The list and the entry the last insert marked.
struct TaRankingList {
    std::vector<RankEntry> entries;
    int32_t marked = 0;

    // Appends the result, sorts the list by defeats (larger first, equal
    // entries in the order they came: a new entry after older ones), numbers
    // the places and marks the new entry (the last entry equal to it in all
    // three values), traces the insert and writes the list to path. 1 when
    // the file was written, 0 when it was not (the list is updated either
    // way).
    int Insert(int32_t c1, int32_t c2, int32_t defeats, const char* path);
    // Writes the list to path as the file's text: 1 ok, 0 failed (the old
    // file stays).
    int Write(const char* path) const;
};

// The file's text of the entries: "%d,%d,%d,%d;" and CR LF per entry.
std::string TaRanking_FileText(const std::vector<RankEntry>& entries);
// The insert's trace text, without the kind: "insert C1 C2 D marked I".
std::string TaRanking_InsertText(int32_t c1, int32_t c2, int32_t defeats, int32_t marked);

// One row of the screen: its plate, its text surface and its frame, the
// entry it shows, and whether the slot is free.
struct TaRankRow {
    TaskRef plate, text, frame;
    int32_t entry = -1;
    bool free = true;
};

class TimeAttackRankingMode : public BattleModeObject {
public:
    TimeAttackRankingMode() : BattleModeObject(GM_TIMEATTACK_RANKING, MODEFRAME_FIGHTING) {}

    // The time attack result's entry (modes/taresult.h): into the list and
    // the file "TimeAttackRanking.dat".
    static void Insert(int32_t c1, int32_t c2, int32_t defeats);
    // Script command 123. highlight 0: the second entry is the one scrolled
    // to (the first when there is one), without a pulse; otherwise the
    // entry of the last insert, whose frame pulses. An empty list leaves at
    // once.
    void Start(int32_t highlight);
    // Tests: the list emptied, every field as at program start.
    void ResetForTest();

    // The results of this run.
    static TaRankingList ranking;

    TaRankRow rows[TA_RANK_ROWS];
    int32_t rankFile = -1, resultFile = -1, miniFile = -1;
    int32_t lastRow = 0;      // the row slot made last
    int32_t scrollSpeed = 0;  // pixels per frame
    int32_t nextEntry = 0;    // the entry the next row shows, counting down
    int32_t highlight = 0;    // the start's argument

    // The states' handlers, in table order.
    int Unused();
    int Leave();
    int Prepare();
    int Scroll();
    int Clear();
    int Wait();

protected:
    int RunState() override;

private:
    // The row of entry e in slot k with its plate's top at y.
    void MakeRow(int32_t k, int32_t e, int32_t y);
    void DeleteRow(TaRankRow& row);
    // The scroll speed of the coming frame: heldSpeed while the left mouse
    // button or button A is held, else slower the nearer the next entry is
    // to the marked one.
    int32_t Speed(int32_t heldSpeed) const;
    void Release();
};
