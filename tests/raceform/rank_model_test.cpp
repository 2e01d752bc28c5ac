// The rankings view with a form model chosen and a run history in the
// folder: the name narrowed, the model's chance and fair price after SH, NF
// last; without either, the list exactly as ever; a model or a history that
// cannot be read said once, the list as ever; the chances of a field kept, so
// a second showing reads nothing; ESC on the reading; the dog menu, F2 and
// deletion in the model's layout.
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

#include "engine/card.h"
#include "fitting/form_card.h"
#include "history/history.h"
#include "model/records.h"
#include "raceform/form_lines.h"
#include "race_fixture.h"

namespace {

constexpr uint8_t F2 = form_lines_scan;

// Box 1 won both of the track's races of August, box 2 neither.  Under the
// model of the box alone (coefficient 2 on ln of the box's smoothed win share
// (wins + 1) / (runs + k) x k, k = 2 runners a race) box 1's weight is
// 1.5^2, box 2's 0.5^2, the others' 1: in a field of six box 1 has
// 2.25 / 6.5 = 0.346, box 2 0.25 / 6.5 = 0.038, the others 1 / 6.5 = 0.154.
void make_history() {
    std::string runs = "date,track,race,distance,grade,box,dog,finish\n";
    for (const char* day : {"1993-08-01", "1993-08-02"})
        runs += std::string(day) + ",Sunset Downs,1,400,A3,1,Old One,1\n" + day + ",Sunset Downs,1,400,A3,2,Old Two,2\n";
    Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::import);
    ASSERT_TRUE(h) << h.error;
    const history::RunsText t{"runs.csv", runs};
    const Result<history::Tables> tables = history::load_tables();
    ASSERT_TRUE(tables) << tables.error;
    ASSERT_EQ(history::import_texts(**h, std::span(&t, 1), *tables).refused, 0);
}

constexpr const char* box_model = "feature,mean,sd,coefficient,se\nbox,0,1,2,0.1\n";

class RankModel : public RaceFlow {
  protected:
    void SetUp() override {
        RaceFlow::SetUp();
        fitting::forget_model_chances();
        race_header("SUNSET DOWNS", "10/31/93");
    }
    void TearDown() override { fitting::forget_model_chances(); }

    // Six dogs, box 1 rated lowest so that the ranked order is 2, 3, 4, 5, 6, 1.
    static void six_dogs() {
        put_dog(1, "1 ALPHA", 40, 30);
        put_dog(2, "2 BRAVO", 90, 80);
        put_dog(3, "3 A VERY LONG NAME INDEED", 80, 70);
        put_dog(4, "9 LIVES", 70, 60);
        put_dog(5, "5 ECHO", 60, 50);
        put_dog(6, "6 FOXTROT", 50, 40);
        dog_table[5].no_form = true;
        race.dog_count = 6;
        SORTDOGS();
        BUILDRNK();
    }
    static void choose_box_model() {
        write_file("FORM.CSV", box_model);
        write_file("model.cfg", "FORM.CSV\r\n");
    }
    // The chances the shared function gives for the race in memory, read afresh.
    static std::vector<double> fresh_chances() {
        fitting::forget_model_chances();
        const Result<fitting::FormModel> m = fitting::read_model_file("FORM.CSV");
        EXPECT_TRUE(m) << m.error;
        const Result<fitting::RaceModelChances> p = fitting::race_model_chances(race_in_memory(), *m, "HISTORY.DB");
        EXPECT_TRUE(p) << p.error;
        return p ? p->p : std::vector<double>();
    }
    static bool same_cells(const Snapshot& a, const Snapshot& b) {
        for (int r = 0; r < SCREEN_ROWS; ++r)
            for (int c = 0; c < SCREEN_COLS; ++c)
                if (!(a.cells[r][c] == b.cells[r][c])) {
                    ADD_FAILURE() << "row " << r + 1 << " column " << c + 1 << ":\n" << a.row(r + 1) << "\n" << b.row(r + 1);
                    return false;
                }
        return true;
    }
    // The list of six dogs as shown with no model, ESC to leave it.
    Snapshot plain_list() {
        six_dogs();
        script_key(ESC);
        EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
        EXPECT_EQ(waits.size(), 1u);
        Snapshot s = waits.at(0);
        waits.clear();
        return s;
    }
};

}  // namespace

TEST_F(RankModel, TheModelsLayoutCellByCell) {
    make_history();
    choose_box_model();
    six_dogs();
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    ASSERT_EQ(waits.size(), 1u);
    const Snapshot& s = waits[0];

    // The header in the title bar: DOG, the other words moved left with the
    // name's 14 columns, MODEL and PRICE over the chance and the price.
    EXPECT_EQ(s.text(4, 2, 78),
              "   DOG              RATING  SX WT  CL   LAY   ODDS BF KN SH  MODEL   PRICE    ");
    // Each line: the box, the name in 15 columns without its box, the
    // columns of the ranked line as ever, the chance and the fair price, NF last.
    const char* const rows[6] = {
        " 2 BRAVO            90- 80  M 65   S     6    2-1  N  N  N  0.038   26.00   ",
        " 3 A VERY LONG NAM  80- 70  M 65   S     6    3-1  N  N  N  0.154    6.50   ",
        " 4 9 LIVES          70- 60  M 65   S     6    4-1  N  N  N  0.154    6.50   ",
        " 5 ECHO             60- 50  M 65   S     6    5-1  N  N  N  0.154    6.50 NF",
        " 6 FOXTROT          50- 40  M 65   S     6    8-1  N  N  N  0.154    6.50   ",
        " 1 ALPHA            40- 30  M 65   S     6   10-1  N  N  N  0.346    2.89   ",
    };
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(list_row(s, i), rows[i - 1]) << i;
    // The same figures as the shared function's for this race, under the
    // header's words: MODEL over columns 63-67, PRICE ending at 75.
    const std::vector<double> p = fresh_chances();
    ASSERT_EQ(p.size(), 6u);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(s.text(5 + i, 61, 15), fair_columns(p[i - 1])) << i;
    EXPECT_EQ(s.text(4, 63, 5), "MODEL");
    EXPECT_EQ(s.text(4, 71, 5), "PRICE");
    EXPECT_EQ(s.text(11, 63, 5), "0.346");
    EXPECT_EQ(s.text(11, 70, 6), "  2.89");
    // The window, the title, the hints and the bar as the specified list has them.
    EXPECT_EQ(s.text(3, 1, 1), "\xDA");
    EXPECT_EQ(s.text(12, 1, 1), "\xC0");
    EXPECT_EQ(s.text(23, 12, 55), "Use Cursor, PgUP, PgDn, Home and End to Move Highlight.");
    EXPECT_EQ(s.attr(6, 3), 112);
    EXPECT_EQ(s.text(6, 2, 1), "\xAF");
    EXPECT_EQ(rtrim(s.row(25)), "");

    // A scratched dog keeps its line with no chance, the others' chances of
    // the field without it; NF stays in its column.
    waits.clear();
    dog_table[4].result.scratched = true;  // 5 ECHO
    SORTDOGS();
    BUILDRNK();
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    const std::vector<double> q = fresh_chances();
    ASSERT_EQ(waits.size(), 1u);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(waits[0].text(5 + i, 61, 15), fair_columns(q[i - 1])) << i;
    EXPECT_EQ(list_row(waits[0], 6), " 5*ECHO             60- 50  M 65   S     6    SCR  N  N  N                NF");
    EXPECT_EQ(waits[0].text(10, 63, 5), "0.409");  // box 1: 2.25 / 5.5
}

// Without a chosen model or without HISTORY.DB the screen is the specified
// one cell for cell, and nothing is said.
TEST_F(RankModel, WithoutAModelOrAHistoryTheListIsAsEver) {
    const Snapshot plain = plain_list();
    struct Case {
        const char* what;
        bool history;
        const char* choice;  // model.cfg, or none
        const char* model;   // FORM.CSV, or none
    } cases[] = {
        {"a history, no model chosen", true, nullptr, box_model},
        {"a model chosen, no history", false, "FORM.CSV\r\n", box_model},
        {"a damaged model chosen, no history", false, "FORM.CSV\r\n", "not a model\n"},
        {"the chosen file missing, no history", false, "GONE.CSV\r\n", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"HISTORY.DB", "model.cfg", "FORM.CSV"}) std::remove(f);
        fitting::forget_model_chances();
        if (c.history) make_history();
        if (c.choice) write_file("model.cfg", c.choice);
        if (c.model) write_file("FORM.CSV", c.model);
        waits.clear();
        six_dogs();
        script_key(ENTER);  // the dog menu, left
        script_key(ESC);
        script_key(ESC);
        EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
        ASSERT_EQ(waits.size(), 3u);
        EXPECT_TRUE(same_cells(waits[0], plain));
        EXPECT_TRUE(waits[1].shows("View/Update Entry"));
        EXPECT_TRUE(same_cells(waits[2], plain));
    }
}

// A chosen model or a history that cannot be read: said once on a notice,
// the list as ever for the rest of the visit.
TEST_F(RankModel, AModelOrAHistoryThatCannotBeReadIsSaidOnce) {
    const Snapshot plain = plain_list();
    struct Case {
        const char* what;
        const char* choice;
        const char* model;    // FORM.CSV, or none
        const char* history;  // bytes of HISTORY.DB, or a history made
        const char* says;
    } cases[] = {
        {"a damaged model", "FORM.CSV\r\n", "not a model\n", nullptr, "(the form model chosen in model.cfg)"},
        {"the chosen file missing", "GONE.CSV\r\n", nullptr, nullptr, "GONE.CSV"},
        {"a damaged history", "FORM.CSV\r\n", box_model, "not a database, not a history at all\n",
         "HISTORY.DB: not a run history"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* f : {"HISTORY.DB", "model.cfg", "FORM.CSV"}) std::remove(f);
        fitting::forget_model_chances();
        if (c.history)
            write_file("HISTORY.DB", c.history);
        else
            make_history();
        write_file("model.cfg", c.choice);
        if (c.model) write_file("FORM.CSV", c.model);
        waits.clear();
        six_dogs();
        script_key(' ');    // the notice
        script_key(ENTER);  // the dog menu, left
        script_key(ESC);
        script_key(ESC);
        EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
        ASSERT_EQ(waits.size(), 4u);
        const std::string notice = waits[0].row(11) + waits[0].row(12) + waits[0].row(13);
        EXPECT_NE(notice.find("The form model is not on the rankings:"), std::string::npos) << notice;
        EXPECT_NE(notice.find(c.says), std::string::npos) << notice;
        EXPECT_TRUE(same_cells(waits[1], plain));
        EXPECT_TRUE(waits[2].shows("View/Update Entry"));
        EXPECT_TRUE(same_cells(waits[3], plain));
    }
}

// The chances of a field are kept: with the history replaced by bytes that
// are no history, of the same size and time of change, the same field shows
// the same chances again (nothing read), in another order too; a new field
// reads, and says so.
TEST_F(RankModel, ASecondShowingOfTheSameFieldReadsNothing) {
    make_history();
    choose_box_model();
    six_dogs();
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    ASSERT_EQ(waits.size(), 1u);
    const Snapshot first = waits[0];
    ASSERT_EQ(first.text(11, 63, 5), "0.346");

    struct stat st;
    ASSERT_EQ(::stat("HISTORY.DB", &st), 0);
    write_file("HISTORY.DB", std::string(static_cast<std::size_t>(st.st_size), 'x'));
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, "HISTORY.DB", times, 0), 0);

    waits.clear();
    script.typeahead = true;  // a reading would take the next key on its bar
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_TRUE(same_cells(waits[0], first));

    // The same dogs in another order (1 ALPHA rated again, now first): the
    // same field, kept, each chance with its dog.
    waits.clear();
    dog_table[6].rating1 = 100;
    SORTDOGS();
    BUILDRNK();
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_EQ(list_row(waits[0], 1).substr(0, 8), " 1 ALPHA");
    EXPECT_EQ(waits[0].text(6, 63, 5), "0.346");
    EXPECT_EQ(waits[0].text(7, 3, 20) + waits[0].text(7, 61, 15), first.text(6, 3, 20) + first.text(6, 61, 15));

    // Another field (a dog's box changed) is read: the damage is said.
    script.typeahead = false;
    waits.clear();
    dog_table[1].box = 7;
    BUILDRNK();
    script_key(' ');
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_TRUE(waits[0].shows("HISTORY.DB: not a run history"));
    EXPECT_FALSE(waits[1].shows("MODEL"));
}

// ESC on the reading's bar: the list as ever, and the history is not read
// again while the view stays (the dog menu left, the list back).
TEST_F(RankModel, EscapeOnTheReadingShowsTheListAsEver) {
    const Snapshot plain = plain_list();
    make_history();
    choose_box_model();
    six_dogs();
    script.typeahead = true;
    script_key(ESC);    // taken by the bar
    script_key(ENTER);  // the dog menu, left
    script_key(ESC);
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    EXPECT_TRUE(script.keys.empty());
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_TRUE(same_cells(waits[0], plain));
    EXPECT_TRUE(waits[1].shows("View/Update Entry"));
    EXPECT_TRUE(same_cells(waits[2], plain));
}

// In the model's layout F2 shows the dog's form lines and ESC leaves the list
// as it was; ENTER opens the dog menu; a deletion shows the chances of the
// field left.
TEST_F(RankModel, FormLinesTheDogMenuAndDeletionInTheModelsLayout) {
    make_history();
    choose_box_model();
    six_dogs();
    script_ext(F2);
    script_key(ESC);    // the form lines
    script_key(ENTER);  // 2 BRAVO
    script_type("DY");  // deleted
    script_key(ESC);
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    ASSERT_EQ(waits.size(), 6u);
    EXPECT_TRUE(waits[1].shows("Form Lines of 2 BRAVO"));
    EXPECT_TRUE(same_cells(waits[2], waits[0]));
    EXPECT_EQ(waits[3].text(11, 42, 17), "View/Update Entry");
    EXPECT_EQ(waits[3].text(9, 41, 28), std::string(10, ' ') + "2 BRAVO" + std::string(11, ' '));
    EXPECT_TRUE(waits[4].shows("Delete 2 BRAVO (Y/N)"));

    const Snapshot& after = waits[5];
    ASSERT_EQ(race.dog_count, 5);
    EXPECT_EQ(after.text(4, 63, 5), "MODEL");
    const std::vector<double> p = fresh_chances();
    ASSERT_EQ(p.size(), 5u);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(after.text(5 + i, 61, 15), fair_columns(p[i - 1])) << i;
    // Box 2 gone: box 1 has 2.25 / 6.25, the others 1 / 6.25.
    EXPECT_EQ(list_row(after, 5).substr(0, 8), " 1 ALPHA");
    EXPECT_EQ(after.text(10, 63, 5), "0.360");
    EXPECT_EQ(after.text(6, 63, 5), "0.160");
    EXPECT_EQ(after.text(11, 1, 1), "\xC0");
}
