// Race files as values: parse_race and race_file_text are inverse for every
// race a file can carry, and the demonstration race is written back byte
// for byte.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "model/records.h"
#include "racefile/race_folder.h"
#include "racefile/racefile.h"
#include "runtime/items.h"
#include "runtime/numtext.h"
#include "test_support.h"

namespace {

struct Random {
    std::mt19937 gen;
    explicit Random(unsigned seed) : gen(seed) {}
    int whole(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
    bool chance(int percent) { return whole(1, 100) <= percent; }

    // A character a text may hold: mostly letters, often the ones that
    // matter to the item rules (comma, quote, blank), sometimes CP437 bytes.
    char character() {
        static const std::string special = ",\" \"', ";
        if (chance(25)) return special[static_cast<std::size_t>(whole(0, static_cast<int>(special.size()) - 1))];
        if (chance(5)) return static_cast<char>(whole(128, 255));
        return static_cast<char>(whole(33, 126));
    }
    std::string text(int max_len) {
        std::string s(static_cast<std::size_t>(whole(0, max_len)), ' ');
        for (char& c : s) c = character();
        return s;
    }
    // A number of a field's range, with at most two decimals, as the files
    // hold them; now and then one of the range's ends.
    float real(int low, int high) {
        if (chance(5)) return static_cast<float>(chance(50) ? low : high);
        return chance(30) ? static_cast<float>(whole(low, high)) : sng(whole(low * 100, high * 100) / 100.0);
    }
    float hundredths(int low, int high) {  // low and high in hundredths
        return sng((chance(5) ? (chance(50) ? low : high) : whole(low, high)) / 100.0);
    }
    int16_t int16(int low, int high) {
        return static_cast<int16_t>(chance(5) ? (chance(50) ? low : high) : whole(low, high));
    }
};

// A race a file can carry: no line ends in its texts, no byte 129 in the
// track name, texts within their widths (fixed texts at them), numbers
// within what their fields show, the scored flags not carried.
RaceData random_race(Random& r) {
    RaceData race;
    race.track_name = r.text(34);
    for (char& c : race.track_name)
        if (c == '\x81') c = 'x';
    if (r.chance(70)) race.race_stamp = r.chance(80) ? "10-05-199323:36:48" : r.text(20);
    race.race_date = r.chance(80) ? "08/23/93" : r.text(8);
    race.race_no = r.int16(-9, 99);
    race.comments = r.text(56);
    race.dogs.resize(static_cast<std::size_t>(r.whole(0, MAX_DOGS)));
    for (DogRecord& d : race.dogs) {
        d.dog_name = fixed_text(r.text(34), 29);
        d.sex = fixed_text(r.text(1), 1);
        d.weight = r.real(-9, 99);
        for (int k = 1; k <= 4; ++k) d.times[k] = r.hundredths(-999, 9999);
        d.high_class = r.real(0, 9);
        d.race_class = r.real(0, 9);
        d.box = r.int16(0, 9);
        d.inside_count = r.int16(0, 9);
        d.outside_count = r.int16(0, 9);
        for (int k = 1; k <= 4; ++k) d.turns[k] = r.int16(0, 9);
        d.beaten_fav = fixed_text(r.text(1), 1);
        d.top_kennel = fixed_text(r.text(1), 1);
        d.last_raced = fixed_text(r.chance(70) ? "08/16/93" : r.text(9), 8);
        d.shipper = fixed_text(r.text(1), 1);
        d.rating1 = static_cast<float>(r.int16(-32768, 32767));
        d.rating2 = static_cast<float>(r.int16(-32768, 32767));
        d.odds_text = fixed_text(r.chance(70) ? "3-1" : r.text(5), 4);
        for (int k = 1; k <= 3; ++k) {
            d.custom_yn[k] = fixed_text(r.text(1), 1);
            d.custom_num[k] = r.int16(-99, 999);
        }
    }
    // Half the races carry a results block: finishes, prices in cents, scratches.
    race.has_result = r.chance(50);
    if (race.has_result)
        for (DogRecord& d : race.dogs) {
            d.result.finish = static_cast<int16_t>(r.whole(0, MAX_DOGS));
            d.result.price = r.chance(30) ? 0 : r.whole(100, 999900) / 100.0;
            d.result.scratched = r.chance(15);
        }
    return race;
}

}  // namespace

TEST(RaceValue, RandomRacesComeBackFromTheirFiles) {
    Random r(4012);
    for (int run = 1; run <= 10000; ++run) {
        const RaceData race = random_race(r);
        const std::string text = race_file_text(race);
        const ParsedRace back = parse_race(text, "RANDOM.RA2");
        ASSERT_TRUE(back) << "run " << run << ": " << back.error;
        ASSERT_TRUE(*back.race == race) << "run " << run << "\n" << text;
        // Written again, the same bytes.
        ASSERT_EQ(race_file_text(*back.race), text) << "run " << run;
    }
}

TEST(RaceValue, NamesWithCommasQuotesAndBlanks) {
    const char* const names[] = {
        "1 Plain Name",
        "2 Comma, Inside",
        "3 \"Quoted\" Part",
        "\"4 Starts With A Quote",
        "  5 Leading Blanks",
        "6 Both \", Here",
        ",7 Comma First",
        "\"\"",
        "",
    };
    for (const char* name : names) {
        RaceData race;
        race.track_name = "TRACK";
        race.race_date = "08/23/93";
        race.dogs.resize(1);
        race.dogs[0].dog_name = fixed_text(name, 29);
        const std::string text = race_file_text(race);
        const ParsedRace back = parse_race(text, "NAMES.RA2");
        ASSERT_TRUE(back) << back.error;
        EXPECT_EQ(back.race->dogs[0].dog_name, fixed_text(name, 29)) << name;
    }
    // A name is written between quotes, a quote inside it doubled.
    RaceData race;
    race.dogs.resize(1);
    race.dogs[0].dog_name = fixed_text("6 Both \", Here", 29);
    EXPECT_EQ(race_file_lines(race)[5], "\"6 Both \"\", Here\"");
}

TEST(RaceValue, DemoRaceIsWrittenBackByteForByte) {
    const std::string bytes = read_file(source_data_folder() + "/Y930823E.RA2");
    const ParsedRace demo = parse_race(bytes, "Y930823E.RA2");
    ASSERT_TRUE(demo) << demo.error;
    EXPECT_EQ(demo.race->dogs.size(), 8u);
    EXPECT_EQ(demo.race->race_stamp, std::optional<std::string>("10-05-199323:36:48"));
    EXPECT_EQ(race_file_text(*demo.race), bytes);
}

TEST(RaceValue, ErrorsNameFileLineAndReasonAndCommitNothing) {
    struct Case {
        std::string text, error;
    } cases[] = {
        {"", "BAD.RA2: line 1: the file ends early (the track name is due)"},
        {"T\r\n08/23/93\r\n 5 \r\nC\r\n 17 \r\n", "BAD.RA2: line 5: the dog count 17 is outside 0-16"},
        {"T\r\n08/23/93\r\nfive\r\n", "BAD.RA2: line 3: a number is due (the race number), found \"five\""},
        {"T\r\n08/23/93\r\n 5 \r\nC\r\n 1 \r\n\"A\"\r\nM\r\n",
         "BAD.RA2: line 8: the file ends early (the weight of dog 1 is due)"},
    };
    for (const Case& c : cases) {
        const ParsedRace p = parse_race(c.text, "BAD.RA2");
        EXPECT_FALSE(p);
        EXPECT_EQ(p.error, c.error);
    }

    // Through the loader: the message is the error, and the race in memory stays.
    ScratchFolder here;
    records_reset();
    race.track_name = "KEPT";
    race.dog_count = 1;
    dog_table[1].dog_name = fixed_text("KEPT DOG", 29);
    const Race race_before = race;
    const DogRecord dog_before = dog_table[1];
    write_file("BAD.RA2", cases[3].text);
    EXPECT_EQ(fatal_message([] { READRACE("BAD"); }),
              "BAD.RA2: line 8: the file ends early (the weight of dog 1 is due)");
    EXPECT_TRUE(race == race_before);
    EXPECT_TRUE(dog_table[1] == dog_before);
}

TEST(RaceValue, ResultsBlockAfterTheLastDog) {
    RaceData race;
    race.track_name = "T";
    race.race_date = "08/23/93";
    race.dogs.resize(2);
    race.has_result = true;
    race.dogs[0].result = DogResult{2, 5.36, false};
    race.dogs[1].result = DogResult{0, 0, true};
    const std::vector<std::string> lines = race_file_lines(race);
    ASSERT_EQ(lines.size(), 5u + 2 * 29 + 3);
    EXPECT_EQ(lines[63], "RESULT");
    EXPECT_EQ(lines[64], "2,5.36,N");
    EXPECT_EQ(lines[65], "0,0,Y");

    // The same race without the block reads as a race without a result
    // (blank lines after the dogs are none); other text after the dogs
    // makes the file damaged, never a result dropped without a word.
    race.has_result = false;
    std::string plain = race_file_text(race);
    EXPECT_EQ(plain.find("RESULT"), std::string::npos);
    ParsedRace back = parse_race(plain + "\r\n  \r\n", "PLAIN.RA2");
    ASSERT_TRUE(back) << back.error;
    EXPECT_FALSE(back.race->has_result);
    EXPECT_EQ(back.race->dogs[0].result, DogResult{});
    for (const std::string& after : {std::string("anything\r\n"), std::string("\r\nRESULTS\r\n2,5.36,N\r\n0,0,Y\r\n"),
                                     std::string("RESULT:\r\n2,5.36,N\r\n0,0,Y\r\n")}) {
        back = parse_race(plain + after, "PLAIN.RA2");
        EXPECT_FALSE(back) << after;
        EXPECT_NE(back.error.find("PLAIN.RA2: line "), std::string::npos) << back.error;
        EXPECT_NE(back.error.find(": text after the last dog that is no results block (a line RESULT is due), found"),
                  std::string::npos)
            << back.error;
        EXPECT_FALSE(parse_race_results(plain + after, "PLAIN.RA2")) << after;  // the quick scan agrees
    }
    // The mark spelt with blanks around it, in small letters, or after blank
    // lines is the block's: the result is read (and written back as RESULT).
    for (const std::string& mark : {std::string("RESULT \r\n"), std::string("result\r\n"), std::string("\r\nRESULT\r\n"),
                                    std::string("  Result  \r\n")}) {
        const std::string text = plain + mark + "2,5.36,N\r\n0,0,Y\r\n";
        back = parse_race(text, "SPELT.RA2");
        ASSERT_TRUE(back) << mark << back.error;
        EXPECT_TRUE(back.race->has_result) << mark;
        EXPECT_EQ(back.race->dogs[0].result, (DogResult{2, 5.36, false})) << mark;
        EXPECT_EQ(race_file_lines(*back.race)[63], "RESULT");
        const ParsedRace quick = parse_race_results(text, "SPELT.RA2");
        ASSERT_TRUE(quick) << mark << quick.error;
        EXPECT_TRUE(quick.race->has_result) << mark;
    }
    // A line 64 error names it.
    back = parse_race(plain + "anything\r\n", "PLAIN.RA2");
    EXPECT_EQ(back.error,
              "PLAIN.RA2: line 64: text after the last dog that is no results block (a line RESULT is due), found "
              "\"anything\"");

    // A damaged block names the file, the line and the reason.
    race.has_result = true;
    const std::string head = race_file_text(race).substr(0, race_file_text(race).find("RESULT"));
    struct Case {
        std::string block, error;
    } cases[] = {
        {"RESULT\r\n1,5,N\r\n", "R.RA2: line 66: the file ends early (the result of dog 2 is due)"},
        {"RESULT\r\n1,5\r\n2,3,N\r\n",
         "R.RA2: line 65: the result of dog 1 is due as finish,price,scratched, found 2 items"},
        {"RESULT\r\n17,5,N\r\n2,3,N\r\n",
         "R.RA2: line 65: the finish of dog 1 is due as a whole number 0-16, found \"17\""},
        {"RESULT\r\n1.5,5,N\r\n2,3,N\r\n",
         "R.RA2: line 65: the finish of dog 1 is due as a whole number 0-16, found \"1.5\""},
        {"RESULT\r\n1,0.5,N\r\n2,3,N\r\n",
         "R.RA2: line 65: the price of dog 1 is due as decimal odds (0, or 1-9999), found \"0.5\""},
        {"RESULT\r\n1,1e400,N\r\n2,3,N\r\n",
         "R.RA2: line 65: the price of dog 1 is due as decimal odds (0, or 1-9999), found \"1e400\""},
        {"RESULT\r\n1,5,N\r\n2,3,maybe\r\n",
         "R.RA2: line 66: the scratch mark of dog 2 is due as Y or N, found \"maybe\""},
        {"RESULT\r\n1e400,5,N\r\n2,3,N\r\n",
         "R.RA2: line 65: the finish of dog 1 is due as a whole number 0-16, found \"1e400\""},
        {"RESULT\r\n1,5," + std::string(100, 'Y') + "\r\n2,3,N\r\n",
         "R.RA2: line 65: the scratch mark of dog 1 is due as Y or N, found \"" + std::string(40, 'Y') + "...\""},
        {"RESULT\r\n1,5,N\r\n2,3,N\r\n3,2,N\r\n", "R.RA2: line 67: text after the results block"},
    };
    for (const Case& c : cases) {
        const ParsedRace p = parse_race(head + c.block, "R.RA2");
        EXPECT_FALSE(p) << c.block;
        EXPECT_EQ(p.error, c.error);
    }
    // Blank lines after the block are no damage.
    ParsedRace ok = parse_race(head + "RESULT\r\n1,5,N\r\n2,3,N\r\n\r\n", "R.RA2");
    ASSERT_TRUE(ok) << ok.error;
    EXPECT_EQ(ok.race->dogs[1].result, (DogResult{2, 3, false}));
}

// The reader takes its lines from the bytes as they come: LF, CR LF or
// both, the last line with or without its end, the DOS end-of-file mark;
// it never reads past the end of the text it is given, so a race that ends
// in the middle of a larger buffer reads as that race and no more.
TEST(RaceValue, LineEndsAndTheEndOfTheBytes) {
    RaceData race;
    race.track_name = "Sunset Downs";
    race.race_date = "08/23/93";
    race.race_no = 4;
    race.dogs.resize(2);
    race.dogs[0].dog_name = fixed_text("\"Quoted\" Dog, Jr", 29);
    race.dogs[1].weight = 71.5f;
    race.has_result = true;
    race.dogs[0].result = DogResult{1, 3.25, false};
    race.dogs[1].result = DogResult{2, 12, false};
    const std::string crlf = race_file_text(race);
    std::string lf = crlf;
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.erase(at, 1);
    std::string mixed = crlf;
    mixed.erase(mixed.find("\r\n"), 1);                // the first line ends in LF alone
    mixed.erase(mixed.rfind("\r\n", mixed.size() - 3), 1);  // and the last but one
    const std::string bare = crlf.substr(0, crlf.size() - 2);  // the last line without its end
    const std::string whole[] = {crlf, lf, mixed, bare, crlf + "\x1a", lf + "\x1a", bare + "\r\n\x1a\r\n", crlf + "\r\n\r\n"};
    for (const std::string& text : whole) {
        const std::string padded = text + "0,0,N\r\nmore text, \"past the end";
        const std::string_view exact(padded.data(), text.size());
        const ParsedRace p = parse_race(exact, "R.RA2");
        ASSERT_TRUE(p) << p.error;
        EXPECT_EQ(race_file_text(*p.race), crlf) << text;
        int dogs = -1;
        std::size_t rest = 0;
        const ParsedRace header = parse_race_header(exact, "R.RA2", dogs, rest);
        ASSERT_TRUE(header) << header.error;
        EXPECT_EQ(dogs, 2);
        EXPECT_EQ(header.race->track_name, "Sunset Downs");
        EXPECT_LE(rest, text.size());
    }
    // Cut anywhere in the results block's last line, the block is short of
    // an item or the line is the block's and nothing more; a CR alone ends
    // no line.
    const std::size_t last = crlf.rfind("2,12,N");
    struct Case {
        std::string text, error;
    } cases[] = {
        {crlf.substr(0, last), "R.RA2: line 66: the file ends early (the result of dog 2 is due)"},
        {crlf.substr(0, last + 2), "R.RA2: line 66: the result of dog 2 is due as finish,price,scratched, found 2 items"},
        {crlf.substr(0, last + 5), "R.RA2: line 66: the scratch mark of dog 2 is due as Y or N, found \"\""},
        {crlf.substr(0, last) + "2,12,N\rmore", "R.RA2: line 66: the scratch mark of dog 2 is due as Y or N, found \"N\u266amore\""},
        {crlf.substr(0, crlf.find("\"Quoted")) + "\"Quoted",
         "R.RA2: line 7: the file ends early (the sex of dog 1 is due)"},
        {crlf.substr(0, crlf.find("\r\n") + 2) + "08/23/93\r4\r\n", "R.RA2: line 3: the file ends early (the race number is due)"},
    };
    for (const Case& c : cases) {
        const std::string padded = c.text + "\r\n0,0,N,\r\n";
        const ParsedRace p = parse_race(std::string_view(padded.data(), c.text.size()), "R.RA2");
        EXPECT_FALSE(p) << c.text;
        EXPECT_EQ(p.error, c.error);
    }
}

// A dead heat (a position given to more than one dog) is a result like any
// other: written, read back and listed as recorded.
TEST(RaceValue, DeadHeatsComeBackFromTheirFiles) {
    RaceData race;
    race.track_name = "T";
    race.race_date = "08/23/93";
    race.dogs.resize(5);
    race.has_result = true;
    race.dogs[0].result = DogResult{1, 4.5, false};
    race.dogs[1].result = DogResult{3, 0, false};
    race.dogs[2].result = DogResult{1, 6, false};
    race.dogs[3].result = DogResult{3, 12.25, false};
    race.dogs[4].result = DogResult{3, 20, false};
    const std::string text = race_file_text(race);
    const std::vector<std::string> lines = race_file_lines(race);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end()),
              (std::vector<std::string>{"1,4.5,N", "3,0,N", "1,6,N", "3,12.25,N", "3,20,N"}));
    for (auto read : {parse_race, parse_race_results}) {
        const ParsedRace back = read(text, "DH.RA2");
        ASSERT_TRUE(back) << back.error;
        EXPECT_TRUE(back.race->has_result);
        for (std::size_t k = 0; k < race.dogs.size(); ++k) EXPECT_EQ(back.race->dogs[k].result, race.dogs[k].result) << k;
    }
    EXPECT_EQ(race_file_text(*parse_race(text, "DH.RA2").race), text);
}

TEST(RaceValue, CommitKeepsTheScoredFlagsAndTheStampWhenNoneIsCarried) {
    records_reset();
    race.race_stamp = "OLD";
    dog_table[1].scored_flag = 1;
    RaceData r;
    r.track_name = "NEW";
    r.dogs.resize(2);
    r.dogs[0].dog_name = fixed_text("ONE", 29);
    commit_race(r);
    EXPECT_EQ(race.track_name, "NEW");
    EXPECT_EQ(race.race_stamp, "OLD");
    EXPECT_EQ(race.dog_count, 2);
    EXPECT_EQ(dog_table[1].dog_name, fixed_text("ONE", 29));
    EXPECT_EQ(dog_table[1].scored_flag, 1);
    EXPECT_EQ(dog_table[2].scored_flag, 0);
    // The race in memory as a value is the race committed.
    r.race_stamp = "OLD";
    r.dogs[0].scored_flag = 1;
    EXPECT_TRUE(race_in_memory() == r);
}

// The race in memory is read through a view of the race record and the dog
// table: it writes the bytes of the value committed, compares equal to it,
// and differs from it when any one item of the memory changes.
TEST(RaceValue, TheRaceInMemoryReadsAsTheValueCommitted) {
    Random r(22);
    for (int run = 1; run <= 300; ++run) {
        RaceData value = random_race(r);
        if (value.race_stamp && value.race_stamp->empty()) value.race_stamp.reset();  // memory keeps "" as none
        records_reset();
        commit_race(value);
        race.race_stamp = value.race_stamp.value_or("");
        ASSERT_TRUE(race_in_memory() == value) << "run " << run;
        ASSERT_EQ(race_file_text(race_in_memory()), race_file_text(value)) << "run " << run;
        ASSERT_TRUE(race_copy(race_in_memory()) == value) << "run " << run;
        ASSERT_TRUE(race_copy(value) == value) << "run " << run;
    }

    RaceData value = random_race(r);
    value.race_stamp = "STAMP";
    value.dogs.resize(3);
    const struct {
        const char* what;
        void (*change)();
    } changes[] = {
        {"track", [] { race.track_name += "X"; }},
        {"stamp", [] { race.race_stamp = "OTHER"; }},
        {"no stamp", [] { race.race_stamp.clear(); }},
        {"date", [] { race.race_date = "01/02/03"; }},
        {"number", [] { ++race.race_no; }},
        {"comments", [] { race.comments += "X"; }},
        {"results block", [] { race.has_result = !race.has_result; }},
        {"a dog fewer", [] { --race.dog_count; }},
        {"the last dog's rating", [] { dog_table[3].rating1 += 1; }},
        {"the last dog's odds text", [] { dog_table[3].odds_text = "9-1 "; }},
        {"the first dog's finish", [] { dog_table[1].result.finish = 7; }},
        {"the first dog's scratch", [] { dog_table[1].result.scratched = !dog_table[1].result.scratched; }},
    };
    for (const auto& c : changes) {
        records_reset();
        commit_race(value);
        race.race_stamp = "STAMP";
        ASSERT_TRUE(race_in_memory() == value);
        c.change();
        EXPECT_FALSE(race_in_memory() == value) << c.what;
        EXPECT_TRUE(race_in_memory() != value) << c.what;
    }
}

TEST(Items, ItemsOfALine) {
    struct Case {
        std::string line;
        std::vector<std::string> items;
    } cases[] = {
        {"", {""}},
        {"a,b", {"a", "b"}},
        {"  a , b", {"a ", "b"}},
        {"\"x, y\" junk,z", {"x, y", "z"}},
        {"\"open to the end", {"open to the end"}},
        {"\"two \"\"quotes\"\"\",", {"two \"quotes\"", ""}},
        {"\"\",\"\"\"\"", {"", "\""}},
        {"\t1,,3,", {"1", "", "3", ""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(line_items(c.line), c.items) << c.line;
        // The views give the same items, each lasting while its scratch
        // is not reused (a doubled quote is written there).
        std::vector<std::string> views;
        std::string scratch;
        std::size_t col = 0;
        do {
            views.emplace_back(next_item_view(c.line, col, scratch));
        } while (col != std::string_view::npos);
        EXPECT_EQ(views, c.items) << c.line;
    }
    EXPECT_EQ(text_lines("a\r\nb\n\nc"), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_EQ(text_lines("a\r\n\x1a"), (std::vector<std::string>{"a"}));
    EXPECT_EQ(text_lines(""), std::vector<std::string>{});
}
