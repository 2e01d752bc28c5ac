/*
 * Checks day numbers, date keys, the copying of dogs and the reading of numbers from text. Date
 * texts are rearranged into keys, and DAYNUM turns a key into a day count that is compared with
 * one made by chrono. LOADDOG and STOREDOG move a dog between dog_table and the shared work_dog.
 * The day and dog tests call records_reset first, so that they start from known state.
 */
#include "model/records.h"

#include <gtest/gtest.h>

#include <chrono>

#include "runtime/numtext.h"

namespace {

// Day number of a calendar date counted independently: 1 January 1980 is day 1.
int calendar_day(int y, unsigned m, unsigned d) {
    using namespace std::chrono;
    // The difference is 0 on the first day itself, hence the 1 added: 1 March 1980 is 31 + 29 days
    // later and so day 61.
    return (sys_days{year{y} / month{m} / day{d}} - sys_days{year{1980} / January / 1}).count() + 1;
}

}  // namespace

TEST(DayNumber, FixedPointsAndFourDigitYears) {
    records_reset();
    struct Case {
        const char* key;
        int day;
    } cases[] = {
        {"010180", 1},
        {"030180", 61},
        {"123180", 366},
        {"010181", 367},
        {"100193", calendar_day(1993, 10, 1)},
        {"10011993", calendar_day(1993, 10, 1)},
        {"082393", calendar_day(1993, 8, 23)},
        {"071993", calendar_day(1993, 7, 19)},
    };
    for (const auto& c : cases) EXPECT_EQ(DAYNUM(c.key), c.day) << c.key;
}

// Two-digit years 80 to 99 fall in the 1900s and 00 to 79 in the 2000s, so "123179" is the last
// day of the window and "010180" its first. A four-digit year is taken as written.
TEST(DayNumber, CenturyWindowCountsOnPast1999WithTwoThousandALeapYear) {
    records_reset();
    struct Case {
        const char* key;
        int y;
        unsigned m, d;
    } cases[] = {
        {"010100", 2000, 1, 1},   {"022900", 2000, 2, 29},  {"030100", 2000, 3, 1},   {"123199", 1999, 12, 31},
        {"122226", 2026, 12, 22}, {"01012026", 2026, 1, 1}, {"123179", 2079, 12, 31}, {"010180", 1980, 1, 1},
    };
    for (const auto& c : cases) {
        long expect = calendar_day(c.y, c.m, c.d);  // past 09/17/2069 too: 32-bit day numbers
        EXPECT_EQ(DAYNUM(c.key), expect) << c.key;
    }
    EXPECT_EQ(DAYNUM("010100") - DAYNUM("123199"), 1);
    EXPECT_EQ(DAYNUM("010105"), DAYNUM("01012005"));
}

TEST(DayNumber, BlankDateLiesFarInThePast) {
    records_reset();
    // That is -29220, below the number of any date in the window, and an empty key gives the same.
    EXPECT_EQ(DAYNUM(key_mmddyy("  /  /  ")), -80 * 365 - 20);
    EXPECT_EQ(DAYNUM(""), -80 * 365 - 20);
}

TEST(DateKeys, RearrangeTheDateText) {
    EXPECT_EQ(key_mmddyy("08/23/93"), "082393");
    EXPECT_EQ(key_yymmdd("08/23/93"), "930823");
    EXPECT_EQ(key_yymmdd("  /  /  "), "      ");
    // The 2 stands where the second slash belongs, so it is skipped and the day and year come out
    // blank.
    EXPECT_EQ(key_mmddyy("1/2"), std::string("1/") + "    ");  // short texts are padded, never overrun
}

TEST(DogCopies, LoadRoundsHalvesToEvenAndStoreFixesWidths) {
    records_reset();
    DogRecord& r = dog_table[3];
    r.weight = 65;
    r.rating1 = 2.5f;
    r.rating2 = 3.5f;
    r.high_class = 4;
    r.race_class = 5;
    r.odds_text = "9-2 ";
    race.current_dog = 3;
    work_dog.odds_text = "keep";
    LOADDOG();
    EXPECT_EQ(work_dog.weight, 65);
    EXPECT_EQ(work_dog.rating1, 2);
    EXPECT_EQ(work_dog.rating2, 4);
    EXPECT_EQ(work_dog.high_class, 4);
    EXPECT_EQ(work_dog.race_class, 5);
    EXPECT_EQ(work_dog.odds_text, "keep");  // the odds text is not copied

    work_dog.dog_name = "5 A Name Much Longer Than Twenty-Nine Characters";
    work_dog.sex = "M";
    work_dog.last_raced = "08/01/93";
    work_dog.custom_yn[2] = "";
    // Slot 5 starts unmarked, so the 1 found later comes from STOREDOG, which writes to the slot
    // it is given and not to current_dog.
    EXPECT_EQ(dog_table[5].scored_flag, 0);
    STOREDOG(5);
    const DogRecord& s = dog_table[5];
    EXPECT_EQ(s.dog_name, "5 A Name Much Longer Than Twe");
    EXPECT_EQ(s.dog_name.size(), 29u);
    EXPECT_EQ(s.odds_text, "3-1 ");
    EXPECT_EQ(s.scored_flag, 1);
    EXPECT_EQ(s.weight, 65.0f);
    EXPECT_EQ(s.rating1, 2.0f);
    EXPECT_EQ(s.custom_yn[2], " ");
    EXPECT_EQ(s.last_raced, "08/01/93");
}

// The whole text must be one number: outer blanks, a sign, decimals and an exponent pass, but
// "12abc" and "1 2" are refused.
TEST(NumberText, WholeNumbersOnly) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {
        {" 50 ", true, 50},     {".5", true, .5},      {" .5 ", true, .5}, {"-12", true, -12}, {"+3", true, 3},
        {"30.62", true, 30.62}, {" 1E+07", true, 1e7}, {"", false, 0},     {"  ", false, 0},   {"abc", false, 0},
        {"12abc", false, 0},    {"-", false, 0},       {".", false, 0},    {"1 2", false, 0},  {"5.", true, 5},
    };
    for (const auto& c : cases) {
        // No row expects -1, so an accepted text that left the value unset would fail.
        double v = -1;
        EXPECT_EQ(number_text(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}
