#include "modes/rankgrade.h"

#include <algorithm>

namespace {

// Every value a row shows is counted up to four digits.
constexpr int64_t kMaxValue = 9999;

// Steps per 24 pixels of the time bar, by difficulty 0 to 3.
constexpr int64_t kTimeDivisor[4] = {1800, 2250, 2500, 1200};
// The difficulty whose divisor a setting outside 0 to 3 takes: normal, the
// settings' default.
constexpr int32_t kNormalDifficulty = 1;

// How much of each row's target the total takes, in percent.
constexpr int32_t kCheckWeights[RANKCHECK_ROWS - 1] = {150, 100, 80, 90, 80, 125};
constexpr int32_t kResultWeights[RANKRESULT_ROWS - 1] = {150, 100, 120, 80, 90, 80, 125};

int32_t Value(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, 0, kMaxValue));
}

int32_t Grade(int64_t target) {
    return int32_t(std::clamp<int64_t>(target / 24, 0, RANK_TOP_GRADE));
}

// A row whose target is value x 24 / per.
RankRow Scaled(int32_t input, int32_t per) {
    const int32_t value = Value(input);
    const int32_t target = value * 24 / per;
    return {value, target, Grade(target)};
}

RankRow Defeats(int32_t defeats) {
    const int32_t value = Value(defeats);
    return {value, value * 21, std::clamp(value - 1, 0, int32_t(RANK_TOP_GRADE))};
}

// The life left in percent, and twice that as the bar. Without a maximum
// life (no player actor) the row is 0. A life above 9999 % counts as
// 9999 %, as any value, and its bar as twice that.
RankRow Life(int32_t life, int32_t maxLife) {
    if (maxLife <= 0)
        return {0, 0, 0};
    const int64_t target = std::clamp<int64_t>(int64_t(life) * 200 / maxLife, 0, 2 * kMaxValue);
    return {Value(int64_t(life) * 100 / maxLife), int32_t(target), Grade(target)};
}

// The rows both screens grade: defeats and life, then combo hits, combo
// damage, score and best combo from row counts on.
void SharedRows(const RankInputs& in, RankGrades* g, int32_t counts) {
    g->row[0] = Defeats(in.defeats);
    g->row[1] = Life(in.life, in.maxLife);
    g->row[counts] = Scaled(in.hits, 20);
    g->row[counts + 1] = Scaled(in.damage, 30);
    g->row[counts + 2] = Scaled(in.score, 20);
    g->row[counts + 3] = Scaled(in.combo, 30);
}

// The total of rows 0 to count - 1 as the row after them: their weighted
// targets summed and divided by one less than their number.
void Total(RankGrades* g, const int32_t* weights, int32_t count) {
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i)
        sum += int64_t(g->row[i].target) * weights[i] / 100;
    const int32_t target = int32_t(sum / (count - 1));
    g->row[count] = {target, target, Grade(target)};
    g->rows = count + 1;
    g->result = g->row[count].grade;
}

}  // namespace

RankGrades Rank_GradeCheck(const RankInputs& in) {
    RankGrades g{};
    SharedRows(in, &g, 2);
    Total(&g, kCheckWeights, RANKCHECK_ROWS - 1);
    return g;
}

RankGrades Rank_GradeResult(const RankInputs& in) {
    RankGrades g{};
    SharedRows(in, &g, 3);
    // The clear time: the bar loses 24 pixels for every divisor's worth of
    // steps, from 240 and within 0 to 196; a lost trial has no time bar.
    const bool known = in.difficulty >= 0 && in.difficulty <= 3;
    const int64_t per = kTimeDivisor[known ? in.difficulty : kNormalDifficulty];
    const int32_t time =
        in.cleared ? int32_t(std::clamp<int64_t>(240 - int64_t(in.clock) * 24 / per, 0, 196)) : 0;
    g.row[2] = {in.clock, time, Grade(time)};
    Total(&g, kResultWeights, RANKRESULT_ROWS - 1);
    return g;
}

void Rank_ClockDigits(int32_t clock, int32_t digits[RANK_CLOCK_DIGITS]) {
    const int32_t c = std::max(clock, 0);
    const int32_t minutes = c % 216000 / 3600;
    const int32_t r = c % 216000 % 3600;
    digits[0] = c / 2160000 % 10;
    digits[1] = c / 216000 % 10;
    digits[2] = minutes / 10;
    digits[3] = minutes % 10;
    digits[4] = r / 600;
    digits[5] = r / 60 % 10;
    digits[6] = r % 60 / 10;
    digits[7] = r % 60 % 10;
}

std::string Rank_InputText(const RankInputs& in, bool withClock) {
    std::string text = "input defeats " + std::to_string(in.defeats) + " life " +
                       std::to_string(in.life) + " max " + std::to_string(in.maxLife) + " hits " +
                       std::to_string(in.hits) + " damage " + std::to_string(in.damage) +
                       " score " + std::to_string(in.score) + " combo " + std::to_string(in.combo);
    if (withClock)
        text +=
            " clock " + std::to_string(in.clock) + " difficulty " + std::to_string(in.difficulty);
    return text;
}

std::string Rank_RowText(const RankGrades& g, int32_t r) {
    return "row " + std::to_string(r) + " target " + std::to_string(g.row[r].target) + " grade " +
           std::to_string(g.row[r].grade);
}
