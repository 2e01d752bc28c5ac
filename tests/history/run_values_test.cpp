// Each value form public sources write, read on its own, and the texts
// refused.
#include <gtest/gtest.h>

#include "history/history.h"
#include "history/run_values.h"
#include "test_support.h"

using namespace history;

// Slash dates are read day first, and a weekday, an ordinal ending, a comma or a time after the
// date changes nothing. Every text is compared with one day number, so a form that swapped day and
// month could not pass.
TEST(HistoryDates, EveryFormGivesTheSameDay) {
    const int32_t want = *day_of(2020, 2, 15);
    for (const char* text : {"2020-02-15", "2020-2-15", " 2020-02-15 ", "2020-02-15T19:30:00", "2020-02-15 00:00",
                             "15/02/2020", "15/2/2020", "Saturday 15th February 2020", "saturday 15th february 2020",
                             "15th February 2020", "15 Feb 2020", "Sat 15th Feb 2020", "15th February, 2020"})
        EXPECT_EQ(parse_date(text), want) << text;
    EXPECT_EQ(parse_date("1st March 2021"), day_of(2021, 3, 1));
    EXPECT_EQ(parse_date("22nd September 2019"), day_of(2019, 9, 22));
    // A leap day is accepted in a leap year; the next test has 29 February 2019 refused.
    EXPECT_EQ(parse_date("29/02/2020"), day_of(2020, 2, 29));
}

TEST(HistoryDates, NoRealDateIsRefused) {
    // Besides days the calendar lacks, the list holds 02/15/2020, which read day first would need
    // a month 15, a two-digit year, ISO order with slashes, and a made-up weekday. 1979-12-31 is
    // the day before day number 1, and 2080-01-01 is past the years accepted.
    for (const char* text : {"", "2020-02-30", "2019-02-29", "31/04/2020", "15/02/20", "02/15/2020", "2020/02/15",
                             "15th Febtober 2020", "15th February", "Funday 15th February 2020", "1979-12-31",
                             "2080-01-01", "15th February 2020 extra", "20200215"})
        EXPECT_EQ(parse_date(text), std::nullopt) << text;
}

TEST(HistoryDates, DayNumbersAndTheirTexts) {
    // Days count from 1, not 0, starting at 1 January 1980. That year is a leap year, so its last
    // day is 366 and 1 January 1981 is 367.
    EXPECT_EQ(day_of(1980, 1, 1), 1);
    EXPECT_EQ(day_of(1980, 12, 31), 366);
    EXPECT_EQ(day_of(1981, 1, 1), 367);
    const int32_t d = *day_of(2020, 2, 15);
    EXPECT_EQ(iso_date(d), "2020-02-15");
    // This text is month first with a two-digit year, unlike the slash dates parse_date takes, so
    // it cannot be read back through it.
    EXPECT_EQ(mmddyy_date(d), "02/15/20");
    EXPECT_EQ(mmddyy_date(*day_of(1999, 12, 31)), "12/31/99");
    // The difference is 2, not 1, because 29 February 2020 lies between.
    EXPECT_EQ(*day_of(2020, 3, 1) - *day_of(2020, 2, 28), 2);
}

TEST(HistoryValues, FinishingPositions) {
    struct Case {
        const char* text;
        bool ran;
        int position;
    };
    // Two facts are kept apart: a dog that fell or was disqualified ran but has position 0, while
    // a non-runner has ran false. An empty text, a dash and a bare null count as not run, yet
    // "null (DNF)" is a run, since the note in brackets decides.
    for (const Case& c : {Case{"1", true, 1}, {"1st", true, 1}, {"2nd", true, 2}, {"3rd", true, 3}, {"4th", true, 4},
                          {"11th", true, 11}, {"12th", true, 12}, {"F", true, 0},
                          {"Fell", true, 0}, {"fell", true, 0}, {"DNF", true, 0}, {"Dis", true, 0}, {"DQ", true, 0},
                          {"null (DNF)", true, 0}, {"NR", false, 0}, {"W", false, 0}, {"Withdrawn", false, 0},
                          {"Res", false, 0}, {"-", false, 0}, {"", false, 0}, {"null", false, 0}}) {
        const auto r = read_finish(c.text);
        // This stops the test before the value of a refused text is dereferenced. Even the empty
        // text yields a value here, unlike an empty price or time.
        ASSERT_FALSE(r.refused()) << c.text << ": " << r.reason;
        EXPECT_EQ(r.value->ran, c.ran) << c.text;
        EXPECT_EQ(r.value->position, c.position) << c.text;
    }
    // A position must be in range and its ending must suit the number: 21st is well formed but too
    // high, while 1nd and 11st have the wrong ending. A written 0 is refused, although 0 is the
    // stored position of a dog that did not finish.
    for (const char* bad : {"0", "17", "21st", "1nd", "2st", "11st", "first", "x", "1.5"}) EXPECT_TRUE(read_finish(bad).refused()) << bad;
}

TEST(HistoryValues, Prices) {
    struct Case {
        const char* text;
        double odds;
        bool mark;
    };
    // A fraction gains the stake, so 7/4 becomes 1 + 1.75 = 2.75 and Evs becomes 2, but a plain
    // number is decimal odds already and 5 stays 5. A trailing F, JF or CF in either case sets
    // only the mark and leaves the odds alone.
    for (const Case& c : {Case{"7/4", 2.75, false}, {"7/4F", 2.75, true}, {"7/4f", 2.75, true}, {"5/2JF", 3.5, true},
                          {"4/6CF", 1.0 + 4.0 / 6.0, true}, {"Evs", 2, false}, {"Evens", 2, false},
                          {"EvsF", 2, true}, {"2.75", 2.75, false}, {"5", 5, false}, {"5F", 5, true},
                          {"$3.50", 3.5, false}, {" 11/8 ", 2.375, false}, {"100/30", 1.0 + 100.0 / 30.0, false}}) {
        const auto r = read_price(c.text);
        ASSERT_TRUE(r.value) << c.text << ": " << r.reason;
        EXPECT_EQ(r.value->odds, c.odds) << c.text;
        EXPECT_EQ(r.value->fav_mark, c.mark) << c.text;
    }
    // No price is a third outcome beside a value and a refusal: the value is empty and refused()
    // is false, so callers must test both.
    for (const char* none : {"", "-", "null", "null (NR)"}) {
        EXPECT_FALSE(read_price(none).value) << none;
        EXPECT_FALSE(read_price(none).refused()) << none;
    }
    // A mark needs a price before it, so F alone is refused. 0/1 would come to odds of 1, below
    // the range.
    for (const char* bad : {"F", "abc", "1", "0.5", "0/1", "7/0", "7/", "/4", "7/4X", "2..5"})
        EXPECT_TRUE(read_price(bad).refused()) << bad;
}

// Every form of a price is held to one range of decimal odds, 1.01 to
// 10000, and the refusal says so.
TEST(HistoryValues, EveryPriceFormHasOneRange) {
    struct Case {
        const char* text;
        double odds;  // 0: refused
    };
    // The range is applied after a fraction is converted: 1/100 gives 1.01 and 9999/1 gives 10000,
    // both just inside, while 1/101 gives about 1.0099 and 10000/1 gives 10001, both outside.
    for (const Case& c : {Case{"1.01", 1.01}, {"10000", 10000}, {"1/100", 1.01}, {"9999/1", 10000},
                          {"1.005", 0}, {"10001", 0}, {"30971.60", 0}, {"10000/1", 0}, {"999999999/1", 0},
                          {"100000000/1", 0}, {"1/999999999", 0}, {"1/101", 0}}) {
        const auto r = read_price(c.text);
        if (c.odds == 0) {
            EXPECT_EQ(r.reason, "a price is decimal odds from 1.01 to 10000 (2.75), a fraction within them (7/4) or Evs")
                << c.text;
        } else {
            ASSERT_TRUE(r.value) << c.text << ": " << r.reason;
            // Adding 1 to 1/100 may differ from the literal 1.01 in its last bits, so this
            // comparison allows a few units of rounding.
            EXPECT_DOUBLE_EQ(r.value->odds, c.odds) << c.text;
        }
    }
}

TEST(HistoryValues, TimesAndSectionals) {
    // The second argument is true for a sectional and false for a finishing time. A note in
    // brackets after the seconds is dropped, even one that looks like a fraction.
    EXPECT_EQ(read_time("30.51", false).value, 30.51);
    EXPECT_EQ(read_time("30.51 (HD)", false).value, 30.51);
    EXPECT_EQ(read_time("16.2 (3/4)", false).value, 16.2);
    EXPECT_EQ(read_time("4.05", true).value, 4.05);
    for (const char* none : {"", "-", "null (DNF)"}) {
        EXPECT_FALSE(read_time(none, false).value) << none;
        EXPECT_FALSE(read_time(none, false).refused()) << none;
    }
    EXPECT_FALSE(read_time("Scr", true).value);
    EXPECT_FALSE(read_time("Scr", true).refused());
    EXPECT_TRUE(read_time("Scr", false).refused()) << "only a sectional may be Scr";
    for (const char* bad : {"fast", "-3", "300", "30,51"}) EXPECT_TRUE(read_time(bad, false).refused()) << bad;
}

// As the pages write them: a handicap mark where the split would be, and a
// zero for a time not taken, are no value, never a refusal.
TEST(HistoryValues, HandicapMarksAndZeroesAreNoTime) {
    for (const char* none : {"R9", "r9", "H2", "R12", "Scr", "0", "00.00", "0.0"}) {
        const auto r = read_time(none, true);
        EXPECT_FALSE(r.value) << none;
        EXPECT_FALSE(r.refused()) << none << ": " << r.reason;
    }
    for (const char* none : {"0", "00.00"}) {
        EXPECT_FALSE(read_time(none, false).value) << none;
        EXPECT_FALSE(read_time(none, false).refused()) << none;
    }
    // A mark is R or H followed by digits and nothing else, so a bare R, a trailing letter or a
    // sign is refused.
    for (const char* bad : {"R", "R9m", "X9", "R-9"}) {
        EXPECT_EQ(read_time(bad, true).reason,
                  "a sectional is seconds under 300 (4.05), or 0, Scr or a handicap mark (R9, H2) for none")
            << bad;
    }
    EXPECT_EQ(read_time("R9", false).reason, "a time is seconds under 300 (30.51), or 0 for none")
        << "a mark is read only where the split is";
}

TEST(HistoryValues, DistancesBoxesWeights) {
    EXPECT_EQ(read_distance("460m").value, 460);
    EXPECT_EQ(read_distance("460").value, 460);
    EXPECT_EQ(read_distance("460 M").value, 460);
    EXPECT_FALSE(read_distance("").value);
    // 50 and 2500 are numbers, but they fall outside the distances accepted; a unit other than m
    // is refused too.
    for (const char* bad : {"460y", "50", "2500", "four"}) EXPECT_TRUE(read_distance(bad).refused()) << bad;
    EXPECT_EQ(read_box("1").value, 1);
    EXPECT_EQ(read_box("16").value, 16);
    for (const char* bad : {"0", "17", "a", "1.5"}) EXPECT_TRUE(read_box(bad).refused()) << bad;
    EXPECT_EQ(read_weight("28.1").value, 28.1);
    // The unit is only stripped: 31kg is 31, with no conversion.
    EXPECT_EQ(read_weight("31kg").value, 31);
    for (const char* bad : {"heavy", "5", "61", "28,1"}) EXPECT_TRUE(read_weight(bad).refused()) << bad;
}

TEST(HistoryValues, SexesAndBends) {
    struct Case {
        const char* text;
        char sex;
    };
    // The start of the text decides, so "bk d" is F despite the d after it, and D for dog gives M.
    for (const Case& c : {Case{"M", 'M'}, {"F", 'F'}, {"m", 'M'}, {"D", 'M'}, {"B", 'F'}, {"dog", 'M'},
                          {"bitch", 'F'}, {"Bitch", 'F'}, {"b - bk", 'F'}, {"bk d", 'F'}, {"d - bd", 'M'},
                          {"Male", 'M'}, {"bk", 'F'}})
        EXPECT_EQ(read_sex(c.text).value, c.sex) << c.text;
    EXPECT_FALSE(read_sex("").value);
    for (const char* bad : {"x", "wbd", "?"}) EXPECT_TRUE(read_sex(bad).refused()) << bad;
    EXPECT_EQ(read_bends("1122").value, "1122");
    // Dashes between the digits are dropped, but a dash alone means no bends were recorded.
    EXPECT_EQ(read_bends("1-1-2-2").value, "1122");
    EXPECT_FALSE(read_bends("-").value);
    EXPECT_TRUE(read_bends("1a22").refused());
}

TEST(HistoryValues, RaceNumbersOfKeys) {
    EXPECT_EQ(race_number_of_key("7"), 7);
    EXPECT_EQ(race_number_of_key(" 12 "), 12);
    // A key that is no race number gives 0 instead of a refusal, whether it has too many digits or
    // a letter in front.
    EXPECT_EQ(race_number_of_key("123456"), 0);
    EXPECT_EQ(race_number_of_key("R7"), 0);
}

TEST(HistoryTables, GradesAndCommentTokens) {
    Result<Tables> t = read_tables(SOURCE_DIR "/data/GRADES.CSV", SOURCE_DIR "/data/COMMENTS.CSV");
    ASSERT_EQ(t.error, "");
    struct Grade {
        const char* text;
        int code;
    };
    // Lookup ignores case and outer spaces. A grade the table does not cover gives 0, which is
    // outside the classes 1 to 7 and so cannot be mistaken for one.
    for (const Grade& g : {Grade{"OR", 1}, {"or2", 1}, {"IT", 1}, {"S1", 1}, {"A1", 2}, {"HP", 2}, {"D1", 2},
                           {"A3", 3}, {"B2", 3}, {"A6", 4}, {"S4", 4}, {"A8", 5}, {"S6", 5}, {"A11", 6},
                           {"B8", 6}, {"P", 7}, {"M", 7}, {"Mdn", 7}, {"Maiden", 7}, {"FFA", 1}, {"Gr1", 2},
                           {"Gr2", 2}, {"Gr5", 5}, {"Gr7", 7}, {"AA", 1}, {"A", 2}, {"B", 3}, {"C", 4}, {"D", 5},
                           {"E", 6}, {"J", 7}, {" a3 ", 3}, {"Z9", 0}, {"", 0}})
        EXPECT_EQ(grade_class(*t, g.text), g.code) << g.text;
    struct Comment {
        const char* text;
        bool inside, outside;
    };
    // Commas, spaces, brackets and & separate tokens, and one comment can set both sides, as "Rls
    // W" does. A slash does not separate, so "Wide/Rls" sets neither side although Rls alone sets
    // inside.
    for (const Comment& c : {Comment{"Rls", true, false}, {"QAw,Led1,RlsRnIn", true, false}, {"rls", true, false},
                             {"MidW,Crd1", false, true}, {"(VW2)", false, true}, {"Crd1&Rls", true, false},
                             {"Rls W", true, true}, {"SAw, MidTW3-4", false, true}, {"Wide/Rls", false, false},
                             {"Middle", false, false}, {"", false, false}, {"Rails to mid", true, false}}) {
        const CommentSides s = comment_sides(*t, c.text);
        EXPECT_EQ(s.inside, c.inside) << c.text;
        EXPECT_EQ(s.outside, c.outside) << c.text;
    }
}

TEST(HistoryTables, ABadTableIsRefusedWithItsLine) {
    ScratchFolder folder;
    const std::string comments = SOURCE_DIR "/data/COMMENTS.CSV";
    // This must come before the first write, while the scratch folder still has no GRADES.CSV.
    EXPECT_EQ(read_tables("GRADES.CSV", comments).error, "GRADES.CSV: cannot be read");
    write_file("GRADES.CSV", "grade,class\nA1,2\nA2,8\n");
    EXPECT_EQ(read_tables("GRADES.CSV", comments).error, "GRADES.CSV: line 3: a class is 1 to 7");
    write_file("GRADES.CSV", "name,code\nA1,2\n");
    EXPECT_EQ(read_tables("GRADES.CSV", comments).error, "GRADES.CSV: the columns grade and class are needed");
    // The grades are made good again so that the error told next can come only from the comments
    // table.
    write_file("GRADES.CSV", "grade,class\nA1,2\n");
    write_file("COMMENTS.CSV", "token,side\nRls,inside\nW,wide\n");
    EXPECT_EQ(read_tables("GRADES.CSV", "COMMENTS.CSV").error, "COMMENTS.CSV: line 3: a side is inside or outside");
    // The side's own case does not matter, and the lookups below match a1 to A1 and RLS to Rls.
    write_file("COMMENTS.CSV", "token,side\nRls,Inside\n");
    const Result<Tables> t = read_tables("GRADES.CSV", "COMMENTS.CSV");
    EXPECT_EQ(t.error, "");
    EXPECT_EQ(grade_class(*t, "a1"), 2);
    EXPECT_TRUE(comment_sides(*t, "RLS").inside);
}
