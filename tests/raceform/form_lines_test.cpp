// A dog's form lines: F2 on the rankings view and on the dog form opens a
// window of its runs from HISTORY.DB, newest first, with the form model's
// speed figure; it scrolls, and ESC leaves the screen as it was.  A folder
// without a history, a dog the history lacks and a damaged history are said
// in the window.
#include <cstdio>

#include "history/history.h"
#include "raceform/form_lines.h"
#include "race_fixture.h"

namespace {

constexpr uint8_t F2 = form_lines_scan;

// Ten races at Hove over 500 m on 1-10 January 2020, won in 29.00, 29.10,
// ..., 29.90 (median 29.45); TARGET DOG second on the 5th (four races
// before: no figure), the winner in 29.30 on the 11th (ten before: 29.45,
// its own race not among them: (29.45 - 29.30) / 29.45 x 100 = 0.51), then
// twenty runs at Sheffield over 480 m, where no standard is known.
std::string runs_csv() {
    std::string csv = "date,track,race,distance,grade,box,dog,finish,time,sectional,price,comment,trainer\n";
    char line[200];
    for (int d = 1; d <= 10; ++d) {
        std::snprintf(line, sizeof line, "2020-01-%02d,Hove,1,500,A5,1,Winner %d,1,%.2f,5.00,3.00,Led,A Trainer\n", d, d,
                      29.0 + (d - 1) * 0.1);
        csv += line;
    }
    csv += "2020-01-05,Hove,1,500,A5,3,Target Dog,2,29.80,5.20,4.50,Crd1,J Smith\n";
    csv += "2020-01-11,Hove,1,500,A4,1,Target Dog,1,29.30,5.10,2.50,Led,J Smith\n";
    for (int d = 13; d <= 31; ++d) {
        std::snprintf(line, sizeof line, "2020-01-%02d,Sheffield,2,480,A3,%d,Target Dog,%d,28.%02d,,6.00,,J Smith\n", d,
                      d % 6 + 1, d % 6 + 1, d);
        csv += line;
    }
    csv += "2020-02-01,Sheffield,2,480,A3,6,Target Dog,4,28.50,,,Newest,J Smith\n";
    return csv;
}

void make_history() {
    Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::import);
    ASSERT_TRUE(h) << h.error;
    const history::RunsText t{"runs.csv", runs_csv()};
    const Result<history::Tables> tables = history::load_tables();
    ASSERT_TRUE(tables) << tables.error;
    ASSERT_EQ(history::import_texts(**h, std::span(&t, 1), *tables).refused, 0);
}

class FormLines : public RaceFlow {
  protected:
    void SetUp() override {
        RaceFlow::SetUp();
        race_header();
    }
    static void one_dog(const std::string& name) {
        put_dog(1, name, 40, 30);
        race.dog_count = 1;
        SORTDOGS();
        BUILDRNK();
    }
    // Row k (1..17) of runs in the window, its blanks at the end dropped.
    static std::string run_row(const Snapshot& s, int k) { return rtrim(s.text(4 + k, 2, 78)); }
    static bool same_cells(const Snapshot& a, const Snapshot& b) {
        for (int r = 0; r < SCREEN_ROWS; ++r)
            for (int c = 0; c < SCREEN_COLS; ++c)
                if (!(a.cells[r][c] == b.cells[r][c])) {
                    ADD_FAILURE() << "row " << r + 1 << " column " << c + 1 << ": " << a.row(r + 1) << "\n" << b.row(r + 1);
                    return false;
                }
        return true;
    }
};

}  // namespace

TEST_F(FormLines, RankingsShowTheRunsNewestFirstScrolledAndRestored) {
    make_history();
    one_dog("3 TARGET DOG");  // the box before the name, as the form has it
    script_ext(F2);
    script_ext(scan::DOWN);
    script_ext(scan::END);
    script_ext(scan::PGUP);
    script_ext(scan::PGDN);
    script_ext(scan::HOME);
    script_key(ESC);    // the window
    script_key(ENTER);  // the list goes on: the dog's menu
    script_key(ESC);
    script_key(ESC);    // the list
    EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
    ASSERT_EQ(waits.size(), 10u);
    EXPECT_TRUE(waits[8].shows("View/Update Entry"));

    const Snapshot& w = waits[1];
    EXPECT_TRUE(w.shows("Form Lines of 3 TARGET DOG"));
    EXPECT_EQ(rtrim(w.text(4, 2, 78)),
              "Date     Track     Dist Grade Bx Fn  Time  Sect  Fig. Price Comment   Trainer");
    // Newest first; no price, no sectional, no figure are blanks.
    EXPECT_EQ(run_row(w, 1), "02/01/20 Sheffield  480 A3     6  4 28.50                   Newest    J Smith");
    EXPECT_EQ(run_row(w, 2), "01/31/20 Sheffield  480 A3     2  2 28.31              6.00           J Smith");
    EXPECT_EQ(rtrim(w.text(23, 2, 78)), " Runs 1-17 of 22.  Cursor, PgUp, PgDn, Home and End Scroll.  ESC Closes.");
    // Down: one run on.
    EXPECT_EQ(run_row(waits[2], 1), run_row(w, 2));
    // End: the oldest two last, the figure against the ten races before the run's day.
    const Snapshot& end = waits[3];
    EXPECT_EQ(run_row(end, 16), "01/11/20 Hove       500 A4     1  1 29.30  5.10  0.51  2.50 Led       J Smith");
    EXPECT_EQ(run_row(end, 17), "01/05/20 Hove       500 A5     3  2 29.80  5.20        4.50 Crd1      J Smith");
    EXPECT_EQ(rtrim(end.text(23, 2, 78)).substr(0, 17), " Runs 6-22 of 22.");
    // PgUp from the end: the top; PgDn: the end again; Home: the top.
    EXPECT_EQ(run_row(waits[4], 1), run_row(w, 1));
    EXPECT_EQ(run_row(waits[5], 17), run_row(end, 17));
    EXPECT_EQ(run_row(waits[6], 1), run_row(w, 1));
    // ESC: the list exactly as it was.
    EXPECT_TRUE(same_cells(waits[7], waits[0]));
}

TEST_F(FormLines, WhatTheWindowSaysWithoutRuns) {
    struct Case {
        const char* what;
        bool history;
        const char* file;  // bytes of HISTORY.DB when not a history
        const char* dog;
        const char* says;
    } cases[] = {
        {"no history", false, nullptr, "TARGET DOG", "No Run History (HISTORY.DB) in This Folder."},
        {"a dog not in it", true, nullptr, "NOBODY", "No Run of This Dog in the Run History."},
        {"not a database", false, "not a database\n", "TARGET DOG",
         "HISTORY.DB: not a run history (not an SQLite database)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove("HISTORY.DB");
        if (c.history) make_history();
        if (c.file) write_file("HISTORY.DB", c.file);
        waits.clear();
        one_dog(c.dog);
        script_ext(F2);
        script_ext(scan::DOWN);  // nothing to scroll
        script_key(ESC);
        script_key(ESC);
        EXPECT_EQ(RANKVIEW(), Step::HandicapMenu);
        ASSERT_EQ(waits.size(), 4u);
        EXPECT_NE(rtrim(waits[1].text(5, 2, 78)).find(c.says), std::string::npos) << waits[1].text(5, 2, 78);
        EXPECT_EQ(rtrim(waits[1].text(23, 2, 78)), " Hit ESC to Close.");
        EXPECT_TRUE(same_cells(waits[3], waits[0]));
    }
}

TEST_F(FormLines, TheDogFormShowsTheTypedDogAndGoesOnInItsField) {
    make_history();
    script_type("target dog");
    script_ext(F2);
    script_key(ESC);  // the window
    EXPECT_EQ(run_steps(Step::NewDog), Step::Quit);
    const int shown = wait_showing("Form Lines of TARGET DOG");
    ASSERT_GT(shown, 0);
    ASSERT_EQ(waits.size(), static_cast<std::size_t>(shown + 2));
    const Snapshot &before = waits[shown - 1], &window = waits[shown], &after = waits[shown + 1];
    EXPECT_TRUE(window.shows("Form Lines of TARGET DOG"));
    EXPECT_EQ(run_row(window, 1).substr(0, 18), "02/01/20 Sheffield");
    EXPECT_TRUE(same_cells(after, before));
    EXPECT_EQ(after.cur_field, before.cur_field);
    EXPECT_EQ(rtrim(form.field_value[1]), "TARGET DOG");
}
