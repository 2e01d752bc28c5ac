// "Build a Race from History": after the race form of a new race, the
// race's distance and grade, then each dog's box and name (a list of the
// history's dogs whose names start with what is typed), each dog's form
// filled from its earlier runs and shown in the dog form to be changed or
// taken, rated and added as a typed dog is.
#include "history_race.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "../history/history.h"
#include "../platform/fatal.h"
#include "../library/library.h"
#include "../platform/dosfile.h"
#include "../model/records.h"
#include "../platform/keyboard.h"
#include "../platform/screen.h"
#include "../platform/speaker.h"
#include "../runtime/cp437.h"
#include "../runtime/dates.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "entry.h"
#include "rankings.h"

namespace {

constexpr int NAMES_SHOWN = 10;

// A name of the history (UTF-8) as the screen shows it.
std::string cp437_text(std::string_view utf8) {
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const int code = unicode_to_cp437(utf8_decode(utf8, pos));
        out += code < 32 ? '?' : static_cast<char>(code);
    }
    return out;
}

// A refusal with its full stop and "Hit Any Key.", wrapped when long.
void notice_line(const std::string& text) {
    tone(800, 2);
    library_notice(text);
}

// A line typed into the active window at (row, col), at most width
// characters of those allowed (letters made capitals when upper); ENTER
// gives it, ESC gives nullopt.  `changed` is told of every change.
template <class Changed, class Move>
std::optional<std::string> typed_line(int16_t row, int16_t col, int width, std::string text, bool digits_only,
                                      Changed changed, Move move) {
    for (;;) {
        PRINTW(text + std::string(static_cast<std::size_t>(width) - text.size(), '_'), row, col);
        show_cursor(true);
        locate(static_cast<int16_t>(wm.origin_row + row), static_cast<int16_t>(wm.origin_col + col + static_cast<int>(text.size())));
        const Key k = read_key();
        if (k.ch == key::ESC) {
            show_cursor(false);
            return std::nullopt;
        }
        if (k.ch == key::ENTER) {
            show_cursor(false);
            return text;
        }
        if (k.ch == 0) {
            if (k.scan == scan::UP || k.scan == scan::DOWN) move(k.scan == scan::UP ? -1 : 1);
            continue;
        }
        if (k.ch == key::BACKSPACE) {
            if (!text.empty()) text.pop_back();
        } else if (k.ch >= 32 && k.ch < 127 && static_cast<int>(text.size()) < width &&
                   (!digits_only || (k.ch >= '0' && k.ch <= '9'))) {
            text += static_cast<char>(k.ch);
        } else {
            WINDBEEP();
            continue;
        }
        changed(text);
    }
}

std::optional<std::string> typed_line(int16_t row, int16_t col, int width, std::string text, bool digits_only) {
    return typed_line(row, col, width, std::move(text), digits_only, [](const std::string&) {}, [](int) {});
}

void window_message(int16_t row, int width, const std::string& text) {
    PRINTW(" " + fitted_text(text, static_cast<std::size_t>(width - 3)) +
               std::string(static_cast<std::size_t>(std::max(0, width - 3 - static_cast<int>(text.size()))), ' '),
           row, 1);
}

// The race form's two hint lines (rows 22 and 23, inside its frame) give
// way to the window's own, each cell keeping its colour.
void hint_lines(const std::string& first, const std::string& second) {
    const std::string* hints[] = {&first, &second};
    for (int k = 0; k < 2; ++k) {
        const std::string& text = *hints[k];
        const int from = 2 + (78 - static_cast<int>(text.size())) / 2;
        for (int col = 2; col <= 79; ++col) {
            const int i = col - from;
            cell_at(22 + k, col).ch =
                i >= 0 && i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[static_cast<std::size_t>(i)]) : ' ';
        }
    }
}

// The race's distance and grade; false after ESC.
bool distance_and_grade(HistoryBuild& b) {
    constexpr int width = 56;
    hint_lines("Type the race's distance in metres, then its grade (as GRADES.CSV has it).",
               "ENTER go on    ESC back (at the distance: the dogs typed as usual)");
    OPENWIND(12, "@Race from History", 8, 12, width, 10, 112, 122);
    PRINTW(" Distance in Metres:", 1, 1);
    PRINTW(" Grade:", 3, 1);
    PRINTW(" Hit ENTER to Go On. ESC: the Dogs Typed as Usual.", 6, 1);
    for (;;) {
        std::optional<std::string> d = typed_line(1, 23, 4, b.distance ? std::to_string(b.distance) : "", true);
        if (!d) break;
        const int metres = d->empty() ? 0 : std::stoi(*d);
        if (metres < 100 || metres > 2000) {
            WINDBEEP();
            window_message(5, width, "A Distance Is 100 to 2000 Metres.");
            continue;
        }
        b.distance = metres;
        window_message(5, width, "");
        // The grade until the table has it; ESC goes back to the distance.
        std::string grade = b.grade;
        for (;;) {
            std::optional<std::string> g = typed_line(3, 23, 10, grade, false);
            if (!g) break;
            grade = *g;
            if (history::grade_class(b.tables, grade) == 0) {
                WINDBEEP();
                window_message(5, width, "The Grade Table (GRADES.CSV) Has No Grade " + trim(grade) + ".");
                continue;
            }
            b.grade = trim(grade);
            CLOSWIND(12, 1);
            return true;
        }
    }
    CLOSWIND(12, 1);
    return false;
}

// The race as built so far, ranked, in the rankings view.
Step finish() {
    if (race.dog_count == 0) return Step::HandicapMenu;
    SORTDOGS();
    if (race.race_label == "None")
        race.race_label = rtrim(race.race_date) + num_text(race.race_no) + " " + rtrim(race.track_name);
    BUILDRNK();
    return Step::RankView;
}

}  // namespace

std::optional<HistoryBuild> history_race() {
    if (!dos_exists("HISTORY.DB")) return std::nullopt;
    if (!ASKYN("Build This Race from the Run History? (Y/N)", 15)) return std::nullopt;
    HistoryBuild b;
    history::TablesRead t = history::load_tables();
    if (!t.error.empty()) {
        notice_line(t.error);
        return std::nullopt;
    }
    b.tables = std::move(t.tables);
    history::Opened o = history::open_history(dos_path("HISTORY.DB"), history::OpenMode::read);
    if (!o.db) {
        notice_line(o.error);
        return std::nullopt;
    }
    b.db = std::move(o.db);
    const std::string date = race.race_date;
    if (!date_entered(date)) {
        notice_line("A Race from the Run History Needs Its Date.");
        return std::nullopt;
    }
    b.track = trim(race.track_name);
    b.day = history::day_of(windowed_year(std::stoi(date.substr(6, 2))), std::stoi(date.substr(0, 2)),
                            std::stoi(date.substr(3, 2)))
                .value_or(0);
    if (!distance_and_grade(b)) return std::nullopt;
    return b;
}

Step history_dog(const HistoryBuild& b) {
    if (race.dog_count >= MAX_DOGS) return finish();
    set_colour(display.screen_fg, display.screen_bg, display.screen_border);
    cls();
    show_cursor(false);
    constexpr int width = 50;
    OPENWIND(12, "@Dog " + std::to_string(race.dog_count + 1) + " from History", 3, 16, width,
             static_cast<int16_t>(NAMES_SHOWN + 10), 112, 122);
    PRINTW(" Box:", 1, 1);
    PRINTW(" Name:", 3, 1);
    PRINTW(" Cursor Up/Down Picks a Name. ENTER Takes It.", static_cast<int16_t>(NAMES_SHOWN + 5), 1);
    PRINTW(" ESC at the Box Ends the Race.", static_cast<int16_t>(NAMES_SHOWN + 6), 1);
    for (;;) {
        std::optional<std::string> box_text = typed_line(1, 8, 2, std::to_string(race.dog_count + 1), true);
        if (!box_text) {
            CLOSWIND(12, 1);
            return finish();
        }
        const int box = box_text->empty() ? 0 : std::stoi(*box_text);
        if (box < 1 || box > MAX_DOGS) {
            WINDBEEP();
            window_message(static_cast<int16_t>(NAMES_SHOWN + 4), width, "A Box Is 1 to 16.");
            continue;
        }
        window_message(static_cast<int16_t>(NAMES_SHOWN + 4), width, "");
        // The names of the history that start with what is typed, one picked.
        std::vector<std::string> names;
        std::string fault;  // the history could not be read: the build ends with it
        int picked = -1;
        auto show_names = [&] {
            for (int k = 0; k < NAMES_SHOWN; ++k) {
                const std::string n = k < static_cast<int>(names.size()) ? cp437_text(names[static_cast<std::size_t>(k)]) : "";
                const std::string line = (k == picked ? "\x10 " : "  ") + n;
                PRINTW(" " + fitted_text(line, width - 4) + std::string(static_cast<std::size_t>(std::max(0, width - 4 - static_cast<int>(line.size()))), ' '),
                       static_cast<int16_t>(k + 4), 1);
            }
        };
        show_names();
        std::optional<std::string> name = typed_line(
            3, 8, 29 - 3, "", false,
            [&](const std::string& typed) {
                try {
                    names = typed.empty() ? std::vector<std::string>{}
                                          : history::dog_names_starting(*b.db, typed, NAMES_SHOWN);
                } catch (const FatalError& e) {
                    names.clear();
                    if (fault.empty()) fault = e.what();
                }
                picked = -1;
                show_names();
            },
            [&](int step) {
                if (names.empty()) return;
                picked = std::clamp(picked + step, -1, static_cast<int>(names.size()) - 1);
                show_names();
            });
        const std::string chosen = !name ? "" : picked >= 0 ? names[static_cast<std::size_t>(picked)] : trim(*name);
        history::DerivedRace d;
        if (fault.empty() && !chosen.empty()) try {
                history::RaceRequest request{b.track, b.day, race.race_no, b.distance, b.grade, {{box, chosen}}};
                d = history::derive_race(*b.db, request, b.tables);
            } catch (const FatalError& e) {
                fault = e.what();
            }
        if (!fault.empty()) d.error = fault;  // a damaged history ends the build with its reason
        if (!name && d.error.empty()) continue;
        if (chosen.empty() && d.error.empty()) {
            WINDBEEP();
            continue;
        }
        if (!d.error.empty()) {
            CLOSWIND(12, 1);
            notice_line(d.error);
            return finish();
        }
        CLOSWIND(12, 1);
        work_dog = working_copy(d.dogs[0].dog);
        const Step next = filled_dog();
        return next == Step::NewDog ? Step::HistoryDog : next;
    }
}
