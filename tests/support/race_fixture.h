// A headless main program around the race flows: the forms installed, the
// default formula set loaded, a snapshot of the screen at every key wait,
// and the program's step loop run by the test itself.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/formula.h"
#include "engine/rating.h"
#include "forms/editor.h"
#include "forms/fields.h"
#include "forms/validate.h"
#include "model/records.h"
#include "platform/backend.h"
#include "platform/dosfile.h"
#include "platform/screen.h"
#include "platform/speaker.h"
#include "raceform/entry.h"
#include "raceform/forms.h"
#include "raceform/rankings.h"
#include "shell/startup.h"
#include "runtime/numtext.h"
#include "test_support.h"
#include "windows/display.h"
#include "windows/menu_state.h"
#include "windows/prompts.h"
#include "windows/scrdrv.h"
#include "windows/steps.h"
#include "windows/window.h"

constexpr uint8_t ENTER = 13, ESC = 27;

// The screen as it stood when the program waited for a key.
struct Snapshot {
    Cell cells[SCREEN_ROWS][SCREEN_COLS];
    int16_t cur_field = 0;
    std::string text(int row, int col, int len) const {
        std::string s;
        for (int i = 0; i < len && col + i <= SCREEN_COLS; ++i) s += static_cast<char>(cells[row - 1][col - 1 + i].ch);
        return s;
    }
    int attr(int row, int col) const { return cells[row - 1][col - 1].attr; }
    std::string row(int r) const { return text(r, 1, SCREEN_COLS); }
    bool shows(const std::string& s) const {
        for (int r = 1; r <= SCREEN_ROWS; ++r)
            if (row(r).find(s) != std::string::npos) return true;
        return false;
    }
};

class RaceFlow : public ::testing::Test {
  protected:
    ScratchFolder scratch;
    std::vector<Snapshot> waits;

    void SetUp() override {
        use_script_backend();
        data_folders = {source_data_folder()};
        program_reset();
        seams = Seams{};
        SETWIND(1, 2, 7, 0, 1);
        load_default_formula();
        set_display(false);
        forget_loaded_form();
        waits.clear();
        script.on_wait = [this] { waits.push_back(snapshot()); };
    }

    static Snapshot snapshot() {
        Snapshot s;
        for (int r = 0; r < SCREEN_ROWS; ++r)
            for (int c = 0; c < SCREEN_COLS; ++c) s.cells[r][c] = screen.cells[r][c];
        s.cur_field = editor.cur_field;
        return s;
    }

    // Runs the flows from `step` on, as the program's loop does, until a
    // menu is next.  Step::Quit when the keys ran out before that.
    static Step run_steps(Step step) {
        try {
            for (;;) {
                switch (step) {
                    case Step::NewRace:
                        step = NEWRACE();
                        break;
                    case Step::NewDog:
                        step = NEWDOG();
                        break;
                    case Step::UpdateDog:
                        step = update_dog();
                        break;
                    case Step::RankView:
                        step = RANKVIEW();
                        break;
                    default:
                        return step;
                }
            }
        } catch (const ScriptEnd&) {
            return Step::Quit;
        }
    }

    // Index of the first wait (from `from` on) whose screen shows `text`; -1 when none.
    int wait_showing(const std::string& text, int from = 0) const {
        for (int i = from; i < static_cast<int>(waits.size()); ++i)
            if (waits[i].shows(text)) return i;
        return -1;
    }

    bool sounded(Tone t) const { return std::find(speaker.log.begin(), speaker.log.end(), t) != speaker.log.end(); }

    // A race header in memory as NEWRACE leaves it after "Y".
    static void race_header(const std::string& track = "TRACK ONE", const std::string& date = "10/31/93",
                            int16_t no = 5) {
        race.track_name = fixed_text(track, 34);
        race.race_date = date;
        race.race_no = no;
        race.race_day = DAYNUM(key_mmddyy(date));
    }

    // A dog put straight into the table.
    static void put_dog(int pos, const std::string& name, float r1, float r2 = 0, const std::string& last = "10/25/93",
                        int16_t scored = 1) {
        DogRecord d;
        d.dog_name = fixed_text(name, 29);
        d.sex = "M";
        d.weight = 65;
        for (int k = 1; k <= 4; ++k) d.times[k] = 30.5f;
        d.high_class = 3;
        d.race_class = 3;
        d.box = static_cast<int16_t>(pos);
        for (int k = 1; k <= 4; ++k) d.turns[k] = 2;
        d.beaten_fav = "N";
        d.top_kennel = "N";
        d.last_raced = last;
        d.shipper = "N";
        d.rating1 = r1;
        d.rating2 = r2;
        d.odds_text = "3-1 ";
        for (int k = 1; k <= 3; ++k) d.custom_yn[k] = "N";
        d.scored_flag = scored;
        dog_table[pos] = d;
    }

    // The worked dog of the rating typed into a fresh dog form, from field 1
    // up to the top-kennel field, then ESC.  The older times are typed only
    // when the form visits them (time weighting "Y").
    static void type_worked_dog(const std::string& name = "1 WORKED DOG") {
        script_type(name);
        script_key(ENTER);
        script_type("M62");   // sex; the weight fills its field and moves on
        script_type("3050");  // the latest time
        if (formula.time_weighting == "Y") script_type("308031003090");
        script_type("341");   // high class, race class, box
        script_type("20");    // inside, outside
        script_type("2315");  // turns
        script_type("YN");    // beaten favourite, top kennel
        script_key(ESC);
    }

    // The screen rows of the rankings list: item i on row 5 + i, text from column 3.
    static std::string list_row(const Snapshot& s, int item) { return s.text(5 + item, 3, 76); }
};
