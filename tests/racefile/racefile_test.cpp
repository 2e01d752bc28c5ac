/*
 * Tests how a race file becomes the records in memory, and that a file which cannot be read leaves
 * those records alone. Most tests build a file as a list of text lines, write it to a scratch
 * folder and call READRACE, whose results land in the shared race and dog_table. Because those are
 * globals that outlive a test, records_reset has to run before a test plants its own values. The
 * last test feeds a loaded race on through LOADDOG and RATEDOG, so file and scoring engine must
 * agree.
 */
#include "racefile/racefile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/formula.h"
#include "engine/rating.h"
#include "model/records.h"
#include "platform/dosfile.h"
#include "platform/fatal.h"
#include "runtime/dates.h"
#include "runtime/numtext.h"
#include "test_support.h"

namespace {

// The 29 lines of one dog in file order (race class before box).
std::vector<std::string> dog_lines(const std::string& name, int box) {
    // Tests replace items by their index here: 0 name, 2 weight, 3 to 6 times, 9 box, 12 to 15
    // turns, 20 and 21 ratings. Moving an item breaks those indexes and the line numbers in the
    // expected messages.
    return {name,      "F",       " 58 ", " 30.62 ",  " 30.85 ",
            " 31.04 ", " 30.71 ", " 3 ",  " 4 ",      " " + std::to_string(box) + " ",
            " 2 ",     " 1 ",     " 1 ",  " 2 ",      " 3 ",
            " 4 ",     "N",       "Y",    "08/16/93", "N",
            " 101 ",   " 97 ",    "3-1",  "Y",        "N",
            " ",       " 7 ",     "-2 ",  " 0 "};
}

// Five header lines come before the dogs, so item i of dog k has index 5 + 29 * (k - 1) + i, and
// its line number in the file is one higher.
std::vector<std::string> header(const std::string& line1, int dogs) {
    return {line1, "08/23/93", " 5 ", "Grade C, fast, warm", " " + std::to_string(dogs) + " "};
}

void add(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

TEST(RaceFile, ReadsHeaderAndDogsInFileOrder) {
    ScratchFolder here;
    records_reset();
    race.race_stamp = "before";
    dog_table[2].scored_flag = 1;
    // Byte 0x81 parts the track name from the stamp. The literal is split after it because a hex
    // escape takes in every hex digit that follows, and the 10 of the stamp would become part of
    // it.
    std::vector<std::string> f = header(
        "Sunset Downs      \x81"
        "10-05-199323:36:48",
        2);
    // The quotes keep the comma inside the name and are not stored. The second name has no quotes
    // and is cut to 29 characters, which leaves a trailing space.
    add(f, dog_lines("\"1 Quoted, With Comma\"", 1));
    add(f, dog_lines("2 A Name Far Longer Than The Twenty-Nine Of Its Field", 2));
    write_text_lines("race.ra2", f);
    // The argument has no extension and differs in case from race.ra2, so the loader must supply
    // the one and ignore the other.
    READRACE("RACE");

    EXPECT_EQ(race.track_name, "Sunset Downs      ");
    EXPECT_EQ(race.race_stamp, "10-05-199323:36:48");
    EXPECT_EQ(race.race_date, "08/23/93");
    EXPECT_EQ(race.race_no, 5);
    // Commas do not split this header line, although they do separate the items of a dog.
    EXPECT_EQ(race.comments, "Grade C, fast, warm");
    EXPECT_EQ(race.dog_count, 2);
    const DogRecord& d = dog_table[1];
    EXPECT_EQ(d.dog_name, fixed_text("1 Quoted, With Comma", 29));
    EXPECT_EQ(dog_table[2].dog_name, "2 A Name Far Longer Than The ");
    EXPECT_EQ(d.sex, "F");
    EXPECT_EQ(d.weight, 58);
    // The f suffix is needed for exact equality: 30.62 as a double is a different number from the
    // single-precision value.
    EXPECT_EQ(d.times[1], 30.62f);
    EXPECT_EQ(d.times[4], 30.71f);
    EXPECT_EQ(d.high_class, 3);
    EXPECT_EQ(d.race_class, 4);
    EXPECT_EQ(d.box, 1);
    EXPECT_EQ(dog_table[2].box, 2);
    EXPECT_EQ(d.inside_count, 2);
    EXPECT_EQ(d.outside_count, 1);
    EXPECT_EQ(d.turns[1], 1);
    EXPECT_EQ(d.turns[4], 4);
    EXPECT_EQ(d.beaten_fav, "N");
    EXPECT_EQ(d.top_kennel, "Y");
    EXPECT_EQ(d.last_raced, "08/16/93");
    EXPECT_EQ(d.shipper, "N");
    EXPECT_EQ(d.rating1, 101);
    EXPECT_EQ(d.rating2, 97);
    EXPECT_EQ(d.odds_text, "3-1 ");
    EXPECT_EQ(d.custom_yn[1], "Y");
    EXPECT_EQ(d.custom_yn[2], "N");
    EXPECT_EQ(d.custom_yn[3], " ");
    EXPECT_EQ(d.custom_num[1], 7);
    EXPECT_EQ(d.custom_num[2], -2);
    // The file carries no scored flags: the loader leaves them to its caller.
    EXPECT_EQ(dog_table[1].scored_flag, 0);
    EXPECT_EQ(dog_table[2].scored_flag, 1);
}

TEST(RaceFile, ItemsOnOneLineAndNumbersRounded) {
    ScratchFolder here;
    records_reset();
    std::vector<std::string> f = header("Track", 1);
    std::vector<std::string> dog = dog_lines("1 Dog", 1);
    // The items of one dog may share lines, separated by commas.
    std::vector<std::string> packed = {dog[0] + "," + dog[1], dog[2] + ",2.5," + dog[4] + "," + dog[5] + "," + dog[6]};
    // Items 0 to 6 are already packed into two lines, so the rest starts at item 7, the high
    // class.
    packed.insert(packed.end(), dog.begin() + 7, dog.end());
    add(f, packed);
    write_text_lines("PACKED.RA2", f);
    READRACE("packed");
    EXPECT_EQ(race.dog_count, 1);
    EXPECT_EQ(dog_table[1].dog_name, fixed_text("1 Dog", 29));
    EXPECT_EQ(dog_table[1].sex, "F");
    EXPECT_EQ(dog_table[1].times[1], 2.5f);
    EXPECT_EQ(dog_table[1].times[2], 30.85f);
    EXPECT_EQ(dog_table[1].custom_num[3], 0);

    f = header("Track", 1);
    dog[9] = " 2.5 ";  // box, an integer: the half goes to the even 2
    dog[1] = "MALE";   // cut to its one character
    add(f, dog);
    write_text_lines("PACKED.RA2", f);
    READRACE("PACKED");
    EXPECT_EQ(dog_table[1].box, 2);
    EXPECT_EQ(dog_table[1].sex, "M");
}

TEST(RaceFile, LineOneWithoutStampAndAnEmptyRace) {
    ScratchFolder here;
    records_reset();
    race.race_stamp = "kept";
    dog_table[1].dog_name = "untouched";
    write_text_lines("EMPTY.RA2", header("Plain Track, No Stamp", 0));
    READRACE("EMPTY");
    EXPECT_EQ(race.track_name, "Plain Track, No Stamp");
    EXPECT_EQ(race.race_stamp, "kept");
    EXPECT_EQ(race.dog_count, 0);
    EXPECT_EQ(dog_table[1].dog_name, "untouched");

    write_text_lines("EMPTY.RA2", header("\x81", 0));
    READRACE("EMPTY");
    EXPECT_EQ(race.track_name, "");
    EXPECT_EQ(race.race_stamp, "");
}

TEST(RaceFile, ADamagedFileNamesFileAndLineAndChangesNothing) {
    ScratchFolder here;
    records_reset();
    race.track_name = "In Memory";
    race.race_stamp = "stamp in memory";
    race.dog_count = 1;
    dog_table[1].dog_name = fixed_text("1 Resident", 29);
    dog_table[1].rating1 = 88;
    dog_table[1].scored_flag = 1;
    const Race race_before = race;
    // The copy takes in entry 0 and the entries past the dog count, so a stray write anywhere in
    // the table shows.
    std::vector<DogRecord> dogs_before(dog_table, dog_table + TABLE_SIZE);

    std::vector<std::string> two = header("New\x81stamp", 2);
    add(two, dog_lines("1 One", 1));
    add(two, dog_lines("2 Two", 2));
    std::vector<std::string> ends_early(two.begin(), two.end() - 8);
    std::vector<std::string> bad_weight = two;
    bad_weight[5 + 29 + 2] = "heavy";
    std::vector<std::string> bad_count = header("New", 17);
    std::vector<std::string> bad_number = header("New", 0);
    bad_number[2] = "five";
    std::vector<std::string> empty_turn = two;
    empty_turn[5 + 12] = "";
    struct Case {
        std::vector<std::string> lines;
        std::string message;
    } cases[] = {
        {ends_early, "BAD.RA2: line 56: the file ends early (rating 2 of dog 2 is due)"},
        {bad_weight, "BAD.RA2: line 37: a number is due (the weight of dog 2), found \"heavy\""},
        {bad_count, "BAD.RA2: line 5: the dog count 17 is outside 0-16"},
        {header("New", -1), "BAD.RA2: line 5: the dog count -1 is outside 0-16"},
        {bad_number, "BAD.RA2: line 3: a number is due (the race number), found \"five\""},
        {empty_turn, "BAD.RA2: line 18: a number is due (turn 1 of dog 1), the item is empty"},
        {{"Only a track"}, "BAD.RA2: line 2: the file ends early (the race date is due)"},
    };
    // The records are not reset between cases, so each damaged file is loaded over the same
    // resident race.
    for (const auto& c : cases) {
        write_text_lines("BAD.RA2", c.lines);
        EXPECT_EQ(fatal_message([] { READRACE("BAD"); }), c.message);
        EXPECT_TRUE(race == race_before) << c.message;
        for (int k = 0; k < TABLE_SIZE; ++k) EXPECT_TRUE(dog_table[k] == dogs_before[k]) << c.message << " dog " << k;
    }
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // that leaves the rest of the message open.
    EXPECT_EQ(fatal_message([] { READRACE("NOWHERE"); }).rfind("NOWHERE.RA2: cannot open", 0), 0u);
}

TEST(RaceFile, ExistenceTest) {
    ScratchFolder here;
    copy_data_file("Y930823E.RA2");
    FEXISTS("Y930823E.RA2");
    EXPECT_EQ(file_found, 12);
    FEXISTS("y930823e.ra2");
    EXPECT_EQ(file_found, 12);
    // The pattern gives the same 12 as the full name, which equals the length of Y930823E.RA2 and
    // not that of the pattern.
    FEXISTS("*.RA2");
    EXPECT_EQ(file_found, 12);
    FEXISTS("NOSUCH.RA2");
    EXPECT_EQ(file_found, 0);
}

// The demonstration race: eight dogs whose stored ratings are the ones the
// default formula set gives them, scored with the default stamp.
TEST(DemoRace, IsConsistentWithTheEngine) {
    ScratchFolder here;
    copy_data_file("Y930823E.RA2");
    records_reset();
    formula = default_formula_set();
    READRACE("y930823e");
    EXPECT_EQ(race.race_date, "08/23/93");
    EXPECT_EQ(race.race_no, 5);
    EXPECT_EQ(race.dog_count, 8);
    EXPECT_EQ(race.race_stamp, formula.formula_stamp);
    EXPECT_FALSE(race.track_name.empty());
    EXPECT_NE(race.track_name[0], ' ');
    int long_layoffs = 0;
    for (int k = 1; k <= race.dog_count; ++k) {
        const DogRecord& d = dog_table[k];
        // Comparing two characters works only for one-digit boxes, which the next check
        // guarantees.
        EXPECT_EQ(d.dog_name.substr(0, 2), std::to_string(d.box) + " ") << k;
        EXPECT_TRUE(d.box >= 1 && d.box <= 8) << k;
        EXPECT_TRUE(date_entered(d.last_raced)) << k;
        EXPECT_TRUE(d.last_raced.substr(0, 2) == "07" || d.last_raced.substr(0, 2) == "08") << k;
        EXPECT_EQ(d.last_raced.substr(6, 2), "93") << k;
        // For a race on 08/23/93, a last race on 08/02/93 is 21 days back and counts; 08/03/93 is
        // 20 and does not.
        if (DAYNUM(key_mmddyy(race.race_date)) - DAYNUM(key_mmddyy(d.last_raced)) > 20) ++long_layoffs;

        // LOADDOG takes its dog from current_dog, so this must be set first.
        race.current_dog = static_cast<int16_t>(k);
        LOADDOG();
        // Clearing the loaded ratings makes RATEDOG produce them anew; otherwise the stored values
        // would be compared with themselves. The table entry behind d keeps its ratings.
        work_dog.rating1 = work_dog.rating2 = 0;
        RATEDOG();
        EXPECT_EQ(work_dog.rating1, d.rating1) << d.dog_name;
        EXPECT_EQ(work_dog.rating2, d.rating2) << d.dog_name;
    }
    EXPECT_GE(long_layoffs, 1);
    std::string raw = read_file("Y930823E.RA2");
    EXPECT_NE(raw.find("\x81"
                       "10-05-199323:36:48\r\n"),
              std::string::npos);
    EXPECT_EQ(raw.find('\n'), raw.find('\r') + 1);
}
