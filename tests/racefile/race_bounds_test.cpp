// Race files whose texts are longer than their fields or whose numbers lie
// outside what their fields show: texts are cut as they are read, numbers
// out of range make the file a damaged one, and a message quotes no more
// than the start of the item at fault.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/card.h"
#include "racefile/racefile.h"
#include "runtime/numtext.h"

namespace {

// One dog, every value inside its field; lines numbered from 1 as in the file:
//  1 track  2 date  3 race no  4 comment  5 dog count  6 name  7 sex  8 weight
//  9-12 times  13 high class  14 race class  15 box  16 inside  17 outside
//  18-21 turns  22-25 yes/no and date  26-27 ratings  28 odds  29-31 custom
//  answers  32-34 custom numbers
std::vector<std::string> good_lines() {
    RaceData r;
    r.track_name = "Sunset Downs";
    r.race_stamp = "10-05-199323:36:48";
    r.race_date = "08/23/93";
    r.race_no = 5;
    r.comments = "Grade C";
    r.dogs.resize(1);
    DogRecord& d = r.dogs[0];
    d.dog_name = fixed_text("1 Velvet Rocket", 29);
    d.sex = "M";
    d.weight = 68;
    for (int k = 1; k <= 4; ++k) d.times[k] = 30.62f;
    d.high_class = 3, d.race_class = 4, d.box = 1, d.inside_count = 3, d.outside_count = 0;
    for (int k = 1; k <= 4; ++k) d.turns[k] = 2;
    d.beaten_fav = d.top_kennel = d.shipper = "N";
    d.last_raced = "08/16/93";
    d.rating1 = 126, d.rating2 = 118;
    d.odds_text = "3-1 ";
    for (int k = 1; k <= 3; ++k) d.custom_yn[k] = "N", d.custom_num[k] = 0;
    return race_file_lines(r);
}

std::string with_line(int n, const std::string& text) {
    std::vector<std::string> lines = good_lines();
    lines[static_cast<std::size_t>(n - 1)] = text;
    std::string s;
    for (const std::string& line : lines) s += line + "\r\n";
    return s;
}

const std::string long_item(100000, 'X');
const std::string forty(40, 'X');

}  // namespace

TEST(RaceFileTexts, EveryTextIsCutToItsFieldAsItIsRead) {
    const std::string stamp =
        "\x81"
        "10-05-199323:36:48";
    struct Case {
        int line;
        std::string text;
        std::string RaceData::*member;  // null: the dog's name
        std::string expected;
    } cases[] = {
        // The case of the issue: a 100,000-character track name.
        {1, long_item + stamp, &RaceData::track_name, std::string(34, 'X')},
        {1, long_item, &RaceData::track_name, std::string(34, 'X')},
        {1, std::string(34, 'T') + "more" + stamp, &RaceData::track_name, std::string(34, 'T')},
        {1, "Short Track" + stamp, &RaceData::track_name, "Short Track"},
        {2, "08/23/93 and the rest", &RaceData::race_date, "08/23/93"},
        {2, long_item, &RaceData::race_date, "XXXXXXXX"},
        {4, long_item, &RaceData::comments, std::string(56, 'X')},
        {4, "A comment, with commas", &RaceData::comments, "A comment, with commas"},
        {6, long_item, nullptr, std::string(29, 'X')},
    };
    for (const Case& c : cases) {
        const ParsedRace p = parse_race(with_line(c.line, c.text), "LONG.RA2");
        ASSERT_TRUE(p) << p.error;
        const std::string& got = c.member ? (*p.race).*c.member : p.race->dogs[0].dog_name;
        EXPECT_EQ(got, c.expected) << "line " << c.line << ": " << c.text.substr(0, 50);
        // The stamp after the track name is kept whole: it is compared, never shown.
        if (c.line == 1 && c.text.find('\x81') != std::string::npos) {
            EXPECT_EQ(p.race->race_stamp, std::optional<std::string>("10-05-199323:36:48"));
        }
        // The rankings title stays on one line of the screen.
        EXPECT_LE(card_title(*p.race).size(), 80u) << card_title(*p.race).substr(0, 100);
    }
}

TEST(RaceFileTexts, AMessageQuotesAtMostFortyCharactersOfTheItem) {
    struct Case {
        int line;
        std::string text, error;
    } cases[] = {
        // The case of the issue: a 100,000-character item where a number is due.
        {8, long_item, "LONG.RA2: line 8: a number is due (the weight of dog 1), found \"" + forty + "...\""},
        {8, forty, "LONG.RA2: line 8: a number is due (the weight of dog 1), found \"" + forty + "\""},
        {8, forty + "Y", "LONG.RA2: line 8: a number is due (the weight of dog 1), found \"" + forty + "...\""},
        {3, "\x81\x82" + long_item,
         "LONG.RA2: line 3: a number is due (the race number), found \"\u00fc\u00e9" + std::string(38, 'X') + "...\""},
        {5, "1" + std::string(100000, '0'),
         "LONG.RA2: line 5: the dog count 1" + std::string(39, '0') + "... is outside 0-16"},
    };
    for (const Case& c : cases) {
        const ParsedRace p = parse_race(with_line(c.line, c.text), "LONG.RA2");
        EXPECT_FALSE(p) << c.line;
        EXPECT_EQ(p.error, c.error);
        EXPECT_LT(p.error.size(), 200u);
    }
}

TEST(RaceFileNumbers, ANumberOutsideWhatItsFieldShowsIsADamagedFile) {
    struct Case {
        int line;
        std::string text, error;  // error empty: the file is taken
    } cases[] = {
        // The cases of the issue.
        {8, "1e400", "line 8: the weight of dog 1 is due from -9 to 99, found \"1e400\""},
        {8, " 1e9 ", "line 8: the weight of dog 1 is due from -9 to 99, found \"1e9\""},
        {5, "1e9", "line 5: the dog count 1e9 is outside 0-16"},
        // The bounds of each field, just inside and just outside.
        {5, " 17 ", "line 5: the dog count 17 is outside 0-16"},
        {5, "-1", "line 5: the dog count -1 is outside 0-16"},
        {3, " 99 ", ""},
        {3, "-9", ""},
        {3, " 100 ", "line 3: the race number is due from -9 to 99, found \"100\""},
        {3, "-10", "line 3: the race number is due from -9 to 99, found \"-10\""},
        {8, " 99 ", ""},
        {8, " 9.9e1 ", ""},
        {8, " 99.5 ", "line 8: the weight of dog 1 is due from -9 to 99, found \"99.5\""},
        {9, " 99.99 ", ""},
        {10, "-9.99", ""},
        {11, " 100 ", "line 11: time 3 of dog 1 is due from -9.99 to 99.99, found \"100\""},
        {12, "-10", "line 12: time 4 of dog 1 is due from -9.99 to 99.99, found \"-10\""},
        {13, " 9 ", ""},
        {13, " 10 ", "line 13: the high class of dog 1 is due from 0 to 9, found \"10\""},
        {14, "-1", "line 14: the race class of dog 1 is due from 0 to 9, found \"-1\""},
        {15, " 0 ", ""},
        {15, " 9.4 ", ""},
        {15, " 9.6 ", "line 15: the box of dog 1 is due from 0 to 9, found \"9.6\""},
        {16, " 32767 ", "line 16: the inside count of dog 1 is due from 0 to 9, found \"32767\""},
        {17, "1E+09", "line 17: the outside count of dog 1 is due from 0 to 9, found \"1E+09\""},
        {21, "1d300", "line 21: turn 4 of dog 1 is due from 0 to 9, found \"1d300\""},
        {26, " 32767 ", ""},
        {27, "-32768", ""},
        {26, " 32768 ", "line 26: rating 1 of dog 1 is due from -32768 to 32767, found \"32768\""},
        {27, "1e400", "line 27: rating 2 of dog 1 is due from -32768 to 32767, found \"1e400\""},
        {32, " 999 ", ""},
        {33, "-99", ""},
        {33, "-100", "line 33: custom number 2 of dog 1 is due from -99 to 999, found \"-100\""},
        {34, " 1000 ", "line 34: custom number 3 of dog 1 is due from -99 to 999, found \"1000\""},
    };
    for (const Case& c : cases) {
        const ParsedRace p = parse_race(with_line(c.line, c.text), "NUM.RA2");
        if (c.error.empty()) {
            EXPECT_TRUE(p) << c.line << " " << c.text << ": " << p.error;
        } else {
            EXPECT_FALSE(p) << c.line << " " << c.text;
            EXPECT_EQ(p.error, "NUM.RA2: " + c.error);
        }
    }
    // The good race itself is taken.
    EXPECT_TRUE(parse_race(with_line(8, " 68 "), "NUM.RA2"));
}
