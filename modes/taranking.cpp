// The time attack ranking: the list of this run's results, its file and
// its screen (modes/taranking.h).
#include "modes/taranking.h"

#include <algorithm>
#include <cstdio>

#include "adv/advgame.h"
#include "engine/capture.h"
#include "engine/exec.h"
#include "engine/sprite.h"
#include "engine/sprobj.h"
#include "engine/surfslot.h"
#include "modes/menutask.h"
#include "modes/modes.h"
#include "modes/recordfile.h"
#include "modes/taresult.h"
#include "platform/gfx/surface.h"
#include "platform/host/host.h"
#include "platform/input/input.h"
#include "platform/io/path.h"

// Keeps the time attack results sorted and ranked, rewrites their file after each insert, and
// scrolls them over a captured screen. Start loads the sprites and settles the marked entry; then
// the handlers run prepare, scroll, wait, clear and leave, each setting the state that follows it.
// Rows are built from the worst entry upwards, so nextEntry counts down while the slots are reused
// in turn. The list is static, so results can be inserted without a mode object, and its marked
// index decides where the scrolling stops.
TaRankingList TimeAttackRankingMode::ranking;

namespace {

constexpr int32_t kKeep = -999;
// The rows: where they stand, the screen's bottom that deletes them and
// the y from which the marked row counts as in view.
constexpr int32_t kRowX = 40, kScreenBottom = 480, kInView = 160;
// A height is also the distance to the row below: a new row's top is the top of the last one less
// the new row's own height.
constexpr int32_t kTopRowHeight = 160, kRowHeight = 60;
// The places shown with plates of their own (1 to 3).
constexpr int32_t kTopPlaces = 3;
constexpr int32_t kTextW = 580, kTextH = 160;
constexpr int32_t kPlatePriority = 11, kFramePriority = 12, kTextPriority = 10;
// TimeAttackRank.spr: the top plates (animation 0), the digits (1), the
// top rows' frames (4); the other rows' plate and frame.
constexpr int32_t kAnimPlates = 0, kAnimDigits = 1, kAnimFrames = 4;
constexpr int32_t kRowPlateFrame = 24, kRowFrameFrame = 30;
// The pulse of the marked row's frame.
constexpr int32_t kPulseMode = 128;

// A negative handle means nothing is loaded. Setting it to -1 makes a second call do nothing.
void FreeSprite(int32_t* n) {
    if (*n >= 0)
        Spr_Free(*n, 1);
    *n = -1;
}

// Null for a part whose task is gone or was never made, so callers test the result before they
// touch the sprite.
SpriteObject* Object(const TaskRef& ref) {
    Task* t = TASK_Resolve(ref);
    return t ? SprObj_Get(TASK_MainSprite(t)) : nullptr;
}

void DeleteTask(TaskRef& ref) {
    if (Task* t = TASK_Resolve(ref))
        TASK_Delete(t);
    ref = TaskRef();
}

bool Held() {
    return Inp_MenuKey(GameInput, AdvMouse.buttons, 0, 2) != 0;
}

// In the order of TaRankingState, for example Leave at 1 for TARANK_LEAVE. A new state needs its
// enum value and its entry here at the same position.
int (*const kStates[TARANK_STATES])(TimeAttackRankingMode*) = {
    [](TimeAttackRankingMode* m) { return m->Unused(); },
    [](TimeAttackRankingMode* m) { return m->Leave(); },
    [](TimeAttackRankingMode* m) { return m->Prepare(); },
    [](TimeAttackRankingMode* m) { return m->Scroll(); },
    [](TimeAttackRankingMode* m) { return m->Clear(); },
    [](TimeAttackRankingMode* m) { return m->Wait(); },
};

}  // namespace

// ---------------------------------------------------------------------------
// The list and its file.

std::string TaRanking_FileText(const std::vector<RankEntry>& entries) {
    std::string text;
    // Four 32-bit numbers take at most 11 characters each; with the separators, CR LF and the
    // final zero that is 51, so no line is cut.
    char line[64];
    for (const RankEntry& e : entries) {
        std::snprintf(line, sizeof line, "%d,%d,%d,%d;\r\n", e.rank, e.defeats, e.c1, e.c2);
        text += line;
    }
    return text;
}

std::string TaRanking_InsertText(int32_t c1, int32_t c2, int32_t defeats, int32_t marked) {
    return "insert " + std::to_string(c1) + " " + std::to_string(c2) + " " +
           std::to_string(defeats) + " marked " + std::to_string(marked);
}

int TaRankingList::Insert(int32_t c1, int32_t c2, int32_t defeats, const char* path) {
    entries.push_back({0, defeats, c1, c2});
    // The sort must be stable: the entry appended last then lands behind older ones of equal
    // defeats, and the loop below, which keeps the last match, marks the new entry rather than an
    // older twin.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RankEntry& a, const RankEntry& b) { return a.defeats > b.defeats; });
    // Equal defeats share the place of the first of them; the place after
    // them skips as many as shared it.
    int32_t previous = -1, shared = 0, place = 0;
    // For 50, 40, 40, 30: the first two take places 0 and 1 and leave place at 2; the second 40
    // copies 1 and sets shared to 1; 30 then adds shared to place and gets 3.
    for (size_t i = 0; i < entries.size(); ++i) {
        RankEntry& e = entries[i];
        if (e.defeats == defeats && e.c1 == c1 && e.c2 == c2)
            marked = int32_t(i);
        if (i > 0 && e.defeats == previous) {
            e.rank = entries[i - 1].rank;
            ++shared;
        } else {
            place += shared;
            shared = 0;
            e.rank = place++;
        }
        previous = e.defeats;
    }
    Host_Trace("ranking", TaRanking_InsertText(c1, c2, defeats, marked));
    return Write(path);
}

int TaRankingList::Write(const char* path) const {
    const std::string text = TaRanking_FileText(entries);
    return Record_WriteBytes(path, reinterpret_cast<const uint8_t*>(text.data()),
                             uint32_t(text.size()));
}

// ---------------------------------------------------------------------------
// The screen.

void TimeAttackRankingMode::Insert(int32_t c1, int32_t c2, int32_t defeats) {
    ranking.Insert(c1, c2, defeats, TA_RANKING_FILE);
}

void TimeAttackRankingMode::ResetForTest() {
    for (TaRankRow& r : rows)
        DeleteRow(r);
    FreeSprite(&rankFile);
    FreeSprite(&resultFile);
    FreeSprite(&miniFile);
    ranking = TaRankingList();
    state = 0;
    frames = 0;
    subState = 0;
    lastRow = scrollSpeed = nextEntry = highlight = 0;
}

void TimeAttackRankingMode::Start(int32_t highlightArg) {
    rankFile = MenuTask_LoadSpriteFile(TA_RANK_SPRITE_FILE);
    resultFile = MenuTask_LoadSpriteFile(TA_RESULT_SPRITE_FILE);
    miniFile = MenuTask_LoadSpriteFile(TA_RANK_MINI_FILE);
    Begin();
    frames = 0;
    // With no entries there is no row to stop at. Going through Leave still frees the three sprite
    // files loaded above.
    if (ranking.entries.empty()) {
        state = TARANK_LEAVE;
        TraceState();
        return;
    }
    highlight = highlightArg;
    // This overwrites the mark of the last insert in the shared list. A single entry has no index
    // 1, and a mark without a row would keep Scroll from ever ending.
    if (highlight == 0)
        ranking.marked = ranking.entries.size() == 1 ? 0 : 1;
    for (TaRankRow& r : rows) {
        DeleteRow(r);
        r.free = true;
    }
    ScreenCapture.Capture();
    ScreenCapture.FadeTo(31, 16, 60);
    subState = 0;
    state = TARANK_PREPARE;
    TraceState();
}

int TimeAttackRankingMode::RunState() {
    return Mode_RunHandler(this, kStates);
}

int32_t TimeAttackRankingMode::Speed(int32_t heldSpeed) const {
    if (Held())
        return heldSpeed;
    // With marked 3, a next entry of 14 gives 11 and speed 40, 8 gives 20, 6 gives 10 and 5 gives
    // 5. Once the marked row is made the distance is negative and the speed stays 5.
    const int32_t d = nextEntry - ranking.marked;
    return d > 10 ? 40 : d > 4 ? 20 : d > 2 ? 10 : 5;
}

void TimeAttackRankingMode::Release() {
    FreeSprite(&rankFile);
    FreeSprite(&resultFile);
    FreeSprite(&miniFile);
}

int TimeAttackRankingMode::Unused() {
    return 0;
}

int TimeAttackRankingMode::Leave() {
    ScreenCapture.Release();
    Release();
    return 2;
}

int TimeAttackRankingMode::Prepare() {
    // Set before the call to Speed, which measures the distance from nextEntry.
    nextEntry = int32_t(ranking.entries.size()) - 1;
    scrollSpeed = Speed(50);
    lastRow = 0;
    frames = 0;
    subState = 0;
    state = TARANK_SCROLL;
    return 1;
}

int TimeAttackRankingMode::Scroll() {
    bool inView = false;
    for (TaRankRow& r : rows) {
        SpriteObject* plate = Object(r.plate);
        if (!plate)
            continue;
        // The three parts move by the same step; from here on the plate's y alone stands for the
        // whole row.
        for (TaskRef* ref : {&r.plate, &r.text, &r.frame})
            if (SpriteObject* o = Object(*ref))
                o->y += scrollSpeed;
        // Freed before the slot test further down, so a slot given up in this call can take a new
        // row in the same call.
        if (plate->y >= kScreenBottom) {
            DeleteRow(r);
            r.free = true;
        } else if (r.entry == ranking.marked && plate->y >= kInView) {
            inView = true;
        }
    }
    if (inView) {
        frames = 0;
        state = TARANK_WAIT;
        return 1;
    }
    // Before the first row there is no plate and top is 0, so that row starts just above the
    // screen, at -60 or, for a top place, at -160.
    const SpriteObject* last = Object(rows[lastRow].plate);
    const int32_t top = last ? last->y : 0;
    if (nextEntry >= 0) {
        // Entry n reuses the slot of entry n + 9. When the newest ordinary row has its top at 0 or
        // below, the one eight rows under it is at least 480 down and already deleted, so nine
        // slots are enough.
        const int32_t k = nextEntry % TA_RANK_ROWS;
        if (top >= 0 && rows[k].free) {
            MakeRow(k, nextEntry, top);
            lastRow = k;
            --nextEntry;
        }
    }
    // Used by the next call. At most one row is made per call, so a speed above the 60 of an
    // ordinary row would let the rows outrun their supply and leave a gap at the top.
    scrollSpeed = Speed(60);
    return 0;
}

int TimeAttackRankingMode::Wait() {
    if (!Inp_MenuKey(GameInput, AdvMouse.buttons, 0, 0))
        return 0;
    frames = 0;
    state = TARANK_CLEAR;
    return 1;
}

int TimeAttackRankingMode::Clear() {
    for (TaRankRow& r : rows)
        if (TASK_Resolve(r.plate)) {
            DeleteRow(r);
            r.free = true;
        }
    frames = 0;
    subState = 0;
    state = TARANK_LEAVE;
    return 1;
}

// Leaves the free flag to the caller: MakeRow empties a slot with this and then claims it, the
// others release it.
void TimeAttackRankingMode::DeleteRow(TaRankRow& row) {
    DeleteTask(row.plate);
    DeleteTask(row.text);
    DeleteTask(row.frame);
    row.entry = -1;
}

void TimeAttackRankingMode::MakeRow(int32_t k, int32_t e, int32_t top) {
    const RankEntry& entry = ranking.entries[size_t(e)];
    // Judged by place, not by index, so tied entries all get the large plate: places 0, 1, 1 are
    // three top rows, and a following place 3 is an ordinary one.
    const bool topPlace = entry.rank < kTopPlaces;
    const int32_t y = top - (topPlace ? kTopRowHeight : kRowHeight);
    const int32_t plateFrame =
        topPlace ? MenuTask_AnimBase(rankFile, kAnimPlates) + entry.rank : kRowPlateFrame;
    const int32_t frameFrame =
        topPlace ? MenuTask_AnimBase(rankFile, kAnimFrames) + entry.rank : kRowFrameFrame;
    TaRankRow& row = rows[k];
    DeleteRow(row);
    row.free = false;
    row.entry = e;
    Task* plate = TASK_CreateSprite(rankFile, plateFrame, kRowX, y, kPlatePriority, TASK_VOID);
    row.plate = TASK_Ref(plate);
    Task* text = TASK_CreateSurface(kTextW, kTextH, kRowX, y, kTextPriority, TASK_PARTS);
    row.text = TASK_Ref(text);
    Task* frame = TASK_CreateSprite(rankFile, frameFrame, kRowX, y, kFramePriority, TASK_VOID);
    row.frame = TASK_Ref(frame);

    if (Surface* s = MenuTask_Surface(text)) {
        Surf_Fill(s, nullptr, 0);
        const int32_t digits = MenuTask_AnimBase(rankFile, kAnimDigits);
        if (topPlace) {
            Spr_DrawNumber(s, 400, 65, rankFile, digits, 40, entry.defeats, 2, 1, 1);
            TaResult_DrawPortrait(s, resultFile, entry.c1, 230, 45);
            if (entry.c2 != -1)
                TaResult_DrawPortrait(s, resultFile, entry.c2, 300, 45);
        } else {
            Spr_DrawNumber(s, 30, 0, rankFile, digits, 40, entry.rank + 1, 3, 1, 1);
            Spr_DrawNumber(s, 400, 0, rankFile, digits, 40, entry.defeats, 2, 1, 1);
            TaResult_DrawIcon(s, miniFile, entry.c1, 230, 5);
            if (entry.c2 != -1)
                TaResult_DrawIcon(s, miniFile, entry.c2, 300, 5);
        }
    }
    // The frame's blend runs to 40, holds, runs to 20 and repeats without end. All steps share
    // slot 0 so that they follow one another; kKeep starts each from the current level.
    if (highlight != 0 && e == ranking.marked && frame) {
        Exec_AddBlend(frame, 0, kPulseMode, kKeep, 40, 30);
        Exec_AddWait(frame, 0, 30);
        Exec_AddBlend(frame, 0, kPulseMode, kKeep, 20, 30);
        Exec_AddLoop(frame, 0, -1, 0);
    }
}
