// The results menu: entering a result and prices, scratches, the fair-odds
// screen with its overlays, saving the result into the race file, and the
// formula's record screen.
#include "library/state_folder.h"
#include "shell/results_menu.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>
#include <set>

#include "engine/fair_odds.h"
#include "engine/folder_record.h"
#include "engine/formula.h"
#include "engine/ranking.h"
#include "library/library.h"
#include "market/market_record.h"
#include "market/market_report.h"
#include "market/pictures.h"
#include "market/stake_settings_file.h"
#include "platform/safefile.h"
#include "racefile/racefile.h"
#include "results/result_exotics.h"
#include "results/result_fair.h"
#include "results/result_form.h"
#include "results/result_record.h"
#include "runtime/numtext.h"
#include "shell_fixture.h"
#include "tools/market_races.h"

namespace {

// The demonstration race in ranked order: box 1 (126), 8 (118), 5 (114),
// 4 (89), 6 (85), 2 (84), 7 (81), 3 (58).
struct ResultsTest : ShellTest {
    void SetUp() override {
        ShellTest::SetUp();
        library_reset();
        copy_data_file("Y930823E.RA2");
    }
    void TearDown() override {
        seams.write_race_file = nullptr;
        ShellTest::TearDown();
    }
    // A fresh program in the same folder, no working race left to take back.
    void fresh_start() {
        std::filesystem::remove(working_race_name());
        reset_program_state();
        records_reset();
        library_reset();
        script.on_wait = [this] { feed.on_wait(); };
        feed.items.clear();
    }
    // MYRACE.RA2 (the demonstration race under another name) loaded from
    // the library, then the result form.
    Feed& my_race_to_result_form() {
        std::filesystem::copy_file("Y930823E.RA2", "MYRACE.RA2", std::filesystem::copy_options::overwrite_existing);
        return feed.type("152")
            .check([] { EXPECT_TRUE(on_screen("MYRACE.RA2")); })
            .key(ENTER)
            .check([] { EXPECT_TRUE(on_screen("Race Loaded. Strike Any Key.")); })
            .type(" ")
            .check([] { EXPECT_TRUE(on_screen("Dog Rankings for ")); })
            .key(ESC)
            .type("61");
    }
    // Main menu -> handicapping menu -> demo loaded -> results menu -> result form.
    Feed& to_result_form() { return feed.type("14 61"); }
    // One dog's row of the form: finish, price, scratched (each then left).
    Feed& dog_row(const std::string& finish, const std::string& price, const std::string& scratched) {
        feed.type(finish).key(ENTER).type(price);
        // Two decimals fill the price field, which then moves on by itself.
        const std::size_t point = price.find('.');
        if (point == std::string::npos || price.size() - point != 3) feed.key(ENTER);
        return feed.type(scratched);
    }
    // The result of the dog at ranked position i.
    static const DogResult& result_of(int i) { return dog_table[i].result; }
};

bool results_menu_up() {
    return text_at(5, 31, 18) == "RESULTS AND RECORD" && text_at(8, 24, 28) == " 1  Result and Prices       ";
}

// The row-25 message as the forms centre it.
std::string message_row() {
    return row_text(25);
}

}  // namespace

TEST_F(ResultsTest, TheMenuItsItemsAndNoRaceRefused) {
    feed.type("16")
        .check([] {
            EXPECT_TRUE(results_menu_up());
            EXPECT_EQ(text_at(9, 24, 28), " 2  Fair Odds Line          ");
            EXPECT_EQ(text_at(10, 24, 28), " 3  Formula's Record        ");
            EXPECT_EQ(text_at(11, 24, 28), " 4  Forecast/Tricast        ");
            EXPECT_EQ(text_at(12, 24, 28), " 5  Stake Settings          ");
            EXPECT_EQ(text_at(13, 24, 28), " 6  Record over the History ");
            EXPECT_EQ(text_at(14, 24, 28), " 7  Handicapping Menu       ");
        })
        .type("1")
        .check([] { EXPECT_TRUE(on_screen("You Must Start or Load a Race First. Hit Any Key.")); })
        .type(" 2")
        .check([] { EXPECT_TRUE(on_screen("You Must Start or Load a Race First. Hit Any Key.")); })
        .type(" 4")
        .check([] { EXPECT_TRUE(on_screen("You Must Start or Load a Race First. Hit Any Key.")); })
        .type(" 7")
        .check([] { EXPECT_TRUE(handicap_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(ResultsTest, AResultIsEnteredIntoTheRaceInMemory) {
    to_result_form().check([] {
        EXPECT_EQ(text_at(3, 3, 8), "Box  Dog");
        EXPECT_EQ(text_at(5, 3, 34), "  1  1 Velvet Rocket              ");
        EXPECT_EQ(text_at(5, 45, 2), " 0");
        EXPECT_EQ(text_at(5, 54, 7), "   0.00");
        EXPECT_EQ(text_at(5, 70, 1), "N");
        EXPECT_EQ(text_at(19, 3, 34), "  3  3 Copper Mistral             ");
        EXPECT_FALSE(on_screen("PgDn"));  // eight dogs: one page
    });
    dog_row("2", "3.6", "N");
    dog_row("1", "5.36", "N");
    dog_row("3", "", "N");
    feed.key(ESC).check([] {
        EXPECT_TRUE(results_menu_up());
        EXPECT_TRUE(race.has_result);
        EXPECT_EQ(result_of(1), (DogResult{2, 3.6, false}));
        EXPECT_EQ(result_of(2), (DogResult{1, 5.36, false}));
        EXPECT_EQ(result_of(3), (DogResult{3, 0, false}));
        for (int i = 4; i <= 8; ++i) EXPECT_EQ(result_of(i), DogResult{}) << i;
        EXPECT_FALSE(on_screen("Save the result"));  // the demonstration race is not written
    });
    // Back in the form the result is shown again; prices alone are kept too.
    feed.type("1").check([] {
        EXPECT_EQ(text_at(5, 45, 2), " 2");
        EXPECT_EQ(text_at(7, 54, 7), "   5.36");
    });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// Each finishing position at most once; a scratched dog has no position;
// a price is 0 or at least 1.  The message stands on row 25 and the
// cursor stays in the field until the fault is mended.
TEST_F(ResultsTest, EachPositionOnceAndTheOtherRules) {
    struct Case {
        const char* what;
        std::function<void(ResultsTest&)> keys;
        const char* message;
        int16_t field;  // the field the cursor is sent back to
    };
    const Case cases[] = {
        {"a position twice, on leaving the field",
         [](ResultsTest& t) { t.feed.type("1").key(ENTER).key(ENTER).key(ENTER).type("1").key(ENTER).type("N"); },
         "Finishing position 1 is already given to 1 Velvet Rocket.", result_field::of(2, result_field::FINISH)},
        {"a position twice, on ESC in the field",
         [](ResultsTest& t) { t.feed.type("4").key(ENTER).key(ENTER).key(ENTER).type("4").key(ESC).type("N"); },
         "Finishing position 4 is already given to 1 Velvet Rocket.", result_field::of(2, result_field::FINISH)},
        {"a scratched dog with a position", [](ResultsTest& t) { t.feed.type("2").key(ENTER).key(ENTER).type("Y"); },
         "A scratched dog has no finishing position. Please re-enter.", result_field::of(1, result_field::FINISH)},
        {"a price below 1", [](ResultsTest& t) { t.feed.key(ENTER).type("0.5").key(ENTER); },
         "A price is 0 (not known) or from 1 to 9999. Please re-enter.", result_field::of(1, result_field::PRICE)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_start();
        to_result_form();
        c.keys(*this);
        feed.check([&c] {
            EXPECT_NE(message_row().find(c.message), std::string::npos) << message_row();
            EXPECT_EQ(editor.cur_field, c.field);
            EXPECT_TRUE(on_screen("Result and Prices for"));  // still in the form
        });
        // Mended (the field set to 0 or N), the form ends.
        feed.type("0").key(ESC).check([] { EXPECT_TRUE(results_menu_up()); });
        run();
        EXPECT_TRUE(feed.items.empty());
        std::vector<int> seen;
        for (int i = 1; i <= race.dog_count; ++i) {
            const DogResult& r = result_of(i);
            if (r.finish != 0) {
                EXPECT_EQ(std::count(seen.begin(), seen.end(), r.finish), 0);
                seen.push_back(r.finish);
            }
            EXPECT_FALSE(r.scratched && r.finish != 0);
            EXPECT_FALSE(r.price > 0 && r.price < 1);
        }
    }
}

// A position given twice is put as a dead heat: Y keeps it (and a third dog
// may share it without a second question), N refuses it with the form's
// message.  A race whose recorded result holds a dead heat asks nothing.
TEST_F(ResultsTest, APositionGivenTwiceIsADeadHeatWhenConfirmed) {
    const char* question = "Position 1 Given Twice: a Dead Heat? (Y/N)";
    to_result_form();
    feed.type("1").key(ENTER).key(ENTER).key(ENTER).type("1").key(ENTER);
    feed.check([&] {
        EXPECT_TRUE(on_screen(question));
        EXPECT_TRUE(on_screen("Result and Prices for"));
    });
    feed.type("Y").check([&] {
        EXPECT_FALSE(on_screen(question));
        EXPECT_EQ(message_row().find("already given"), std::string::npos) << message_row();
        EXPECT_EQ(editor.cur_field, result_field::of(2, result_field::PRICE));
        EXPECT_EQ(text_at(5, 45, 2), " 1");  // the window's rows drawn back
    });
    // A third dog first: the dead heat is confirmed already.
    feed.key(ENTER).key(ENTER).type("1").key(ENTER).check([&] {
        EXPECT_FALSE(on_screen(question));
        EXPECT_EQ(editor.cur_field, result_field::of(3, result_field::PRICE));
    });
    // Position 2 twice, refused: the form's message, back in the field.
    feed.key(ENTER).key(ENTER).type("2").key(ENTER).key(ENTER).key(ENTER).type("2").key(ENTER);
    feed.check([] { EXPECT_TRUE(on_screen("Position 2 Given Twice: a Dead Heat? (Y/N)")); });
    feed.type("N").check([] {
        EXPECT_NE(message_row().find("Finishing position 2 is already given to"), std::string::npos) << message_row();
        EXPECT_EQ(editor.cur_field, result_field::of(5, result_field::FINISH));
    });
    feed.type("3").key(ESC).check([] {
        EXPECT_TRUE(results_menu_up());
        EXPECT_EQ(result_of(1).finish, 1);
        EXPECT_EQ(result_of(2).finish, 1);
        EXPECT_EQ(result_of(3).finish, 1);
        EXPECT_EQ(result_of(4).finish, 2);
        EXPECT_EQ(result_of(5).finish, 3);
    });
    // Back in the form with the dead heat recorded: leaving the fields asks nothing.
    feed.type("1").key(ENTER).key(ENTER).key(ENTER).key(ENTER).check([&] {
        EXPECT_FALSE(on_screen(question));
        EXPECT_EQ(message_row().find("already given"), std::string::npos) << message_row();
    });
    feed.key(ESC).check([] { EXPECT_TRUE(results_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// A scratched dog: marked on the fair-odds screen with no chance, and the
// others' chances are those of the race without it.
TEST_F(ResultsTest, AScratchLeavesTheDogOutOfTheLine) {
    to_result_form();
    feed.key(ENTER).key(ENTER).type("Y");  // the top-rated dog scratched
    feed.key(ESC)
        .check([] {
            // Ranked last, with the rankings' scratch mark and no odds.
            EXPECT_EQ(rtrim(dog_table[8].dog_name), "1 Velvet Rocket");
            EXPECT_TRUE(dog_table[8].result.scratched);
            EXPECT_NE(rank_line[8].find(scratched_odds), std::string::npos) << rank_line[8];
            EXPECT_EQ(rtrim(dog_table[1].dog_name), "8 Saltgrass Boomer");
        })
        .type("2")
        .check([] {
            EXPECT_NE(text_at(13, 1, 80).find("1 Velvet Rocket"), std::string::npos);
            EXPECT_NE(text_at(13, 1, 80).find("SCRATCHED"), std::string::npos);
            // The line over the seven others at the default beta.
            std::vector<double> ratings;
            for (int i = 1; i <= 7; ++i) ratings.push_back(dog_table[i].rating1);
            const std::vector<double> p = fair_probabilities(ratings, std::vector<bool>(7, false), default_beta);
            EXPECT_NEAR(std::accumulate(p.begin(), p.end(), 0.0), 1.0, 1e-12);
            for (int i = 1; i <= 7; ++i) {
                char chance[16];
                std::snprintf(chance, sizeof chance, "%5.1f%%", 100 * p[i - 1]);
                EXPECT_EQ(text_at(5 + i, 37, 6), chance) << i;
            }
            EXPECT_TRUE(on_screen("Beta 0.02 per rating point: the default (0 counted races here, 30 needed)."));
        });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// Prices typed before the race: an overlay where price * chance > 1.
TEST_F(ResultsTest, OverlaysAreMarkedWithTheirEdge) {
    to_result_form();
    feed.key(ENTER).type("5.3").key(ENTER).key(ENTER);  // 1 Velvet Rocket: 21.5% at 5.30
    feed.key(ENTER).type("4").key(ENTER).key(ENTER);    // 8 Saltgrass Boomer: 18.3% at 4.00
    feed.key(ESC).type("2").check([] {
        const std::vector<std::string> lines =
            fair_lines(std::vector<DogRecord>(dog_table + 1, dog_table + 9), default_beta);
        for (int i = 1; i <= 8; ++i) EXPECT_EQ(text_at(5 + i, 2, static_cast<int>(lines[i - 1].size())), lines[i - 1]);
        EXPECT_NE(text_at(6, 1, 80).find("5.30   +13.9%  OVERLAY"), std::string::npos) << text_at(6, 1, 80);
        EXPECT_NE(text_at(7, 1, 80).find("4.00   -26.7%"), std::string::npos) << text_at(7, 1, 80);
        EXPECT_EQ(text_at(7, 1, 80).find("OVERLAY"), std::string::npos);
        EXPECT_EQ(text_at(8, 1, 80).find('%', 45), std::string::npos);  // no price, no edge
    });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// A race that came from a file: the result written into it when asked, and
// a failure shown with its reason while the race in memory keeps the result.
// The result form asks to save only when there is something to save: a
// result changed in the form, or a race its file does not hold as it is.
TEST_F(ResultsTest, TheSaveQuestionOnlyAfterAChange) {
    struct Case {
        const char* what;
        std::function<void(Feed&)> keys;
        bool asked;
    } cases[] = {
        {"nothing typed", [](Feed&) {}, false},
        {"moved through the fields only", [](Feed& f) { f.key(ENTER).key(ENTER).key(ENTER); }, false},
        {"a value typed again as it was", [](Feed& f) { f.type("0").key(ENTER); }, false},
        {"a finish typed", [](Feed& f) { f.type("1").key(ENTER); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_start();
        my_race_to_result_form();
        c.keys(feed);
        feed.key(ESC).check([&] {
            EXPECT_EQ(on_screen("Save the result to MYRACE.RA2? (Y/N)"), c.asked);
            if (!c.asked) {
                EXPECT_TRUE(results_menu_up());
            }
        });
        run();
        EXPECT_TRUE(feed.items.empty());
    }
}

// F1 shows the help of the field being edited on row 24; the editing goes on
// in that field.
TEST_F(ResultsTest, F1ShowsTheHelpOfEachField) {
    my_race_to_result_form().check([] { EXPECT_EQ(trim(row_text(24)), "F1 Shows the Help of the Field."); });
    const char* const helps[] = {
        "Finish: the dog's place, 1-16; 0 when not known or it did not finish.",
        "Price: decimal odds, the return per 1 staked (1-9999); 0 when not known.",
        "Scratched: Y when the dog did not run (it has no finish), else N.",
    };
    for (const char* help : helps) {
        feed.ext(scan::F1).check([help] {
            EXPECT_EQ(trim(row_text(24)), help);
            EXPECT_FALSE(on_screen("Save the result"));
        });
        feed.key(ENTER);
    }
    // Still the form: the first field of dog 2 takes a finish.
    feed.type("2").key(ENTER).key(ESC).check([] { EXPECT_TRUE(on_screen("Save the result to MYRACE.RA2? (Y/N)")); });
    feed.type("n");
    run();
    EXPECT_EQ(dog_table[2].result.finish, 2);
}

TEST_F(ResultsTest, TheResultIsSavedIntoTheRaceFile) {
    my_race_to_result_form();
    const std::string before = read_file("MYRACE.RA2");
    dog_row("1", "2.5", "N");
    feed.key(ESC)
        .check([] { EXPECT_TRUE(on_screen("Save the result to MYRACE.RA2? (Y/N)")); })
        .type("y")
        .check([] { EXPECT_TRUE(on_screen("Result Saved to MYRACE.RA2. Hit Any Key.")); })
        .type(" ")
        .check([] {
            EXPECT_TRUE(results_menu_up());
            EXPECT_FALSE(race_unsaved());  // the file holds the race as it is
        });
    run();
    EXPECT_TRUE(feed.items.empty());
    ParsedRace saved = parse_race(read_file("MYRACE.RA2"), "MYRACE.RA2");
    ASSERT_TRUE(saved.race) << saved.error;
    EXPECT_TRUE(saved.race->has_result);
    for (const DogRecord& d : saved.race->dogs)
        EXPECT_EQ(d.result, (d.box == 1 ? DogResult{1, 2.5, false} : DogResult{})) << d.box;
    // Everything but the results block is as it was (the dogs in ranked order).
    const std::string after = read_file("MYRACE.RA2");
    EXPECT_NE(after.find("\r\nRESULT\r\n"), std::string::npos);
    ParsedRace old = parse_race(before, "MYRACE.RA2");
    ASSERT_TRUE(old.race);
    EXPECT_EQ(saved.race->track_name, old.race->track_name);
    EXPECT_EQ(saved.race->race_stamp, old.race->race_stamp);
    EXPECT_EQ(saved.race->comments, old.race->comments);
    ASSERT_EQ(saved.race->dogs.size(), old.race->dogs.size());
    for (DogRecord d : saved.race->dogs) {
        d.result = DogResult{};
        EXPECT_EQ(std::count(old.race->dogs.begin(), old.race->dogs.end(), d), 1) << d.box;
    }

    // Loaded again, the result is there; a change answered N leaves the file as it is.
    fresh_start();
    feed.type("152").key(ENTER).type(" ").key(ESC).type("61").check([] {
        EXPECT_EQ(text_at(5, 45, 2), " 1");
        EXPECT_EQ(text_at(5, 54, 7), "   2.50");
    });
    feed.key(ENTER).key(ENTER).key(ENTER);
    dog_row("2", "", "N");
    feed.key(ESC).type("n").check([] {
        EXPECT_TRUE(results_menu_up());
        EXPECT_TRUE(race_unsaved());
    });
    run();
    EXPECT_TRUE(feed.items.empty());
    EXPECT_EQ(read_file("MYRACE.RA2"), after);
}

TEST_F(ResultsTest, AFailedSaveIsShownAndTheResultKept) {
    seams.write_race_file = [](const std::string& path, std::string_view, std::string& error) {
        error = path + ": cannot write: No space left on device";
        return false;
    };
    my_race_to_result_form();
    const std::string before = read_file("MYRACE.RA2");
    dog_row("1", "", "N");
    feed.key(ESC)
        .type("y")
        .check([] {
            EXPECT_TRUE(on_screen("Not Saved: MYRACE.RA2: cannot write: No space left on device. The")) << row_text(12);
            EXPECT_TRUE(on_screen("result stays with the race in memory. Hit Any Key."));
        })
        .type(" ")
        .check([] {
            EXPECT_TRUE(results_menu_up());
            EXPECT_EQ(result_of(1).finish, 1);
            EXPECT_TRUE(race.has_result);
            EXPECT_TRUE(race_unsaved());
        });
    run();
    EXPECT_TRUE(feed.items.empty());
    EXPECT_EQ(read_file("MYRACE.RA2"), before);
}

// More than eight dogs: two pages, PgDn and PgUp between them, the rule of
// each position once across the pages.
TEST_F(ResultsTest, TwelveDogsOnTwoPages) {
    feed.type("14 ").check([] {
        for (int i = 9; i <= 12; ++i) {
            dog_table[i] = dog_table[i - 8];
            dog_table[i].dog_name = fixed_text("EXTRA " + std::to_string(i), 29);
            dog_table[i].rating1 = static_cast<float>(40 - i);
            dog_table[i].box = static_cast<int16_t>(i - 8);
        }
        race.dog_count = 12;
    });
    feed.type("61")
        .check([] { EXPECT_TRUE(on_screen("Dogs 1-8 of 12.  PgDn for the Next Dogs.")); })
        .type("1")
        .key(ENTER)
        .ext(scan::PGUP)  // no page before the first: nothing happens
        .check([] { EXPECT_TRUE(on_screen("Dogs 1-8 of 12.")); })
        .ext(scan::PGDN)
        .check([] {
            EXPECT_TRUE(on_screen("Dogs 9-12 of 12.  PgUp for the First Dogs."));
            EXPECT_EQ(text_at(5, 3, 14), "  1  EXTRA 9  ");
            EXPECT_FALSE(on_screen("EXTRA 13"));
            EXPECT_EQ(text_at(13, 3, 10), "          ");  // four dogs only
        })
        .type("1")
        .key(ENTER)
        .type("N")  // not a dead heat
        .check([] {
            EXPECT_NE(message_row().find("Finishing position 1 is already given to 1 Velvet Rocket."),
                      std::string::npos);
        })
        .type("2")
        .key(ENTER)
        .ext(scan::PGUP)
        .check([] { EXPECT_EQ(text_at(5, 45, 2), " 1"); })
        .key(ESC)
        .check([] {
            EXPECT_TRUE(results_menu_up());
            EXPECT_EQ(result_of(1).finish, 1);
            int twos = 0;
            for (int i = 1; i <= 12; ++i)
                if (result_of(i).finish == 2) {
                    ++twos;
                    EXPECT_EQ(rtrim(dog_table[i].dog_name), "EXTRA 9");
                }
            EXPECT_EQ(twos, 1);
        });
    run();
    EXPECT_TRUE(feed.items.empty());
}

TEST_F(ResultsTest, TheRecordScreenShowsTheFiguresAndThePicture) {
    feed.type("163").check([] {
        EXPECT_TRUE(on_screen("THE FORMULA'S RECORD"));
        EXPECT_TRUE(on_screen("No race file of this folder has a counted result yet."));
        EXPECT_TRUE(on_screen("Hit ESC for the Results Menu."));
    });
    feed.type("x").check([] { EXPECT_TRUE(on_screen("THE FORMULA'S RECORD")); });  // only ESC leaves
    feed.key(ESC).check([] { EXPECT_TRUE(results_menu_up()); });
    run();
    EXPECT_TRUE(feed.items.empty());
}

// Row 1 of the record screen names the active set by its file and stamp; a
// long file name is cut so the line fits.
TEST_F(ResultsTest, TheRecordScreenNamesTheSetsFileAndStamp) {
    FormulaSet early = default_formula_set();
    early.formula_stamp = "12-25-202615:32:59";
    const std::string long_name = "a-formula-set-with-a-long-name.dml";
    struct Case {
        std::string file;  // remembered in formula.cfg, "" for the built-in set
        std::string row1;
    } cases[] = {
        {"", "(built-in) of 10-05-1993 23:36:48 over the Race Files of This Folder"},
        {"EARLY.DML", "EARLY.DML of 12-25-2026 15:32:59 over the Race Files of This Folder"},
        {long_name, "a-formula-set-with-a-l of 12-25-2026 15:32:59 over the Race Files of This Folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        if (!c.file.empty()) {
            std::string error;
            ASSERT_TRUE(write_formula_file(c.file, early, formula_description(c.file), error)) << error;
            write_file("formula.cfg", c.file + "\r\n");
        }
        fresh_start();
        feed.type("163").check([&] { EXPECT_EQ(trim(row_text(1)), c.row1); });
        feed.key(ESC);
        run();
        EXPECT_TRUE(feed.items.empty());
    }
}

// The figures and bars of a report of a few races.
TEST(RecordPicture, FiguresAndBarsOfAReport) {
    std::vector<RaceOutcome> races;
    for (int k = 0; k < 6; ++k) {
        RaceOutcome r;
        for (int d = 0; d < 4; ++d) r.runners.push_back({100.0 - 10 * d, d == k % 3 ? 1 : 0, d == 0 ? 3.0 : 0, false});
        races.push_back(r);
    }
    const RecordReport report = record_report(races, 2);
    const std::vector<std::string> figures = record_figures(report);
    ASSERT_EQ(figures.size(), 4u);
    EXPECT_EQ(figures[0], "Races counted         6  Skipped               2  Top-pick wins         2");
    EXPECT_NE(figures[1].find("Top-pick rate    0.3333"), std::string::npos) << figures[1];
    EXPECT_NE(figures[1].find("Chance rate      0.2500"), std::string::npos) << figures[1];
    EXPECT_NE(figures[2].find("Top-pick ROI     0.0000"), std::string::npos) << figures[2];
    EXPECT_EQ(figures[3].rfind("Beta (per rating point)  ", 0), 0u);
    EXPECT_NE(figures[3].find(" \xF1 "), std::string::npos);

    const std::vector<std::string> chart = record_chart(report, 20);
    ASSERT_EQ(chart.size(), 12u);
    double top = 0;
    for (const ProbabilityBin& b : report.bins) top = std::max({top, b.expected, double(b.wins)});
    for (int i = 0; i < 6; ++i) {
        const ProbabilityBin& b = report.bins[i];
        const auto expected = std::count(chart[2 * i].begin(), chart[2 * i].end(), '\xB1');
        const auto actual = std::count(chart[2 * i + 1].begin(), chart[2 * i + 1].end(), '\xDB');
        EXPECT_EQ(expected, std::lround(b.expected / top * 20)) << i;
        EXPECT_EQ(actual, std::lround(b.wins / top * 20)) << i;
        EXPECT_EQ(chart[2 * i].size(), chart[2 * i + 1].size() + 3) << i;
    }
    // The largest figure fills the scale.
    EXPECT_TRUE(std::any_of(chart.begin(), chart.end(), [](const std::string& l) {
        return l.find(std::string(20, '\xB1')) != std::string::npos ||
               l.find(std::string(20, '\xDB')) != std::string::npos;
    }));
}

// A run history's record: bins of more than 99,999 dogs and expected wins of
// five figures keep the chart's lines inside the window (the bars shorten).
TEST(RecordChart, LargeCountsStayInsideTheWindow) {
    RecordReport report;
    const double edges[7] = {0, 0.1, 0.2, 0.3, 0.4, 0.5, 1};
    for (int b = 0; b < 6; ++b) report.bins[b].low = edges[b], report.bins[b].high = edges[b + 1];
    report.bins[0] = {0, 0.1, 31462, 2664.89, 2744};
    report.bins[1] = {0.1, 0.2, 155566, 21136.2, 20967};
    report.bins[2] = {0.2, 0.3, 7119, 1586.24, 1661};
    for (const std::string& line : record_chart(report, 38)) EXPECT_LE(line.size(), 75u) << line;
    const std::vector<std::string> chart = record_chart(report, 38);
    EXPECT_EQ(chart[2].substr(0, 20), "0.1-0.2 155566 dogs ");
    EXPECT_EQ(chart[2].substr(chart[2].size() - 9), " 21136.20");
    EXPECT_EQ(chart[3].substr(chart[3].size() - 6), " 20967");
    // Each bar still fills the scale for the largest figure.
    EXPECT_NE(chart[2].find(std::string(36, '\xB1')), std::string::npos);
}

// Where the beta of the line comes from.
TEST(FairLine, BetaText) {
    RecordReport few;
    few.races = 12;
    EXPECT_EQ(beta_text(few), "Beta 0.02 per rating point: the default (12 counted races here, 30 needed).");
    RecordReport fitted;
    fitted.races = 40;
    fitted.fit.status = FitStatus::converged;
    fitted.fit.beta = 0.0312345678;
    EXPECT_EQ(beta_text(fitted), "Beta 0.0312346 per rating point, fitted over the 40 counted races here.");
    fitted.fit.status = FitStatus::diverging;
    fitted.fit.beta = INFINITY;
    EXPECT_EQ(beta_text(fitted), "Beta 0.02 per rating point: the default (the fit of 40 races diverges).");
    // Every text fits its row (CENTER on 80 columns), at the widest figures.
    for (FitStatus status : {FitStatus::converged, FitStatus::diverging, FitStatus::flat, FitStatus::not_converged}) {
        for (int races : {0, 29, 99999}) {
            RecordReport r;
            r.races = races;
            r.fit.status = status;
            r.fit.beta = -0.0123456789;
            EXPECT_LE(beta_text(r).size(), 78u) << beta_text(r);
        }
    }
}

// With 30 or more counted races in the folder the line takes the fitted beta,
// and the screen says so.
TEST_F(ResultsTest, TheFairLineTakesTheFolderFitFromThirtyRaces) {
    ParsedRace demo = parse_race(read_file("Y930823E.RA2"), "Y930823E.RA2");
    ASSERT_TRUE(demo.race);
    for (int k = 0; k < 40; ++k) {
        RaceData r = *demo.race;
        r.has_result = true;
        // Winners spread over the field, more often the better rated.
        const int winner = (k * 7) % 11 < 5 ? 0 : (k * 5) % 8;
        for (int d = 0; d < static_cast<int>(r.dogs.size()); ++d)
            r.dogs[d].result.finish = static_cast<int16_t>(d == winner ? 1 : 0);
        std::string error;
        ASSERT_EQ(write_file_atomic("R" + std::to_string(k) + ".RA2", race_file_text(r)).error, "");
    }
    // The record as the program makes it, with the formula set it started with.
    feed.type("14 62").check([] {
        const FolderRecord record = folder_record(".", formula, false);
        ASSERT_EQ(record.report.races, 40);
        ASSERT_EQ(record.report.fit.status, FitStatus::converged);
        const double beta = folder_line_beta(record);
        EXPECT_NE(beta, default_beta);
        char figure[32];
        std::snprintf(figure, sizeof figure, "%.6g", beta);
        EXPECT_TRUE(
            on_screen(std::string("Beta ") + figure + " per rating point, fitted over the 40 counted races here."))
            << row_text(2);
        const std::vector<std::string> lines = fair_lines(std::vector<DogRecord>(dog_table + 1, dog_table + 9), beta);
        for (int i = 1; i <= 8; ++i) EXPECT_EQ(text_at(5 + i, 2, static_cast<int>(lines[i - 1].size())), lines[i - 1]);
    });
    run();
    EXPECT_TRUE(feed.items.empty());
}

namespace {

// 40 races of the demonstration race's dogs with prices and a first three
// drawn from a known blend (tools/market_races.h), one a day.  By rank, each
// dog takes the result and price of the drawn runner of its rank in rating
// (the rating then tells of the winner as the drawn one does), else of the
// runner in its place (the rating tells nothing).
void priced_folder(bool by_rank = false, std::uint64_t seed = 77) {
    ParsedRace demo = parse_race(read_file("Y930823E.RA2"), "Y930823E.RA2");
    ASSERT_TRUE(demo.race);
    const std::vector<RaceOutcome> drawn = market_races::generated_races({}, 40, seed, 1);
    const auto by_rating = [](std::vector<std::size_t> order, const auto& rating_of) {
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return rating_of(a) > rating_of(b); });
        return order;
    };
    for (int k = 0; k < 40; ++k) {
        RaceData r = *demo.race;
        r.has_result = true;
        char date[16];
        std::snprintf(date, sizeof date, "%02d/%02d/98", 1 + k / 28, 1 + k % 28);
        r.race_date = date;
        const std::vector<RunnerOutcome>& runners = drawn[static_cast<std::size_t>(k)].runners;
        std::vector<std::size_t> dogs(r.dogs.size()), drawn_order(runners.size());
        for (std::size_t d = 0; d < dogs.size(); ++d) dogs[d] = d;
        for (std::size_t d = 0; d < drawn_order.size(); ++d) drawn_order[d] = d;
        if (by_rank) {
            dogs = by_rating(dogs, [&](std::size_t d) { return r.dogs[d].rating1; });
            drawn_order = by_rating(drawn_order, [&](std::size_t d) { return runners[d].rating; });
        }
        for (std::size_t j = 0; j < dogs.size(); ++j) {
            const RunnerOutcome& o = runners[drawn_order[j % runners.size()]];
            r.dogs[dogs[j]].result = DogResult{static_cast<int16_t>(j < runners.size() ? o.finish : 0), o.price, false};
        }
        std::string error;
        ASSERT_EQ(write_file_atomic("P" + std::to_string(k) + ".RA2", race_file_text(r)).error, "");
    }
}

}  // namespace

// A race with a price for every dog: the board's chance and the blend beside
// the rating-only line, edges on the blend, and the stakes of the Kelly rule.
// A field of 15 or 16 priced dogs fills the screen: the window keeps its
// frame, what goes under it keeps to the rows left above the key hint, and
// the reason there is no blend goes to row 25.
TEST_F(ResultsTest, AFullFieldKeepsTheFairLineWindowWhole) {
    for (const int dogs : {15, 16}) {
        SCOPED_TRACE(dogs);
        fresh_start();
        RaceData field = *parse_race(read_file("Y930823E.RA2"), "Y930823E.RA2").race;
        for (std::size_t k = 8; k < static_cast<std::size_t>(dogs); ++k) field.dogs.push_back(field.dogs[k % 8]);
        for (DogRecord& d : field.dogs) d.result.price = 5;
        field.has_result = true;
        const int bottom = dogs + 6;  // the window's bottom frame
        feed.type("1")
            .check([&] {
                commit_race(field);
                SORTDOGS();
                BUILDRNK();
            })
            .type("62")
            .check([&] {
                EXPECT_TRUE(on_screen("Mkt %  Blend  BFair   Price  Edge %   Stake"));
                const std::string frame = row_text(bottom);
                EXPECT_EQ(frame.find_first_not_of("\xC0\xC4\xD9"), std::string::npos) << frame;
                EXPECT_EQ(trim(row_text(24)), "Hit Any Key for the Results Menu.");
                const FolderRecord record = folder_record(".", formula, false);
                const market::MarketFits fits = market::fit_market(record.races, folder_line_beta(record));
                ASSERT_FALSE(market::blend_in_use(fits.blend));
                EXPECT_EQ(trim(row_text(25)), trim(market::blend_source(fits).substr(0, 79)));
                for (int r = bottom + 1; r <= 23; ++r) EXPECT_NE(trim(row_text(r)), "") << r;
                if (dogs == 15) {
                    EXPECT_NE(row_text(23).find("Fair = 1 / chance."), std::string::npos) << row_text(23);
                }
            })
            .type(" ")
            .check([] { EXPECT_TRUE(results_menu_up()); })
            .type("7");
        run();
        EXPECT_TRUE(feed.items.empty());
    }
}

TEST_F(ResultsTest, ThePricedRaceShowsTheBlendAndTheStakes) {
    // Races where the rating tells of the winner: the blend beats the board
    // (its likelihood ratio is above 3.84) and may be staked on.
    priced_folder(true, 78);
    struct Case {
        const char* what;
        std::vector<double> prices;  // in file order
        const char* settings;        // stakes.cfg, or none
        bool bets;
    } cases[] = {
        {"long prices: value", {6, 9, 30, 12, 15, 20, 25, 7}, "bank: 500\nfraction: 0.5\ncap: 0.02\n", true},
        {"short prices: no value", {1.1, 1.1, 1.1, 1.1, 1.1, 1.1, 1.1, 1.1}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_start();
        std::filesystem::remove("stakes.cfg");
        if (c.settings) write_file("stakes.cfg", c.settings);
        RaceData mine = *parse_race(read_file("Y930823E.RA2"), "Y930823E.RA2").race;
        for (std::size_t d = 0; d < mine.dogs.size(); ++d) mine.dogs[d].result.price = c.prices[d];
        mine.has_result = true;       // prices before the race, no finishes yet
        mine.race_date = "12/31/99";  // the newest: first in the load list
        std::string error;
        ASSERT_EQ(write_file_atomic("MYRACE.RA2", race_file_text(mine)).error, "");
        feed.type("152")
            .check([] { EXPECT_TRUE(on_screen("MYRACE.RA2")); })
            .key(ENTER)
            .type(" ")
            .key(ESC)
            .type("62")
            .check([&c] {
                const FolderRecord record = folder_record(".", formula, false);
                const market::MarketFits fits = market::fit_market(record.races, folder_line_beta(record));
                ASSERT_TRUE(market::blend_in_use(fits.blend));
                std::string error;
                const market::StakeSettings settings = read_stake_settings(".", error);
                const MarketFairLines lines =
                    market_fair_lines(std::vector<DogRecord>(dog_table + 1, dog_table + 9), fits, settings);
                EXPECT_TRUE(lines.blend);
                EXPECT_EQ(row_text(2).find("Blend: beta "), row_text(2).find_first_not_of(' ')) << row_text(2);
                EXPECT_NE(row_text(4).find("Mkt %  Blend  BFair   Price  Edge %   Stake"), std::string::npos)
                    << row_text(4);
                for (int i = 1; i <= 8; ++i)
                    EXPECT_EQ(text_at(5 + i, 2, static_cast<int>(lines.lines[i - 1].size())), lines.lines[i - 1]);
                EXPECT_EQ(lines.bets > 0, c.bets);
                EXPECT_NE(row_text(22).find(stakes_text(lines, settings)), std::string::npos) << row_text(22);
                EXPECT_EQ(on_screen("No bet: no dog has value at these prices."), !c.bets);
                if (c.bets) {
                    // Each stake at most the cap of the bank, on the dogs with an edge.
                    EXPECT_LE(lines.staked, lines.bets * 500 * 0.02 + 1e-9);
                    EXPECT_NE(row_text(22).find("of a bank of 500.00 (Kelly x 0.5, cap 2%)."), std::string::npos);
                }
                EXPECT_EQ(row_text(2).find("-0.0"), std::string::npos);
                for (int r = 1; r <= 25; ++r) EXPECT_EQ(row_text(r).find("-0.0%"), std::string::npos) << r;
            })
            .type(" ")
            .check([] { EXPECT_TRUE(results_menu_up()); })
            .type("7");
        run();
        EXPECT_TRUE(feed.items.empty());
    }
}

TEST(FairOddsLine, NoMinusSignOnAnEdgeThatRoundsToZero) {
    EXPECT_EQ(signed_percent(-0.0004, 6), "  +0.0");
    EXPECT_EQ(signed_percent(0, 6), "  +0.0");
    EXPECT_EQ(signed_percent(-0.0006, 6), "  -0.1");
    EXPECT_EQ(signed_percent(0.139, 6), " +13.9");
    EXPECT_EQ(signed_percent(9998, 6), " >+999");  // a price of 9999 on a sure thing fits the column
    // A dog whose price is its fair price to the cent: 5.00 at 20.004% shows +0.0%.
    std::vector<DogRecord> ranked(2);
    ranked[0].rating1 = 100, ranked[1].rating1 = 100;
    ranked[0].result.price = 1.9996;
    const std::vector<std::string> lines = fair_lines(ranked, default_beta);
    EXPECT_NE(lines[0].find("+0.0%"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("-0.0%"), std::string::npos) << lines[0];
    // The widest figures stay inside the window (78 columns): one dog at 9999
    // with the largest bank and no cap on the market layout, and today's.
    std::vector<DogRecord> alone(1);
    alone[0].rating1 = -32767;
    alone[0].result.price = 9999;
    market::MarketFits fits;
    fits.counted_races = min_fit_races;  // a fitted line, which may be staked on
    const MarketFairLines wide = market_fair_lines(alone, fits, {10000000, 1, 1});
    EXPECT_LE(wide.lines[0].size(), 78u) << wide.lines[0];
    EXPECT_EQ(wide.bets, 1);
    EXPECT_LE(fair_lines(alone, default_beta)[0].size(), 78u) << fair_lines(alone, default_beta)[0];
}

// The forecasts screen of the demonstration race: the places and the ten
// likeliest forecasts and tricasts on the rating-only line with the default
// discounts (no race of the folder has a first three).
TEST_F(ResultsTest, ForecastsAndTricastsOfTheRaceInMemory) {
    feed.type("14 64")
        .check([] {
            EXPECT_TRUE(on_screen("Forecasts and Tricasts for Sunset Downs 08/23/93 No. 5")) << row_text(1);
            market::MarketFits fits;
            RaceData field;
            field.dogs.assign(dog_table + 1, dog_table + 9);
            const RaceExotics x = race_exotics(field, fits);
            EXPECT_FALSE(x.blend);
            EXPECT_EQ(x.discounts.l2, 0.81);
            const std::vector<std::string> places = place_lines(x), bets = exotic_lines(x);
            ASSERT_EQ(places.size(), 8u);
            ASSERT_EQ(bets.size(), 10u);
            for (int i = 1; i <= 8; ++i)
                EXPECT_EQ(text_at(5 + i, 2, static_cast<int>(places[i - 1].size())), places[i - 1]);
            for (int i = 1; i <= 10; ++i)
                EXPECT_EQ(text_at(5 + i, 40, static_cast<int>(bets[i - 1].size())), bets[i - 1]);
            // The favourite first: box 1 then box 8 is the likeliest forecast.
            EXPECT_EQ(bets[0].substr(0, 4), "1-8 ");
            EXPECT_EQ(bets[0].substr(19, 6), "1-8-5 ");
            EXPECT_TRUE(on_screen("Places: l2 0.81, l3 0.65, the defaults (0 races with a first three, 30 needed)"))
                << row_text(22);
            EXPECT_TRUE(on_screen("Rating only, beta 0.02 per point: 0 priced races here, 30 needed for a blend."))
                << row_text(2);
        })
        .type(" ")
        .check([] { EXPECT_TRUE(results_menu_up()); })
        .type("7");
    run();
    EXPECT_TRUE(feed.items.empty());
}

// A race of ten dogs (boxes 1 and 2 twice): the bets name the dogs of a
// repeated box by their initials, the label columns widen and the places'
// names give up the columns the labels take.
TEST_F(ResultsTest, ForecastsOfMoreDogsThanBoxesNameEachRunnerOnce) {
    write_file("MYRACE.RA2", demo_race_of_ten());
    feed.type("152")
        .check([] { EXPECT_TRUE(on_screen("MYRACE.RA2")); })
        .key(ENTER)
        .type(" ")
        .key(ESC)
        .type("64")
        .check([] {
            EXPECT_TRUE(on_screen("Forecasts and Tricasts for Sunset Downs 08/23/93 No. 5")) << row_text(1);
            ASSERT_EQ(race.dog_count, 10);
            RaceData field;
            field.dogs.assign(dog_table + 1, dog_table + 11);
            const RaceExotics x = race_exotics(field, market::MarketFits{});
            const std::vector<std::string> bets = exotic_lines(x);
            const std::string title = exotics_title(x);
            ASSERT_EQ(bets.size(), 10u);
            EXPECT_EQ(bets[0].substr(0, 8), "1VR-1VL ");
            EXPECT_EQ(bets[0].substr(21, 10), "1VR-1VL-8 ");
            EXPECT_EQ(title, "Fcast       %   Fair Tricast       %   Fair");
            const int left = 81 - static_cast<int>(title.size()) - 2;  // 3 columns left of the standard
            EXPECT_EQ(left, 36);
            std::set<std::string> labels;
            for (int i = 1; i <= 10; ++i) {
                EXPECT_EQ(text_at(5 + i, left + 1, static_cast<int>(bets[i - 1].size())), bets[i - 1]);
                labels.insert(bets[i - 1].substr(0, bets[i - 1].find(' ')));
            }
            EXPECT_EQ(labels.size(), 10u);
            const std::vector<std::string> places = place_lines(x, 12);
            for (int i = 1; i <= 10; ++i)
                EXPECT_EQ(text_at(5 + i, 2, static_cast<int>(places[i - 1].size())), places[i - 1]);
            EXPECT_EQ(text_at(6, 2, 15), " 1 1 Velvet Roc");
        })
        .type(" ")
        .check([] { EXPECT_TRUE(results_menu_up()); })
        .type("7");
    run();
    EXPECT_TRUE(feed.items.empty());
}

// The stake settings: shown from stakes.cfg (or the defaults), a value out
// of range refused in its field, changed values saved when asked.
TEST_F(ResultsTest, TheStakeSettingsAreEditedAndSaved) {
    feed.type("165").check([] {
        EXPECT_TRUE(on_screen("Stake Settings"));
        EXPECT_EQ(text_at(7, 52, 11), "     100.00");
        EXPECT_EQ(text_at(9, 52, 5), "0.250");
        EXPECT_EQ(text_at(11, 52, 5), "0.050");
    });
    feed.type("250").key(ENTER).type("2").key(ESC).check([] {
        EXPECT_TRUE(on_screen("The Kelly fraction is above 0 and at most 1.")) << row_text(25);
        EXPECT_EQ(editor.cur_field, 2);
    });
    feed.type("1").key(ENTER).key(ESC).check([] {  // mended in place: 2.000 becomes 1.000
        EXPECT_TRUE(on_screen("Save the stake settings to stakes.cfg? (Y/N)"));
    });
    feed.type("Y")
        .check([] { EXPECT_TRUE(on_screen("Stake Settings Saved. Hit Any Key.")); })
        .type(" ")
        .check([] {
            EXPECT_TRUE(results_menu_up());
            EXPECT_EQ(read_file("stakes.cfg"), "bank: 250\nfraction: 1\ncap: 0.05\n");
        })
        // Opened again: the saved values; ESC without a change asks nothing.
        .type("5")
        .check([] { EXPECT_EQ(text_at(7, 52, 11), "     250.00"); })
        .key(ESC)
        .check([] { EXPECT_TRUE(results_menu_up()); })
        .type("7");
    run();
    EXPECT_TRUE(feed.items.empty());
}

// A damaged stakes.cfg is named whole, with its reason, wherever it is read
// (the Stake Settings screen and the Fair Odds Line), and the defaults used.
TEST_F(ResultsTest, ADamagedStakesFileIsNamedWhole) {
    struct Case {
        const char* what;
        const char* settings;
        const char* reason;
    } cases[] = {
        {"a word for the bank", "bank: lots\nfraction: 0.5\n", "line 1: bank is not a number"},
        {"a fraction out of range", "bank: 100\nfraction: 2\ncap: 0.05\n", "The Kelly fraction is above 0 and at most 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_start();
        write_file("stakes.cfg", c.settings);
        // The notice's lines read as one text: each row's text between its
        // frame, trimmed, joined by blanks.
        const auto named = [&c](const char* tail) {
            return [&c, tail] {
                std::string text;
                for (int r = 9; r <= 16; ++r) {
                    std::string line = row_text(r);
                    const std::size_t first = line.find_first_not_of(" \xBA\xB3"), last = line.find_last_not_of(" \xBA\xB3");
                    if (first == std::string::npos) continue;
                    text += (text.empty() ? "" : " ") + line.substr(first, last - first + 1);
                }
                EXPECT_NE(text.find(std::string("stakes.cfg: ") + c.reason + ". " + tail + ". Hit Any Key."),
                          std::string::npos)
                    << text;
            };
        };
        feed.type("14 65")
            .check(named("The defaults are shown"))
            .type(" ")
            .check([] { EXPECT_EQ(text_at(7, 52, 11), "     100.00"); })
            .key(ESC)
            .check([] { EXPECT_TRUE(results_menu_up()); })
            .type("2")
            .check(named("The defaults are used"))
            .type(" ")
            .check([] { EXPECT_TRUE(on_screen("Fair Odds for Sunset Downs 08/23/93 No. 5")); })
            .type(" ")
            .check([] { EXPECT_TRUE(results_menu_up()); })
            .type("6");
        run();
        EXPECT_TRUE(feed.items.empty());
    }
}

// The record screen's second page: the record against the market of the
// folder's priced races; PgUp the first page again, ESC back to the menu.
// The keys are named on row 24 and a damaged file on row 25, never on the
// window's frame.
TEST_F(ResultsTest, TheRecordAgainstTheMarketOnTheSecondPage) {
    priced_folder();
    write_file("BAD.RA2", "Bad Park\r\n");
    feed.type("163")
        .check([] {
            EXPECT_TRUE(on_screen("THE FORMULA'S RECORD"));
            EXPECT_EQ(trim(row_text(24)), "PgDn: the record against the market. Hit ESC for the Results Menu.");
            EXPECT_EQ(trim(row_text(25)).rfind("1 damaged race file skipped: BAD.RA2: line 2", 0), 0u) << row_text(25);
            EXPECT_EQ(row_text(23).find_first_not_of("\xC0\xC4\xD9"), std::string::npos) << row_text(23);
        })
        .ext(scan::PGDN)
        .check([] {
            EXPECT_TRUE(on_screen("THE RECORD AGAINST THE MARKET"));
            const FolderRecord record = folder_record(".", formula, false);
            const market::MarketFits fits = market::fit_market(record.races, folder_line_beta(record));
            const std::vector<std::string> lines =
                market_figures_lines(market::market_lines(fits, market::market_figures(record.races, fits)));
            for (const std::string& l : lines)
                if (!l.empty()) {
                    EXPECT_TRUE(on_screen(l)) << l;
                }
            EXPECT_NE(lines[0].find("Priced races         40  Unpriced              0"), std::string::npos) << lines[0];
            EXPECT_TRUE(on_screen("Blend: beta ")) << row_text(15);
            EXPECT_EQ(trim(row_text(24)), "PgUp: the record on the rating. Hit ESC for the Results Menu.");
        })
        .ext(scan::PGUP)
        .check([] {
            EXPECT_FALSE(on_screen("THE RECORD AGAINST THE MARKET"));
            EXPECT_TRUE(on_screen("Wins per probability bin"));
            EXPECT_EQ(trim(row_text(24)), "PgDn: the record against the market. Hit ESC for the Results Menu.");
        })
        .key(ESC)
        .check([] { EXPECT_TRUE(results_menu_up()); })
        .type("7");
    run();
    EXPECT_TRUE(feed.items.empty());
}

// The record screen's third and fourth pages: the calibration of the line
// in 20 bins, then the bank's curve of the stakes replay beside the
// baseline's; PgUp walks back, ESC leaves from any page.
TEST_F(ResultsTest, TheCalibrationAndTheBankArePagesThreeAndFour) {
    priced_folder();
    feed.type("163")
        .ext(scan::PGDN)
        .check([] { EXPECT_TRUE(on_screen("PgDn: the calibration of the line, then the bank in the stakes replay.")); })
        .ext(scan::PGDN)
        .check([] {
            EXPECT_TRUE(on_screen("CALIBRATION: BIN, DOGS, OBSERVED WIN RATE")) << row_text(2);
            const FolderRecord record = folder_record(".", formula, false);
            const market::MarketFits fits = market::fit_market(record.races, folder_line_beta(record));
            const std::vector<std::string> rows = market::calibration_rows(market::calibration(record.races, fits), 76);
            ASSERT_EQ(rows.size(), 20u);
            for (int i = 0; i < 20; ++i) EXPECT_EQ(text_at(3 + i, 3, 76), rows[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(rows[0].substr(0, 10), "0.00-0.05 ");
            EXPECT_EQ(rows[19].substr(0, 10), "0.95-1.00 ");
            EXPECT_EQ(trim(row_text(24)), "PgUp: the market; PgDn: the bank. Hit ESC for the Results Menu.");
        })
        .ext(scan::PGDN)
        .check([] {
            EXPECT_TRUE(on_screen("THE BANK IN THE STAKES REPLAY"));
            EXPECT_TRUE(on_screen("\xDB the line in force, at the end ")) << row_text(3);
            EXPECT_TRUE(on_screen("40 races replayed, ")) << row_text(22);
            EXPECT_EQ(trim(row_text(24)), "PgUp: the calibration. Hit ESC for the Results Menu.");
        })
        .ext(scan::PGDN)  // the last page: no further
        .check([] { EXPECT_TRUE(on_screen("THE BANK IN THE STAKES REPLAY")); })
        .ext(scan::PGUP)
        .ext(scan::PGUP)
        .check([] {
            EXPECT_TRUE(on_screen("THE RECORD AGAINST THE MARKET"));
            EXPECT_EQ(trim(row_text(24)), "PgUp: the record on the rating. Hit ESC for the Results Menu.");
        })
        .ext(scan::PGDN)
        .key(ESC)
        .check([] { EXPECT_TRUE(results_menu_up()); })
        .type("7");
    run();
    EXPECT_TRUE(feed.items.empty());
}

// The Fair Odds Line's names: 14 columns against the market, the box once
// (a name that begins with its dog's box is shown without it).
TEST(FairOddsLine, NamesGetTheColumnsAndTheBoxOnce) {
    std::vector<DogRecord> ranked(2);
    ranked[0].box = 1, ranked[0].dog_name = "1 Ivy Hill Wanderer";
    ranked[1].box = 2, ranked[1].dog_name = "12 Oaks";  // 12 is not its box
    for (DogRecord& d : ranked) d.rating1 = 100, d.result.price = 3;
    EXPECT_EQ(shown_name(ranked[0]), "Ivy Hill Wanderer");
    EXPECT_EQ(shown_name(ranked[1]), "12 Oaks");
    const MarketFairLines market = market_fair_lines(ranked, market::MarketFits{}, {});
    EXPECT_EQ(market.lines[0].substr(0, 18), " 1 Ivy Hill Wande ") << market.lines[0];  // 14 columns
    EXPECT_EQ(market.lines[1].substr(0, 18), " 2 12 Oaks        ") << market.lines[1];
    // The rating under its heading, the columns from Mkt % on where they were.
    EXPECT_EQ(std::string(market_screen_header).find("Rtg"), market.lines[0].find("100")) << market.lines[0];
    EXPECT_EQ(std::string(market_screen_header).find("Mkt %  Blend  BFair   Price  Edge %   Stake"), 35u);
    const std::vector<std::string> plain = fair_lines(ranked, default_beta);
    EXPECT_EQ(plain[0].substr(0, 22), " 1 Ivy Hill Wanderer  ") << plain[0];
}
