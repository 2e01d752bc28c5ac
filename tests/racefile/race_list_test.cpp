// The load list's cheap read of a race file agrees with the reader on the
// header, counts the dogs and marks a recorded result; a header the reader
// refuses gives its reason.
#include "racefile/race_list.h"

#include <gtest/gtest.h>

#include "racefile/racefile.h"
#include "runtime/numtext.h"

namespace {

// Checks the load list's cheap reading of a race file against the full reader. race_of builds a
// race with RESULT in its comment and dog names, a test may add results, and race_file_text turns
// it into the text that both readers take. Header items and dog count are compared with the parsed
// race, while the result mark and date key come from the table. The other tests feed in texts that
// are refused and look at the mark or the reason.
RaceData race_of(int dogs, const std::string& track, const std::string& date, int16_t no) {
    RaceData r;
    r.track_name = fixed_text(track, 34);
    r.race_date = date;
    r.race_no = no;
    r.comments = "RESULT";  // a comment that looks like the block's mark
    r.dogs.resize(static_cast<std::size_t>(dogs));
    // Quotes within a name are doubled in the file, so these names try the handling of quotes as
    // well as the search for the mark.
    for (int k = 0; k < dogs; ++k) r.dogs[k].dog_name = fixed_text("RESULT \"" + std::to_string(k) + "\"", 29);
    return r;
}

}  // namespace

TEST(RaceList, TheHeaderAsTheReaderReadsIt) {
    RaceData stamped = race_of(16, "Sunset Downs", "08/23/93", 16);
    stamped.race_stamp = "10-05-199323:36:48";
    RaceData finished = race_of(3, "Derby Lane", "12/31/79", 1);
    finished.has_result = true;
    // One finish among three dogs is enough for the mark; a price alone, as in the next race, is
    // not.
    finished.dogs[2].result.finish = 2;
    RaceData priced = race_of(3, "Derby Lane", "01/05/00", 1);
    priced.has_result = true;
    priced.dogs[0].result.price = 4.5;
    struct Case {
        const char* what;
        RaceData race;
        bool result;
        // The key is the date as yyyymmdd: 08/23/93 gives 19930823, 12/31/79 gives 20791231, and a
        // blank date gives -1.
        long date_key;
    } cases[] = {
        {"sixteen dogs and a stamp", stamped, false, 19930823},
        {"a finish recorded", finished, true, 20791231},
        {"prices only", priced, false, 20000105},
        {"no dogs", race_of(0, " 1st Track", "  /  /  ", 2), false, -1},
    };
    for (const auto& c : cases) {
        const std::string text = race_file_text(c.race);
        const RaceListEntry e = race_list_entry(text, "X.RA2");
        const RaceData full = *parse_race(text, "X.RA2").race;
        EXPECT_EQ(e.error, "") << c.what;
        EXPECT_EQ(e.track_name, full.track_name) << c.what;
        EXPECT_EQ(e.race_date, full.race_date) << c.what;
        EXPECT_EQ(e.race_no, full.race_no) << c.what;
        EXPECT_EQ(e.dogs, static_cast<int>(full.dogs.size())) << c.what;
        EXPECT_EQ(e.result, c.result) << c.what;
        EXPECT_EQ(e.date_key, c.date_key) << c.what;
        // LF line ends read the same.
        std::string lf = text;
        for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
        EXPECT_EQ(race_list_entry(lf, "X.RA2").result, c.result) << c.what;
    }
}

// The mark comes from a results block that reads whole: a block one line
// short, or with an item the reader refuses, is no recorded result.
TEST(RaceList, TheResultMarkComesFromABlockThatReadsWhole) {
    RaceData finished = race_of(3, "Derby Lane", "12/31/93", 1);
    finished.has_result = true;
    finished.dogs[0].result = DogResult{1, 2.5, false};
    const std::string whole = race_file_text(finished);
    ASSERT_TRUE(race_list_entry(whole, "X.RA2").result);
    // The text ends in CR LF at size() - 2, so searching back from size() - 3 finds the line end
    // before it. Keeping last + 2 bytes drops the last dog's line and nothing else.
    const std::size_t last = whole.rfind("\r\n", whole.size() - 3);
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"one line short", whole.substr(0, last + 2)},
        {"a finish the reader refuses", whole.substr(0, whole.find("\r\nRESULT\r\n") + 10) + "1,2.5,X\r\n0,0,N\r\n0,0,N\r\n"},
        {"text after the block", whole + "more\r\n"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(parse_race(c.text, "X.RA2")) << c.what;  // the reader refuses it
        EXPECT_FALSE(race_list_entry(c.text, "X.RA2").result) << c.what;
    }
}

TEST(RaceList, AHeaderThatCannotBeReadSaysWhy) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "X.RA2: line 1: the file ends early"},
        {"Track\r\n08/23/93\r\n", "X.RA2: line 3: the file ends early"},
        {"Track\r\n08/23/93\r\nfive\r\n", "X.RA2: line 3: a number is due (the race number)"},
        {"Track\r\n08/23/93\r\n5\r\nComments\r\n", "X.RA2: line 5: the file ends early"},
        {"Track\r\n08/23/93\r\n5\r\nComments\r\nmany\r\n", "X.RA2: line 5: a number is due (the dog count)"},
        {"Track\r\n08/23/93\r\n5\r\nComments\r\n17\r\n", "X.RA2: line 5: the dog count 17 is outside 0-16"},
    };
    for (const auto& c : cases) {
        const RaceListEntry e = race_list_entry(c.text, "X.RA2");
        EXPECT_EQ(e.error.substr(0, std::string(c.error).size()), c.error) << c.text;
        // An entry with an error still makes a line for the list, so the file is shown and not
        // left out.
        EXPECT_NE(race_list_line(e).find("-- cannot be read --"), std::string::npos);
    }
}
