// The race files of a folder: which names are race files, and the quick
// reading of ratings and results, which must agree with the full reader on
// every text (the same verdict, error and values).
#include "racefile/race_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "racefile/racefile.h"
#include "test_support.h"

namespace {

// Holds a quick partial reading of race files to the answers of the full reader, then checks which
// files of a folder are listed. The demonstration race is the root: with_results parses it, adds a
// results block and writes it again, and edit makes one change in a text. Each text then goes
// through both parsers in expect_same_as_the_full_reader, so the full reader is the standard and
// the cases need no expected error. The folder test stands apart and works on small files it makes
// itself.
std::string demo_text() {
    return read_file(source_data_folder() + "/Y930823E.RA2");
}

// The demonstration race with a results block (LF line ends when asked).
std::string with_results(bool crlf = true) {
    ParsedRace p = parse_race(demo_text(), "Y930823E.RA2");
    // The race is taken without a look at p.error, so the demonstration file has to parse for any
    // test built on this text.
    RaceData r = *p.race;
    // The writer puts out a RESULT block only when this is set; without it the finishes given
    // below would leave no trace in the text.
    r.has_result = true;
    // With eight dogs the finishes are 4, 5, 0, 7, 8, 1, 2, 3, the third dog being scratched: k =
    // 0 gives (0 + 3) % 8 + 1 = 4, and k = 5 gives 0 + 1 = 1. The block's first line is therefore
    // 4,2.5,N, which the edits of the block search for; change the formula and they must change
    // too.
    for (std::size_t k = 0; k < r.dogs.size(); ++k)
        r.dogs[k].result =
            DogResult{static_cast<int16_t>(k == 2 ? 0 : (k + 3) % 8 + 1), 2.5 + static_cast<double>(k), k == 2};
    std::string text = race_file_text(r);
    if (!crlf)
        for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

// The text with the first occurrence of `from` after `after` replaced.
std::string edit(std::string text, const std::string& from, const std::string& to, const std::string& after = "") {
    const std::size_t start = after.empty() ? 0 : text.find(after);
    // The search begins at the start of `after`, or at the start of the text when `after` is empty
    // or absent. That is how "4," is found in the results block and not in some earlier number.
    const std::size_t at = text.find(from, start == std::string::npos ? 0 : start);
    // A text not found fails the test, since an unchanged text would pass without trying what its
    // case names. ADD_FAILURE does not return, so the text still comes back, unedited.
    if (at == std::string::npos)
        ADD_FAILURE() << "no " << from;
    else
        text.replace(at, from.size(), to);
    return text;
}

// Only the verdict, the error, the date, the results flag, the ratings and the results are
// compared; a name or weight that differed between the two values would go unnoticed here.
void expect_same_as_the_full_reader(const std::string& text, const std::string& what) {
    const ParsedRace full = parse_race(text, "R.RA2");
    // Both readers get the same file name because their messages begin with it and are compared
    // whole.
    const ParsedRace quick = parse_race_results(text, "R.RA2");
    // The verdicts must agree before either race is dereferenced. A failed ASSERT leaves this
    // function only, and the calling test goes on.
    ASSERT_EQ(bool(full), bool(quick)) << what << ": " << full.error << " / " << quick.error;
    EXPECT_EQ(full.error, quick.error) << what;
    // Both have refused the text, so there is no race to compare.
    if (!full) return;
    EXPECT_EQ(full.race->has_result, quick.race->has_result) << what;
    EXPECT_EQ(full.race->race_date, quick.race->race_date) << what;  // the record orders races by it
    // The loop indexes both lists by one counter, so unequal sizes have to stop it here.
    ASSERT_EQ(full.race->dogs.size(), quick.race->dogs.size()) << what;
    for (std::size_t k = 0; k < full.race->dogs.size(); ++k) {
        EXPECT_EQ(full.race->dogs[k].rating1, quick.race->dogs[k].rating1) << what << " dog " << k + 1;
        EXPECT_EQ(full.race->dogs[k].rating2, quick.race->dogs[k].rating2) << what << " dog " << k + 1;
        EXPECT_EQ(full.race->dogs[k].result, quick.race->dogs[k].result) << what << " dog " << k + 1;
    }
}

}  // namespace

// Many cases come in pairs around a limit, such as a weight of 99 and one of 99.5. The table does
// not say which is taken: two readers wrong in the same way would pass, so the limits themselves
// need tests with expected errors.
TEST(RaceFolder, QuickReadingAgreesWithTheFullReader) {
    const std::string base = with_results();
    const std::string block = "RESULT\r\n";
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"as written", base},
        {"LF line ends", with_results(false)},
        {"no results block", demo_text()},
        {"the end-of-file mark", base + "\x1a"},
        {"blank lines after the block", base + "\r\n   \r\n"},
        {"text after the block", base + "more\r\n"},
        {"text after the dogs, no block", demo_text() + "anything, at all\r\n"},
        {"a lower-case mark", edit(base, block, "result\r\n")},
        {"two items on one line", edit(base, "M\r\n 68 \r\n", "M, 68\r\n")},
        {"a quoted number", edit(base, " 126 ", "\"126\"")},
        {"a rating as an exponent", edit(base, " 126 ", "1.26E2")},
        {"a rating with a tab", edit(base, " 126 ", "\t126.5")},
        {"a weight in words", edit(base, " 68 ", "sixty-eight")},
        {"an empty number", edit(base, " 68 ", "")},
        // Numbers at and past the bounds of their fields (a whole one once rounded).
        {"a weight of 99", edit(base, " 68 ", "99")},
        {"a weight of 99.5", edit(base, " 68 ", "99.5")},
        {"a weight of 100", edit(base, " 68 ", "100")},
        {"a weight of -9", edit(base, " 68 ", "-9")},
        {"a weight of -9.01", edit(base, " 68 ", "-9.01")},
        {"a weight of 1e1", edit(base, " 68 ", "1e1")},
        {"a weight of 1e3", edit(base, " 68 ", "1e3")},
        {"a weight of 1e999", edit(base, " 68 ", "1e999")},
        {"a weight of 0000000068", edit(base, " 68 ", "0000000068")},
        {"a time of 99.99", edit(base, " 30.62 ", "99.99")},
        {"a time of 99.991", edit(base, " 30.62 ", "99.991")},
        {"a time of -9.99", edit(base, " 30.62 ", "-9.99")},
        {"a class of 9", edit(base, "\r\n 3 \r\n", "\r\n 9 \r\n")},
        {"a class of 9.5", edit(base, "\r\n 3 \r\n", "\r\n 9.5 \r\n")},
        {"a class of -0.4", edit(base, "\r\n 3 \r\n", "\r\n -0.4 \r\n")},
        {"a box of 9.5", edit(base, "\r\n 1 \r\n", "\r\n 9.5 \r\n", "\"1 Velvet")},
        {"a box of 8.5", edit(base, "\r\n 1 \r\n", "\r\n 8.5 \r\n", "\"1 Velvet")},
        {"a box of -0.5", edit(base, "\r\n 1 \r\n", "\r\n -0.5 \r\n", "\"1 Velvet")},
        {"a rating of 32767", edit(base, " 126 ", "32767")},
        {"a rating of 32767.5", edit(base, " 126 ", "32767.5")},
        {"a rating of -32768", edit(base, " 126 ", "-32768")},
        {"a race number of 99", edit(base, "\r\n 5 \r\n", "\r\n 99 \r\n")},
        {"a race number of 99.5", edit(base, "\r\n 5 \r\n", "\r\n 99.5 \r\n")},
        {"a race number of -10", edit(base, "\r\n 5 \r\n", "\r\n -10 \r\n")},
        {"a dog count of 8.4", edit(base, "\r\n 8 \r\n", "\r\n 8.4 \r\n")},
        {"a dog count of -0.4", edit(demo_text(), "\r\n 8 \r\n", "\r\n -0.4 \r\n")},
        {"a custom number of 999", edit(base, " 0 \r\n\"2 ", "999\r\n\"2 ")},
        {"a custom number of 1000", edit(base, " 0 \r\n\"2 ", "1000\r\n\"2 ")},
        {"a long comment", edit(base, "8 starters", std::string(300, 'x'))},
        {"a long track name", edit(base, "Sunset Downs", std::string(100, 'T'))},
        {"a comma in a quoted name", edit(base, "\"1 Velvet Rocket\"", "\"1 Velvet, Rocket\"")},
        {"a doubled quote in a name", edit(base, "\"1 Velvet Rocket\"", "\"1 Velvet \"\"Rocket\"\"\"")},
        {"an unclosed quote", edit(base, "\"1 Velvet Rocket\"", "\"1 Velvet Rocket")},
        {"a comma in a text item", edit(base, "\r\nN\r\nY\r\n", "\r\nN,\r\nY\r\n")},
        {"a dog count of 17", edit(base, "\r\n 8 \r\n", "\r\n 17 \r\n")},
        {"a dog count of 7.6", edit(base, "\r\n 8 \r\n", "\r\n 7.6 \r\n")},
        {"a dog count of 0", edit(demo_text(), "\r\n 8 \r\n", "\r\n 0 \r\n")},
        {"ends early", base.substr(0, base.find("\"3 "))},
        {"a short block", base.substr(0, base.rfind("\r\n", base.size() - 3) + 2)},
        {"a finish of 1.5", edit(base, "4,", "1.5,", block)},
        {"a finish of 17", edit(base, "4,", "17,", block)},
        {"a finish of 1e99", edit(base, "4,", "1e99,", block)},
        {"a price of 0.5", edit(base, ",2.5,", ",0.5,", block)},
        {"a price of 10000", edit(base, ",2.5,", ",10000,", block)},
        {"a price in words", edit(base, ",2.5,", ",evens,", block)},
        {"blanks around the items", edit(base, "4,2.5,N", " 4 , 2.5 ,  N  ", block)},
        {"a tab before the mark", edit(base, "4,2.5,N", "4,2.5,\tN", block)},
        {"a scratch mark y", edit(base, "4,2.5,N", "4,2.5,y", block)},
        {"two items", edit(base, "4,2.5,N", "4,2.5", block)},
        {"four items", edit(base, "4,2.5,N", "4,2.5,N,", block)},
        {"a quoted mark", edit(base, "4,2.5,N", "4,2.5,\"N\"", block)},
        {"empty", ""},
    };
    for (const Case& c : cases) expect_same_as_the_full_reader(c.text, c.what);

    // Random damage: any byte changed, dropped or doubled.
    std::mt19937 gen(15);
    // The bytes that matter to the format: separators, quotes, line ends, blanks, the characters
    // of numbers, the marks Y and N, and the end-of-file byte.
    const std::string bytes = ",\"\r\n 0123456789.-EYNx\t\x1a";
    for (int i = 0; i < 3000; ++i) {
        // Each run damages a new copy of the base, so a failure comes from one changed byte and
        // not from a pile of them.
        std::string text = base;
        // The distribution includes both ends, hence size() - 1.
        const std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size() - 1)(gen);
        switch (i % 3) {
            case 0:
                // The byte drawn may equal the one already there; the text is then undamaged and
                // the readers must still agree.
                text[at] = bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(gen)];
                break;
            case 1:
                text.erase(at, 1);
                break;
            default:
                text.insert(at, 1, text[at]);
        }
        expect_same_as_the_full_reader(text, "random damage at " + std::to_string(at));
        // One disagreement tends to repeat over many of the 3000 runs, so the first is enough.
        // HasFailure also counts failures from the table above, in which case a single random text
        // is tried.
        if (HasFailure()) break;
    }
}

TEST(RaceFolder, RaceFilesOfAFolderInNameOrder) {
    ScratchFolder here;
    ::mkdir("races", 0777);
    // The extension counts in any case of letters, but it must be the whole ending and have a name
    // before it: E.RA2X, RA2 and .RA2 stay out.
    for (const char* name : {"B.RA2", "a.ra2", "C.Ra2", "D.TXT", "E.RA2X", "RA2", ".RA2"})
        write_file(std::string("races/") + name, "");
    ::mkdir("races/F.RA2", 0777);
    const RaceFolder listing = race_files_in("races");
    EXPECT_EQ(listing.error, "");
    // The order is by byte value, so capitals come before a.ra2. The folder F.RA2 is listed by its
    // name alone and is refused only when it is read.
    EXPECT_EQ(listing.paths, (std::vector<std::string>{"races/B.RA2", "races/C.Ra2", "races/F.RA2", "races/a.ra2"}));
    // A slash already at the end of the folder is not doubled in the paths.
    EXPECT_EQ(race_files_in("races/").paths.front(), "races/B.RA2");  // a bare extension names no race

    write_file("Z.RA2", "");
    // Files of the current folder are listed without a "./" in front.
    EXPECT_EQ(race_files_in(".").paths, std::vector<std::string>{"Z.RA2"});

    // A folder that cannot be read gives an error and no paths, unlike an empty one.
    const RaceFolder missing = race_files_in("nowhere");
    EXPECT_TRUE(missing.paths.empty());
    EXPECT_EQ(missing.error, "nowhere: cannot read the folder: No such file or directory");
    write_file("plain", "");
    EXPECT_EQ(race_files_in("plain").error, "plain: cannot read the folder: Not a directory");

    // Reading names the file whatever goes wrong.
    std::string bytes;
    EXPECT_EQ(read_race_results("races/F.RA2", bytes).error, "races/F.RA2: not a regular file (a folder)");
    EXPECT_EQ(read_race_value("races/B.RA2", bytes).error.rfind("races/B.RA2: line 1: the file ends early", 0), 0u);
}
