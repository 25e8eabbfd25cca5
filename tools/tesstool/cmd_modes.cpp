// tesstool survival, rank, scrollbar, ranking: the battle modes'
// computations from the shell: the survival waves of given rounds, the rank
// screens' grades of given trial results, the list menus' scroll bar and
// the time attack ranking of given results.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "modes/menuscrollbar.h"
#include "modes/rankgrade.h"
#include "modes/survivalwaves.h"
#include "modes/taranking.h"
#include "tools/tesstool/commands.h"

namespace {

// Runs the battle modes' own code on numbers typed at the shell and prints the text that code
// formats. ReadNumbers is the shared gate: a command parses its words to 32-bit values before it
// calls any mode code, so a malformed command line prints the usage text and returns 2 with
// nothing computed. After that a command returns 1 when the mode code refuses an input or cannot
// write its file, and 0 otherwise. The survival and ranking commands work through a list and stop
// at the first failure, so the lines already printed stand.
int SurvivalUsage() {
    std::fputs(
        "usage: tesstool survival wave ROUND...\n"
        "prints 'survival wave ROUND AGGxCOUNT@SCALE ...' for each round (counted\n"
        "from 0): the enemies of each aggregate in its wave, in aggregate order,\n"
        "and their scale (256 = 1.0). A negative round is refused (exit 1).\n",
        stderr);
    return 2;
}

int RankUsage() {
    std::fputs(
        "usage: tesstool rank check D L M H G S C\n"
        "       tesstool rank result D L M H G S C K Y\n"
        "grades a trial's result as the rank check or the rank result screen does:\n"
        "defeats D, life L of max life M, combo hits H, combo damage G, score S,\n"
        "best combo C; the result adds the clock K in steps and the difficulty Y\n"
        "and grades a clear. Prints the inputs as 'rank input ...', then\n"
        "'rank row R target T grade G' for each row; the last row is the total.\n",
        stderr);
    return 2;
}

int ScrollbarUsage() {
    std::fputs(
        "usage: tesstool scrollbar TOP BOTTOM PAGE TOTAL [--drag Y]\n"
        "lays out the list menus' scroll bar between the arrows at TOP and\n"
        "BOTTOM for a list of TOTAL entries, PAGE visible, at position 0, drags\n"
        "the thumb's top to Y when given, and prints\n"
        "'track T thumb H top Y position P': the track's length, the thumb's\n"
        "length, the track's top and the position. A track shorter than one\n"
        "pixel is refused (exit 1).\n",
        stderr);
    return 2;
}
int RankingUsage() {
    std::fputs(
        "usage: tesstool ranking C1,C2,D... --out FILE\n"
        "enters each time attack result (characters C1 and C2, C2 -1 for none, and\n"
        "D defeats) in turn into a ranking that starts empty, as at every program\n"
        "start, by the game's insert: prints its 'ranking insert C1 C2 D marked I'\n"
        "line and writes FILE by the game's writer after each insert. A write that\n"
        "fails: a line on the standard error, exit 1.\n",
        stderr);
    return 2;
}

// The words of args from first on as 32-bit decimal numbers; false when one
// is not.
bool ReadNumbers(const ToolArgs& args, size_t first, std::vector<int32_t>* out) {
    // Numbers are appended: out is not cleared, and after a failure it still holds the words read
    // before the bad one.
    for (size_t i = first; i < args.size(); ++i) {
        const char* text = args[i].c_str();
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(text, &end, 10);
        // end == text catches a word with no digits, *end catches a tail as in "12x", and errno
        // catches a value too big for long long. The range test is still needed: 2147483648 fits
        // long long but not int32_t.
        if (end == text || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
            return false;
        out->push_back(int32_t(v));
    }
    return true;
}

}  // namespace

int Cmd_Survival(const ToolArgs& args) {
    std::vector<int32_t> rounds;
    // At least one round must follow "wave". All are parsed here, so a bad word at the end still
    // prints no waves.
    if (args.size() < 2 || args[0] != "wave" || !ReadNumbers(args, 1, &rounds))
        return SurvivalUsage();
    Survival_FillTables();
    SurvivalWaveSet wave;
    for (const int32_t round : rounds) {
        // For rounds 0 -1 2, round 0 is printed, -1 ends the command with 1, and 2 is not tried.
        if (!SurvivalWave(&wave, round)) {
            std::fprintf(stderr, "tesstool survival: round %d refused\n", round);
            return 1;
        }
        std::puts(Survival_WaveText(wave, round).c_str());
    }
    return 0;
}

int Cmd_Rank(const ToolArgs& args) {
    std::vector<int32_t> n;
    const bool check = !args.empty() && args[0] == "check";
    const bool result = !args.empty() && args[0] == "result";
    // The word itself plus seven numbers makes 8 for check, and plus nine makes 10 for result.
    // This is what lets n[7] and n[8] be read below, in the result branch alone.
    if ((!check || args.size() != 8) && (!result || args.size() != 10))
        return RankUsage();
    if (!ReadNumbers(args, 1, &n))
        return RankUsage();
    RankInputs in;
    in.defeats = n[0];
    in.life = n[1];
    in.maxLife = n[2];
    in.hits = n[3];
    in.damage = n[4];
    in.score = n[5];
    in.combo = n[6];
    RankGrades g;
    if (result) {
        in.clock = n[7];
        in.difficulty = n[8];
        in.cleared = 1;
        g = Rank_GradeResult(in);
    } else {
        g = Rank_GradeCheck(in);
    }
    std::printf("rank %s\n", Rank_InputText(in, result).c_str());
    // The grader sets the number of rows, so the loop follows g.rows and not a fixed count.
    for (int32_t r = 0; r < g.rows; ++r)
        std::printf("rank %s\n", Rank_RowText(g, r).c_str());
    return 0;
}

int Cmd_Scrollbar(const ToolArgs& args) {
    std::vector<int32_t> n;
    // This runs before the word count is checked, so min keeps the end of the copied range inside
    // args when fewer than four words are given.
    ToolArgs numbers(args.begin(), args.begin() + std::min<size_t>(args.size(), 4));
    const bool drag = args.size() == 6 && args[4] == "--drag";
    // The count is tested first, so once this passes n holds exactly four numbers.
    if ((args.size() != 4 && !drag) || !ReadNumbers(numbers, 0, &n))
        return ScrollbarUsage();
    std::vector<int32_t> y;
    if (drag && (!ReadNumbers(ToolArgs{args[5]}, 0, &y)))
        return ScrollbarUsage();
    MenuScrollBar bar;
    // The command line gives PAGE before TOTAL, but the call passes n[3] ahead of n[2]. Keep the
    // swap when touching the arguments.
    if (!bar.Layout(0, n[0], n[1], n[3], n[2], 0)) {
        std::fprintf(stderr, "tesstool scrollbar: the track is %d pixels long\n", bar.trackLength);
        return 1;
    }
    // The drag needs the lengths that Layout has just set, so it comes after the refusal test and
    // before the line is printed.
    if (drag)
        bar.DragTo(y[0]);
    std::printf("track %d thumb %d top %d position %d\n", bar.trackLength, bar.thumbLength,
                bar.trackTop, bar.position);
    return 0;
}
int Cmd_Ranking(const ToolArgs& args) {
    std::vector<std::vector<int32_t>> results;
    std::string out;
    for (size_t i = 0; i < args.size(); ++i) {
        // --out may stand anywhere, and the last one given wins. As the final word it has no
        // value, is split as a result instead, and ends in the usage text.
        if (args[i] == "--out" && i + 1 < args.size()) {
            out = args[++i];
            continue;
        }
        ToolArgs words;
        std::string text = args[i];
        // Each pass cuts off the text before the first comma; what remains is the last word.
        // "3,-1,5" gives "3" and "-1" here and "5" after the loop. "3,-1," leaves an empty third
        // word, which ReadNumbers refuses.
        for (size_t comma; (comma = text.find(',')) != std::string::npos;) {
            words.push_back(text.substr(0, comma));
            text.erase(0, comma + 1);
        }
        words.push_back(text);
        std::vector<int32_t> result;
        if (words.size() != 3 || !ReadNumbers(words, 0, &result))
            return RankingUsage();
        results.push_back(result);
    }
    // The ranking is touched only after all words have parsed, so a bad result late in the list
    // leaves FILE unwritten.
    if (out.empty() || results.empty())
        return RankingUsage();
    TaRankingList ranking;
    for (const std::vector<int32_t>& r : results) {
        // Insert also writes the file, and ok reports that write. The line below is printed before
        // ok is tested, so an insert whose write failed still shows its mark.
        const int ok = ranking.Insert(r[0], r[1], r[2], out.c_str());
        std::printf("ranking %s\n", TaRanking_InsertText(r[0], r[1], r[2], ranking.marked).c_str());
        if (!ok) {
            std::fprintf(stderr, "tesstool ranking: %s could not be written\n", out.c_str());
            return 1;
        }
    }
    return 0;
}
