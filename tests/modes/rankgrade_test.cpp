// The rank screens' grading: the rows of the rank check and the rank result
// from a trial's result, and the clear time's digits.

#include "modes/rankgrade.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// One line of the grading table: which entry point to call, its inputs, and the target and grade
// expected for each row in screen order. The last element of both lists is the total, so a rank
// check needs seven elements and a rank result, which adds the time row third, needs eight.
struct GradeCase {
    const char* what;
    bool result;  // the rank result (else the rank check)
    RankInputs in;
    std::vector<int32_t> targets;
    std::vector<int32_t> grades;
};

// The leading arguments are defeats, life, max life, hits, damage, score and combo. The rank check
// cases leave out the last three, which only the rank result cases vary.
RankInputs Inputs(int32_t d, int32_t l, int32_t m, int32_t h, int32_t g, int32_t s, int32_t c,
                  int32_t clock = 0, int32_t difficulty = 0, int32_t cleared = 1) {
    RankInputs in;
    in.defeats = d;
    in.life = l;
    in.maxLife = m;
    in.hits = h;
    in.damage = g;
    in.score = s;
    in.combo = c;
    in.clock = clock;
    in.difficulty = difficulty;
    in.cleared = cleared;
    return in;
}

TEST(RankGrade, RowsTargetsAndGrades) {
    // In the first case 4 defeats give 84 (21 each), half life gives 100 (twice the percentage),
    // 60 hits give 72 (6/5) and 300 damage gives 240 (4/5). The total weighs the bars again, each
    // rounded down: 126 + 100 + 57 + 216 + 192 + 30 = 721. It divides by 5 in the check and by 6
    // in the result, and a time bar of 0 still counts in the 6: 721 / 6 = 120 after ten hours.
    const GradeCase cases[] = {
        // 721 / 5 = 144.
        {"the worked example",
         false,
         Inputs(4, 50, 100, 60, 300, 200, 30),
         {84, 100, 72, 240, 240, 24, 144},
         {3, 4, 3, 6, 6, 1, 6}},
        {"no defeats",
         false,
         Inputs(0, 100, 100, 0, 0, 0, 0),
         {0, 200, 0, 0, 0, 0, 40},
         {0, 6, 0, 0, 0, 0, 1}},
        // 12345 counts as 9999: 11998 on its own and 9598 in the total.
        {"a score above 9999",
         false,
         Inputs(2, 30, 100, 10, 100, 12345, 12),
         {42, 60, 12, 80, 11998, 9, 1962},
         {1, 2, 0, 3, 6, 0, 6}},
        {"many defeats",
         false,
         Inputs(50, 0, 100, 0, 0, 0, 0),
         {1050, 0, 0, 0, 0, 0, 315},
         {6, 0, 0, 0, 0, 0, 6}},
        {"max life 0 (no player actor)",
         false,
         Inputs(3, 500, 0, 20, 20, 20, 20),
         {63, 0, 24, 16, 24, 16, 33},
         {2, 0, 1, 0, 1, 0, 1}},
        {"life below 0",
         false,
         Inputs(2, -40, 100, 1, 1, 1, 1),
         {42, 0, 1, 0, 1, 0, 12},
         {1, 0, 0, 0, 0, 0, 0}},
        // 2^31 - 1 life of 1: counts as 9999 % and twice that on the bar.
        {"life past any percentage",
         false,
         Inputs(5, INT32_MAX, 1, 0, 0, 0, 0),
         {105, 19998, 0, 0, 0, 0, 4031},
         {4, 6, 0, 0, 0, 0, 6}},
        // One minute at difficulty 0: 240 - 48; (126 + 100 + 230 + 57 + 216
        // + 192 + 30) / 6 = 158.
        {"a clear in one minute",
         true,
         Inputs(4, 50, 100, 60, 300, 200, 30, 3600, 0),
         {84, 100, 192, 72, 240, 240, 24, 158},
         {3, 4, 6, 3, 6, 6, 1, 6}},
        {"ten hours of clock",
         true,
         Inputs(4, 50, 100, 60, 300, 200, 30, 2160000, 1),
         {84, 100, 0, 72, 240, 240, 24, 120},
         {3, 4, 0, 3, 6, 6, 1, 5}},
        {"a clear at once, difficulty 3",
         true,
         Inputs(1, 100, 100, 5, 5, 5, 5, 0, 3),
         {21, 200, 196, 6, 4, 6, 4, 80},
         {0, 6, 6, 0, 0, 0, 0, 3}},
        {"12000 steps at difficulty 3",
         true,
         Inputs(1, 100, 100, 5, 5, 5, 5, 12000, 3),
         {21, 200, 0, 6, 4, 6, 4, 41},
         {0, 6, 0, 0, 0, 0, 0, 1}},
        {"12000 steps at difficulty 2",
         true,
         Inputs(1, 100, 100, 5, 5, 5, 5, 12000, 2),
         {21, 200, 125, 6, 4, 6, 4, 66},
         {0, 6, 5, 0, 0, 0, 0, 2}},
        {"a difficulty outside 0 to 3 is normal",
         true,
         Inputs(1, 100, 100, 5, 5, 5, 5, 12000, 7),
         {21, 200, 112, 6, 4, 6, 4, 63},
         {0, 6, 4, 0, 0, 0, 0, 2}},
        {"a lost trial has no time bar",
         true,
         Inputs(1, 100, 100, 5, 5, 5, 5, 100, 1, 0),
         {21, 200, 0, 6, 4, 6, 4, 41},
         {0, 6, 0, 0, 0, 0, 0, 1}},
        {"max life 0 in the result",
         true,
         Inputs(1, 50, 0, 5, 5, 5, 5, 100, 1),
         {21, 0, 196, 6, 4, 6, 4, 47},
         {0, 0, 6, 0, 0, 0, 0, 1}},
    };
    for (const GradeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const RankGrades g = c.result ? Rank_GradeResult(c.in) : Rank_GradeCheck(c.in);
        // A wrong row count ends the whole test here, before the loop below reads rows by that
        // count.
        ASSERT_EQ(g.rows, c.result ? RANKRESULT_ROWS : RANKCHECK_ROWS);
        std::vector<int32_t> targets, grades;
        for (int32_t r = 0; r < g.rows; ++r) {
            targets.push_back(g.row[r].target);
            grades.push_back(g.row[r].grade);
        }
        EXPECT_EQ(targets, c.targets);
        EXPECT_EQ(grades, c.grades);
        // The overall result is the grade of the total row, not a separate calculation.
        EXPECT_EQ(g.result, grades.back());
    }
}

// The caps apply to the numbers shown beside the bars: 12000 hits and a score of 12345 both show
// as 9999, and life shows as a percentage, 50 of 200 being 25.
TEST(RankGrade, ValuesShownAreCapped) {
    const RankGrades g = Rank_GradeCheck(Inputs(3, 50, 200, 12000, 300, 12345, 30));
    const int32_t values[] = {3, 25, 9999, 300, 9999, 30};
    for (int32_t r = 0; r < 6; ++r)
        EXPECT_EQ(g.row[r].value, values[r]) << "row " << r;
    // The total row has no input of its own, so it shows its target as its value.
    EXPECT_EQ(g.row[6].value, g.row[6].target);
    const RankGrades t = Rank_GradeResult(Inputs(3, 50, 200, 1, 1, 1, 1, 250000, 1));
    // Row 2 of the rank result carries the raw clock, which the cap of 9999 must not touch because
    // the digits are made from it.
    EXPECT_EQ(t.row[2].value, 250000);
}

TEST(RankGrade, ClockDigits) {
    struct Case {
        int32_t clock;
        std::vector<int32_t> digits;
    };
    // The digits are two each for hours, minutes, seconds and sixtieths, so an hour is 216000
    // steps and a minute 3600. One step below the hour, 215999, gives 00 59 59 59, and a negative
    // clock reads as zero.
    const Case cases[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
        // 1 h 2 min 3 s and 45 sixtieths.
        {216000 + 2 * 3600 + 3 * 60 + 45, {0, 1, 0, 2, 0, 3, 4, 5}},
        {215999, {0, 0, 5, 9, 5, 9, 5, 9}},
        {2160000, {1, 0, 0, 0, 0, 0, 0, 0}},
        // 123 hours: the tens digit wraps to a digit.
        {123 * 216000 + 59 * 3600, {2, 3, 5, 9, 0, 0, 0, 0}},
        {-5, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        int32_t d[RANK_CLOCK_DIGITS];
        Rank_ClockDigits(c.clock, d);
        EXPECT_EQ(std::vector<int32_t>(d, d + RANK_CLOCK_DIGITS), c.digits) << c.clock;
    }
}

}  // namespace
