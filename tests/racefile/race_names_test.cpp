// The 8.3 names races are saved under.
#include "racefile/race_names.h"

#include <gtest/gtest.h>

// Checks that a proposed name is the track's first letter as a capital, the date as yymmdd and the
// race number as a letter, so race 5 on 08/23/93 ends in 930823E, with X for a first character
// outside A-Z or a number outside 1-26, and that names typed by hand keep to the allowed form.
TEST(RaceNames, ProposedNameFromTrackDateAndRaceNumber) {
    struct Case {
        const char *track, *date;
        int race_no;
        const char* name;
    } cases[] = {
        {"Your Track", "08/23/93", 5, "Y930823E"},
        {"sarasota", "12/31/79", 1, "S791231A"},
        {"Wheeling", "01/02/24", 16, "W240102P"},
        {"Zulu", "01/02/24", 26, "Z240102Z"},
        {"7 Mile Park", "08/23/93", 3, "X930823C"},   // a digit first
        {" Blank First", "08/23/93", 3, "X930823C"},  // a blank first
        {"", "08/23/93", 3, "X930823C"},
        {"Track", "        ", 2, "T000000B"},  // no date typed
        {"Track", "08/23/93", 0, "T930823X"},
        {"Track", "08/23/93", 27, "T930823X"},
        {"\x80rso", "08/23/93", 2, "X930823B"},  // a CP437 letter is no A-Z
    };
    for (const Case& c : cases) {
        RaceData race;
        race.track_name = c.track;
        race.race_date = c.date;
        race.race_no = static_cast<int16_t>(c.race_no);
        EXPECT_EQ(proposed_race_name(race), c.name) << c.track << " " << c.date << " " << c.race_no;
    }
}

TEST(RaceNames, ValidNamesAreOneToEightLettersAndDigits) {
    for (const char* ok : {"A", "Y930823E", "race12", "12345678"}) EXPECT_TRUE(valid_race_name(ok)) << ok;
    // The name is given without extension or folder, so a dot or slash is refused, as are bytes
    // outside ASCII.
    for (const char* bad : {"", "123456789", "A.RA2", "../x", "a b", "A-B", "A_B", "\xc3\xa9"})
        EXPECT_FALSE(valid_race_name(bad)) << bad;
}
