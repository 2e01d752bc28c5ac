/*
 * These tests fill the global `race` and `dog_table`, run the ranking routines on them, and read
 * the results back from `dog_table`, `dog_odds` and `rank_line`. Dogs are counted from slot 1, and
 * `race.dog_count` says how many slots belong to the race. SETODDS is checked on ratings already
 * in descending order, SORTDOGS on unsorted ones, and BUILDRNK on the text of a finished line,
 * odds and layoff included. As the tables are shared by all the tests, each test, and each case of
 * a table that needs a fresh start, calls `records_reset` before filling them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ranking.h"
#include "model/records.h"
#include "runtime/numtext.h"

namespace {

// Writes slots 1 to n and the dog count, but leaves slots past n and the other fields of each dog
// as they were. Names carry the entry number ("2 Dog"), so a dog can be recognised after it has
// moved. The scored flags alternate, 0 in slot 1 and 1 in slot 2; tests that depend on the flags
// set their own afterwards.
void set_dogs(const std::vector<float>& ratings) {
    race.dog_count = static_cast<int16_t>(ratings.size());
    for (std::size_t i = 0; i < ratings.size(); ++i) {
        DogRecord& d = dog_table[i + 1];
        d.rating1 = ratings[i];
        d.dog_name = fixed_text(std::to_string(i + 1) + " Dog", 29);
        d.scored_flag = static_cast<int16_t>(i % 2);
    }
}

// A dog whose rankings line is checked column by column.
void ranking_dog(DogRecord& d) {
    // Starts from an empty record so that nothing is left in the fields not set below.
    d = DogRecord{};
    d.box = 3;
    d.dog_name = fixed_text("3 Copper Mistral", 29);
    d.rating1 = 58;
    d.rating2 = 50;
    d.sex = "M";
    d.weight = 72;
    // A high class above the race class gives the "U" of the line; equal gives "S" and lower gives
    // "D".
    d.high_class = 5;
    d.race_class = 4;
    d.last_raced = "07/19/93";
    d.beaten_fav = "N";
    d.top_kennel = "Y";
    d.shipper = "N";
    d.scored_flag = 1;
}

// Columns are counted from 1 and both ends are included, so 34 to 36 is `substr(33, 3)`. A line
// shorter than `from - 1` makes `substr` throw; one that ends inside the range gives a shorter
// text.
std::string col(const std::string& line, int from, int to) {
    return line.substr(from - 1, to - from + 1);
}

}  // namespace

TEST(Rankings, TablesOfTheList) {
    const char* odds[] = {" 7-5", " 9-5", " 2-1", " 5-2", " 3-1", " 4-1", " 5-1", " 8-1", "10-1"};
    // Entries 10 to 20 repeat "10-1", so dogs far down a large field still find odds in the table.
    for (int i = 1; i <= 20; ++i) EXPECT_STREQ(odds_table[i], i <= 9 ? odds[i - 1] : "10-1") << i;
    EXPECT_STREQ(rank_header, "   DOG                            RATING  SX WT  CL   LAY   ODDS BF KN SH");
}

TEST(Rankings, SortIsStableAndMovesWholeRecords) {
    records_reset();
    set_dogs({40, 55, 55});
    // Only dog 2 is flagged. It moves from slot 2 to slot 1, so a flag left behind in its slot
    // would show up as a 1 in the wrong place.
    dog_table[1].scored_flag = 0, dog_table[2].scored_flag = 1, dog_table[3].scored_flag = 0;
    SORTDOGS();
    EXPECT_EQ(dog_table[1].dog_name.substr(0, 5), "2 Dog");
    EXPECT_EQ(dog_table[2].dog_name.substr(0, 5), "3 Dog");
    EXPECT_EQ(dog_table[3].dog_name.substr(0, 5), "1 Dog");
    // The scored flag travels with its dog.
    EXPECT_EQ(dog_table[1].scored_flag, 1);
    EXPECT_EQ(dog_table[2].scored_flag, 0);
    EXPECT_EQ(dog_table[3].scored_flag, 0);

    set_dogs({-5, 12.5f, 12, 90, -5});
    SORTDOGS();
    std::vector<float> got;
    for (int i = 1; i <= 5; ++i) got.push_back(dog_table[i].rating1);
    EXPECT_EQ(got, (std::vector<float>{90, 12.5f, 12, -5, -5}));
    EXPECT_EQ(dog_table[4].dog_name.substr(0, 5), "1 Dog");  // equal ratings keep their order
    EXPECT_EQ(dog_table[5].dog_name.substr(0, 5), "5 Dog");
}

TEST(Rankings, OddsByTheGapBetweenTheFirstTwo) {
    // The bands start at gaps of 0, above 0, 10, 15 and 20. The gap of 9.5 must stay in the band
    // below 10, which shows that it is not rounded before it is compared.
    struct Case {
        float gap;
        const char *first, *second, *third;
    } cases[] = {
        {0, " 2-1", " 2-1", " 3-1"},    {1, " 2-1", " 5-2", " 3-1"},  {9, " 2-1", " 5-2", " 3-1"},
        {10, " 2-1", " 3-1", " 4-1"},   {14, " 2-1", " 3-1", " 4-1"}, {15, " 9-5", " 5-2", " 3-1"},
        {19, " 9-5", " 5-2", " 3-1"},   {20, " 7-5", " 5-2", " 3-1"}, {45, " 7-5", " 5-2", " 3-1"},
        {9.5f, " 2-1", " 5-2", " 3-1"},
    };
    for (const auto& c : cases) {
        records_reset();
        // The third rating stays below the second even at the widest gap (55 against 50), so no
        // tie disturbs the third dog's odds.
        set_dogs({100, 100 - c.gap, 50});
        SETODDS();
        EXPECT_EQ(dog_odds[1], c.first) << c.gap;
        EXPECT_EQ(dog_odds[2], c.second) << c.gap;
        EXPECT_EQ(dog_odds[3], c.third) << c.gap;
    }
}

TEST(Rankings, FromTheThirdDogEqualRatingsShareOdds) {
    records_reset();
    // The gap of 5 gives the first three odds. Dog 4 ties with dog 3 and repeats 3-1, 85 takes
    // 4-1, the three 80s share 5-1, and 70 gets 8-1: the odds move one step for each new rating,
    // not for each dog.
    set_dogs({100, 95, 90, 90, 85, 80, 80, 80, 70});
    SETODDS();
    const char* expected[] = {"", " 2-1", " 5-2", " 3-1", " 3-1", " 4-1", " 5-1", " 5-1", " 5-1", " 8-1"};
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(dog_odds[i], expected[i]) << i;

    std::vector<float> sixteen;
    // Ratings 10 points apart have no ties and put the first gap at exactly 10, so the third dog
    // starts at 4-1, and 10-1 is reached at the sixth dog and held to the last.
    for (int i = 0; i < 16; ++i) sixteen.push_back(200 - 10.0f * i);
    set_dogs(sixteen);
    SETODDS();
    EXPECT_EQ(dog_odds[2], " 3-1");
    EXPECT_EQ(dog_odds[3], " 4-1");
    EXPECT_EQ(dog_odds[5], " 8-1");
    EXPECT_EQ(dog_odds[6], "10-1");
    EXPECT_EQ(dog_odds[16], "10-1");
}

TEST(Rankings, ASingleDogsOddsIgnoreWhatLiesPastTheLastDog) {
    for (float stale : {0.0f, 1000.0f, -1000.0f, 95.0f}) {
        records_reset();
        set_dogs({100});
        // Slot 2 lies past the dog count. If it were read, 0 or -1000 would make a gap of over 20
        // and turn the odds into 7-5.
        dog_table[2].rating1 = stale;
        SETODDS();
        EXPECT_EQ(dog_odds[1], " 2-1") << stale;
    }
}

TEST(Rankings, LineColumnByColumn) {
    records_reset();
    race.race_date = "08/23/93";
    race.dog_count = 1;
    ranking_dog(dog_table[1]);
    // SETODDS is not called first, yet the line is expected to show 2-1 and `race_day` to be set
    // from the race date.
    BUILDRNK();
    EXPECT_EQ(race.race_day, DAYNUM("082393"));
    const std::string line = rank_line[1];
    // The layoff is 12 days left in July plus 23 in August, 35, and the star marks more than 20
    // days.
    EXPECT_EQ(line, " 3 3 Copper Mistral               58- 50  M 72   U    35*   2-1  N  Y  N");
    EXPECT_EQ(col(line, 1, 2), " 3");
    EXPECT_EQ(col(line, 4, 32), fixed_text("3 Copper Mistral", 29));
    EXPECT_EQ(col(line, 34, 36), " 58");
    EXPECT_EQ(col(line, 37, 37), "-");
    EXPECT_EQ(col(line, 38, 40), " 50");
    EXPECT_EQ(col(line, 41, 42), "  ");
    EXPECT_EQ(col(line, 43, 43), "M");
    EXPECT_EQ(col(line, 44, 46), " 72");
    EXPECT_EQ(col(line, 50, 50), "U");
    EXPECT_EQ(col(line, 53, 56), "  35");
    EXPECT_EQ(col(line, 57, 57), "*");
    EXPECT_EQ(col(line, 60, 63), " 2-1");
    EXPECT_EQ(col(line, 66, 66), "N");
    EXPECT_EQ(col(line, 69, 69), "Y");
    EXPECT_EQ(col(line, 72, 72), "N");
    // The fields fall under the words of the header line.
    const std::string head = rank_header;
    // `find` counts from 0, so 1 is added to compare with the column numbers used above.
    EXPECT_EQ(head.find("SX") + 1, 43u);
    EXPECT_EQ(head.find("WT") + 1, 46u);
    EXPECT_EQ(head.find("CL") + 1, 50u);
    EXPECT_EQ(head.find("LAY") + 1, 55u);
    EXPECT_EQ(head.find("ODDS") + 1, 61u);
    EXPECT_EQ(head.find("BF") + 1, 66u);
    EXPECT_EQ(head.find("KN") + 1, 69u);
    EXPECT_EQ(head.find("SH") + 1, 72u);
    EXPECT_EQ(head.find("RATING") + 1, 35u);
    EXPECT_EQ(rank_line_of(1), line);
}

TEST(Rankings, LineVariants) {
    // `change` alters one thing in the dog of `ranking_dog`, and only the columns it affects are
    // compared. Rounding to even takes 58.5 down to 58 and 49.5 up to 50.
    struct Case {
        const char* what;
        void (*change)(DogRecord&);
        int from, to;
        const char* text;
    } cases[] = {
        {"not scored with this formula set", [](DogRecord& d) { d.scored_flag = 0; }, 41, 42, "x "},
        {"a negative rating keeps its sign", [](DogRecord& d) { d.rating1 = -5; }, 34, 40, " -5- 50"},
        {"a rating too negative for its columns", [](DogRecord& d) { d.rating2 = -123; }, 34, 40, " 58--99"},
        {"more digits than columns keep the last", [](DogRecord& d) { d.rating1 = 1234; }, 34, 36, "234"},
        {"ratings round halves to even", [](DogRecord& d) { d.rating1 = 58.5f, d.rating2 = 49.5f; }, 34, 40, " 58- 50"},
        {"same class", [](DogRecord& d) { d.high_class = 4; }, 50, 50, "S"},
        {"drop in class", [](DogRecord& d) { d.high_class = 2; }, 50, 50, "D"},
        {"exactly 20 days: no mark", [](DogRecord& d) { d.last_raced = "08/03/93"; }, 53, 57, "  20 "},
        {"21 days: marked", [](DogRecord& d) { d.last_raced = "08/02/93"; }, 53, 57, "  21*"},
        {"a last race after the race date", [](DogRecord& d) { d.last_raced = "08/26/93"; }, 53, 57, "  -3 "},
        {"a blank last race: no layoff, columns kept", [](DogRecord& d) { d.last_raced = "  /  /  "; }, 51, 63,
         "          2-1"},
        {"a last race on or before 10/01/87 is not entered", [](DogRecord& d) { d.last_raced = "10/01/87"; }, 53, 57,
         "     "},
        {"the first day that counts as entered", [](DogRecord& d) { d.last_raced = "10/02/87"; }, 53, 57, "2152*"},
        {"one-digit weight moves the rest left", [](DogRecord& d) { d.weight = 9; }, 44, 49, " 9   U"},
        {"weight 0 (no form) keeps the columns", [](DogRecord& d) { d.weight = 0; }, 44, 50, "  0   U"},
    };
    for (const auto& c : cases) {
        records_reset();
        race.race_date = "08/23/93";
        race.dog_count = 1;
        ranking_dog(dog_table[1]);
        c.change(dog_table[1]);
        BUILDRNK();
        EXPECT_EQ(col(rank_line[1], c.from, c.to), c.text) << c.what;
        // A weight of 1 to 9 makes the line one character shorter, so the full width of 72 is
        // checked only for the other weights.
        if (dog_table[1].weight >= 10 || dog_table[1].weight == 0) {
            EXPECT_EQ(rank_line[1].size(), 72u) << c.what;
        }
    }
}

TEST(Rankings, LayoffAcrossTheCenturyAndTheCap) {
    records_reset();
    race.dog_count = 1;
    ranking_dog(dog_table[1]);
    // Year 00 must follow 99: 11 days left in December and 5 in January make 16.
    race.race_date = "01/05/00";
    dog_table[1].last_raced = "12/20/99";
    BUILDRNK();
    EXPECT_EQ(col(rank_line[1], 53, 57), "  16 ");
    // Year 26 is read as 2026, some 38 years after 1988, so the layoff passes four digits and is
    // held at 9999.
    race.race_date = "01/01/26";
    dog_table[1].last_raced = "01/01/88";
    BUILDRNK();
    EXPECT_EQ(col(rank_line[1], 53, 57), "9999*");
    race.race_date = "  /  /  ";  // a race without a date has no layoffs
    BUILDRNK();
    EXPECT_EQ(col(rank_line[1], 53, 57), "     ");
}

// Day numbers past 09/17/2069 no longer stop at the end of 16 bits: the
// layoffs of the window's last years are counted like any other, and the
// shown layoff keeps its caps.
TEST(Rankings, LayoffsOfTheWindowsLastYears) {
    // Years 69 to 79 are read here as 2069 to 2079, while 87 is 1987; that is why the last two
    // pairs reach the upper and the lower cap.
    struct Case {
        const char *race_date, *last_raced, *shown;
    } cases[] = {
        {"12/31/79", "12/01/79", "  30*"},                                     // both past the 16-bit end: was "   0 "
        {"09/18/69", "09/10/69", "   8 "},                                     // the race just past it
        {"01/10/70", "12/31/69", "  10 "}, {"03/01/76", "02/28/76", "   2 "},  // 2076 is a leap year
        {"12/31/79", "10/02/87", "9999*"},                                     // the cap of the column stays
        {"10/02/87", "12/31/79", "-999 "},                                     // and the negative one
    };
    for (const auto& c : cases) {
        records_reset();
        race.dog_count = 1;
        ranking_dog(dog_table[1]);
        race.race_date = c.race_date;
        dog_table[1].last_raced = c.last_raced;
        BUILDRNK();
        EXPECT_EQ(col(rank_line[1], 53, 57), c.shown) << c.race_date << " " << c.last_raced;
        // The same race is ranked again as a value of its own, where `lines` counts from 0:
        // `lines[0]` answers to `rank_line[1]`.
        RaceData value = race_copy(race_in_memory());
        EXPECT_EQ(col(rank_race(value).lines[0], 53, 57), c.shown) << c.race_date << " " << c.last_raced;
    }
}

TEST(Rankings, DeleteExchangesWithTheLastDog) {
    records_reset();
    set_dogs({90, 80, 70});
    dog_table[1].scored_flag = 1, dog_table[2].scored_flag = 0, dog_table[3].scored_flag = 0;
    DELDOG(1);
    // The count must be down to 2 before the sort. With 3, the deleted dog, rated 90, would be
    // sorted back to the top.
    race.dog_count = 2;
    SORTDOGS();
    BUILDRNK();
    EXPECT_EQ(dog_table[1].rating1, 80);
    EXPECT_EQ(dog_table[2].rating1, 70);
    EXPECT_EQ(dog_table[2].dog_name.substr(0, 5), "3 Dog");
    EXPECT_EQ(dog_table[3].dog_name.substr(0, 5), "1 Dog");  // the deleted dog stays past the last
    EXPECT_EQ(dog_table[3].scored_flag, 1);                  // with its own flag
    // Both remaining dogs have a scored flag of 0, hence the "x"; the flag of 1 left with the
    // deleted dog.
    EXPECT_EQ(col(rank_line[1], 41, 41), "x");
    EXPECT_EQ(col(rank_line[2], 41, 41), "x");
}
