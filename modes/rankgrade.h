// The grading of the two rank screens: the rank check after a solo trial
// (seven rows) and the rank result after a team trial (eight rows, a clear
// time among them). Each row has the value it shows, the width its bar grows
// to and a grade 0 to 6; the grade of the last row (the total) is the result
// the screen hands to the scenario in GameVars entry 35. Pure computations:
// the screens animate what these return.
#pragma once

#include <cstdint>
#include <string>

enum : int32_t {
    RANKCHECK_ROWS = 7,
    RANKRESULT_ROWS = 8,
    RANK_MAX_ROWS = 8,
    // The highest grade (grade pictures 0 to 6).
    RANK_TOP_GRADE = 6,
    // The eight digits of a clear time (hours, minutes, seconds and
    // sixtieths, two each).
    RANK_CLOCK_DIGITS = 8,
};

// What a trial leaves for its rank screen. life and maxLife are the player
// actor's life at the end and its maximum life; a maximum life of 0 or less
// (no player actor) grades the life row as 0. clock (the step clock, 60 a
// second), difficulty (the settings' 0 to 3) and cleared are read by the
// rank result only.
struct RankInputs {
    int32_t defeats = 0;
    int32_t life = 0;
    int32_t maxLife = 0;
    int32_t hits = 0;    // the combo record's most hits
    int32_t damage = 0;  // the combo record's most damage
    int32_t score = 0;
    int32_t combo = 0;  // the trial's best combo
    int32_t clock = 0;
    int32_t difficulty = 0;
    int32_t cleared = 0;
};

// One row: the value shown (0 to 9999, except the time row's, the clock,
// and the total's, its target without a limit), the bar target and the
// grade.
struct RankRow {
    int32_t value;
    int32_t target;
    int32_t grade;
};

struct RankGrades {
    int32_t rows;  // RANKCHECK_ROWS or RANKRESULT_ROWS
    RankRow row[RANK_MAX_ROWS];
    int32_t result;  // the total's grade, for GameVars entry 35
};

// The rank check's rows: defeats, life, combo hits, combo damage, score,
// best combo and the total.
RankGrades Rank_GradeCheck(const RankInputs& in);

// The rank result's rows: defeats, life, clear time, combo hits, combo
// damage, score, best combo and the total.
RankGrades Rank_GradeResult(const RankInputs& in);

// The digits of a clock in steps as the rank result shows it: hour tens and
// ones, minute tens and ones, second tens and ones, sixtieth tens and ones.
// Hours wrap at 100; a negative clock shows as 0.
void Rank_ClockDigits(int32_t clock, int32_t digits[RANK_CLOCK_DIGITS]);

// The text of the inputs as the screens trace them and tesstool prints
// them: "input defeats D life L max M hits H damage G score S combo C", the
// rank result's (withClock) with " clock K difficulty Y" added.
std::string Rank_InputText(const RankInputs& in, bool withClock);
// The text of row r: "row R target T grade G".
std::string Rank_RowText(const RankGrades& g, int32_t r);
