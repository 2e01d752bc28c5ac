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

#include "../engine/card.h"
#include "../engine/formula.h"
#include "../history/guide.h"
#include "../history/history.h"
#include "../platform/fatal.h"
#include "../library/library.h"
#include "../library/working_race.h"
#include "../model/form_tables.h"
#include "../platform/safefile.h"
#include "../runtime/field_rules.h"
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

// Sets both the list length and the layout of the dog window. The names take window rows 4 to 13,
// the message line is row 14 (NAMES_SHOWN + 4), the two hints are rows 15 and 16, and the window
// is 20 high. The same number limits how many names are asked of the history, so a picked index
// has a row on the screen.
constexpr int NAMES_SHOWN = 10;

// A name of the history (UTF-8) as the screen shows it.
std::string cp437_text(std::string_view utf8) {
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        const int code = unicode_to_cp437(utf8_decode(utf8, pos));
        // Any code below 32 is shown as '?', so control characters and a negative result do not
        // reach the screen as symbols. The shown text can therefore differ from the stored name,
        // and lookups must go on using the UTF-8 original.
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
        // The underscores show the room left, so a width of 4 with "52" typed shows "52__". The
        // starting text must not be longer than width: the subtraction is unsigned and would wrap
        // to a huge count.
        PRINTW(text + std::string(static_cast<std::size_t>(width) - text.size(), '_'), row, col);
        show_cursor(true);
        // PRINTW takes positions inside the window, but locate takes screen positions, so the
        // window's origin is added. The cursor stands just after the last character, which is one
        // cell past the field when it is full.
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
        // Extended keys have no character. Up and Down go to the caller as -1 and 1 and leave the
        // text alone; the others are ignored without a beep.
        if (k.ch == 0) {
            if (k.scan == scan::UP || k.scan == scan::DOWN) move(k.scan == scan::UP ? -1 : 1);
            continue;
        }
        // Backspace on an empty line falls through to `changed` as well, so a callback must accept
        // an empty text and the same text twice.
        if (k.ch == key::BACKSPACE) {
            if (!text.empty()) text.pop_back();
        } else if (k.ch >= 32 && k.ch < 127 && static_cast<int>(text.size()) < width &&
                   (!digits_only || (k.ch >= '0' && k.ch <= '9'))) {
            text += static_cast<char>(k.ch);
        } else {
            WINDBEEP();
            continue;
        }
        // Reached after Backspace or an accepted character. A refused key has already gone back to
        // the top of the loop, so the caller does not repeat its work for it.
        changed(text);
    }
}

// The form for plain fields: nothing follows the text as it is typed, and Up and Down have no
// effect.
std::optional<std::string> typed_line(int16_t row, int16_t col, int width, std::string text, bool digits_only) {
    return typed_line(row, col, width, std::move(text), digits_only, [](const std::string&) {}, [](int) {});
}

// Writes a whole row inside the frame: one leading space, then width - 3 cells of text and
// padding. With width 56, a text of 20 characters gets 33 spaces, 54 cells in all. The padding
// wipes a longer message left there before, and an empty text clears the row.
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
        // Centres the text in columns 2 to 79. A text of 60 characters starts at 2 + 18 / 2 = 11
        // and ends at column 70; the cells on both sides are blanked, so nothing of the old hint
        // remains.
        const int from = 2 + (78 - static_cast<int>(text.size())) / 2;
        for (int col = 2; col <= 79; ++col) {
            const int i = col - from;
            cell_at(22 + k, col).ch =
                i >= 0 && i < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[static_cast<std::size_t>(i)]) : ' ';
        }
    }
}

// One text for two places: the window after the race form and the form guide's window both refuse
// a distance with it.
const std::string distance_rule = "A Distance Is " + std::to_string(history::MIN_DISTANCE) + " to " +
                                  std::to_string(history::MAX_DISTANCE) + " Metres.";

// A track the history holds no run at: said in a window, and a Y/N whether
// to build the race there all the same.
bool go_on_at_track(history::Database& db, const std::string& track) {
    // False means either N or a history that could not be read, and the reason for the latter has
    // been shown by then. A caller cannot tell the two apart and simply does not build with this
    // track.
    history::TrackCheck c;
    try {
        c = history::check_track(db, track);
    } catch (const FatalError& e) {
        notice_line(e.what());  // a damaged history ends the build with its reason
        return false;
    }
    if (c.known) return true;
    constexpr int width = 60;
    std::vector<std::string> lines = wrapped_lines(
        track + ": No Run of the History at This Track" + (c.nearest.empty() ? "." : "; Nearest: " + c.nearest + "."),
        width - 4);
    // The height follows the wrapped text. One line gives height 5, rows 9 to 13, and the question
    // below is put at 9 + 1 + 5 = 15; a second line moves both down by one, so the question stays
    // clear of the window.
    OPENWIND(13, "@Track", 9, 11, width, static_cast<int16_t>(lines.size() + 4), 112, 122);
    for (std::size_t k = 0; k < lines.size(); ++k) PRINTW(" " + lines[k], static_cast<int16_t>(k + 1), 1);
    tone(800, 2);
    const bool go = ASKYN("Build the Race at This Track All the Same? (Y/N)", static_cast<int16_t>(9 + lines.size() + 5));
    CLOSWIND(13, 1);
    return go;
}

// The race's distance and grade; false after ESC.
bool distance_and_grade(HistoryBuild& b) {
    constexpr int width = 56;
    // Written straight to screen rows 22 and 23. The window opened next covers rows 8 to 17, so
    // the hints stay in view below it.
    hint_lines("Type the race's distance in metres, then its grade (as GRADES.CSV has it).",
               "ENTER go on    ESC back (at the distance: the dogs typed as usual)");
    OPENWIND(12, "@Race from History", 8, 12, width, 10, 112, 122);
    PRINTW(" Distance in Metres:", 1, 1);
    PRINTW(" Grade:", 3, 1);
    PRINTW(" Hit ENTER to Go On. ESC: the Dogs Typed as Usual.", 6, 1);
    for (;;) {
        // A distance accepted earlier is offered again after ESC at the grade; 0 stands for none
        // yet and shows as an empty field.
        std::optional<std::string> d = typed_line(1, 23, 4, b.distance ? std::to_string(b.distance) : "", true);
        if (!d) break;
        // An empty line counts as 0. std::stoi cannot fail on the rest, because the field admits
        // nothing but digits and at most four of them.
        const int metres = d->empty() ? 0 : std::stoi(*d);
        if (metres < history::MIN_DISTANCE || metres > history::MAX_DISTANCE) {
            WINDBEEP();
            window_message(5, width, distance_rule);
            continue;
        }
        b.distance = metres;
        window_message(5, width, "");
        // The grade until the table has it; ESC goes back to the distance.
        std::string grade = b.grade;
        for (;;) {
            std::optional<std::string> g = typed_line(3, 23, 10, grade, false);
            // Leaves the inner loop alone, so the outer loop asks for the distance again. The
            // grade goes into `b` when it is accepted, and one typed before this ESC is dropped.
            if (!g) break;
            grade = *g;
            // A class of 0 means the grade is not in the table. The refused text stays in `grade`
            // and is offered again for correction.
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
    // With no dog taken there is nothing to rank, so the build ends at the menu. Otherwise the
    // dogs are sorted before the rankings are built from them.
    if (race.dog_count == 0) return Step::HandicapMenu;
    SORTDOGS();
    // A label other than "None" is kept; "None" is replaced by one made of the date, the race
    // number and the track.
    if (race.race_label == "None")
        race.race_label = rtrim(race.race_date) + num_text(race.race_no) + " " + rtrim(race.track_name);
    BUILDRNK();
    return Step::RankView;
}

}  // namespace

std::optional<HistoryBuild> history_race() {
    // Without a history the function returns before any question, so a new race goes on to the dog
    // form as usual. The later exits with nullopt lead to the same place, after a notice, an N or
    // ESC.
    if (!dos_exists("HISTORY.DB")) return std::nullopt;
    if (!ASKYN("Build This Race from the Run History? (Y/N)", 15)) return std::nullopt;
    HistoryBuild b;
    Result<history::Tables> t = history::load_tables();
    if (!t) {
        notice_line(t.error);
        return std::nullopt;
    }
    // The tables must be in place before the steps below: the track's spelling and the check of
    // the grade both read them.
    b.tables = std::move(*t);
    Result<history::DatabasePtr> o = history::open_history(dos_path("HISTORY.DB"), history::OpenMode::read);
    if (!o) {
        notice_line(o.error);
        return std::nullopt;
    }
    b.db = std::move(*o);
    const std::string date = race.race_date;
    // Must come before the date is taken apart, since substr and std::stoi throw on a text that is
    // too short or has no digits.
    if (!date_entered(date)) {
        notice_line("A Race from the Run History Needs Its Date.");
        return std::nullopt;
    }
    b.track = history::track_spelling(b.tables, trim(race.track_name));
    // The date holds the month at position 0, the day at 3 and a two-digit year at 6, while day_of
    // wants year, month, day. For 03/15/27 the parts are 27, 3 and 15, and windowed_year turns 27
    // into a full year. A date that day_of does not accept becomes day 0.
    b.day = history::day_of(windowed_year(std::stoi(date.substr(6, 2))), std::stoi(date.substr(0, 2)),
                            std::stoi(date.substr(3, 2)))
                .value_or(0);
    if (!distance_and_grade(b)) return std::nullopt;
    // A track typed as the history never spells it: said, and asked.
    if (!go_on_at_track(*b.db, b.track)) return std::nullopt;
    return b;
}

// One call takes one dog. The loop inside repeats the box and name questions until a dog is
// derived, the person ends the race at the box, or the history refuses; the next dog comes from a
// new call, with race.dog_count telling how far the race has got.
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
        // The next number in order is offered, so a field with no gaps needs just ENTER. ESC here
        // ranks the dogs taken so far.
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
        // The lookup runs inside typed_line, so its failure is caught and kept here while typing
        // goes on. The first reason is kept, and it is acted on after ENTER or ESC.
        std::string fault;  // the history could not be read: the build ends with it
        // The index into `names`, or -1 when no name is picked and the typed text itself counts.
        int picked = -1;
        auto show_names = [&] {
            for (int k = 0; k < NAMES_SHOWN; ++k) {
                const std::string n = k < static_cast<int>(names.size()) ? cp437_text(names[static_cast<std::size_t>(k)]) : "";
                // The picked row gets a marker and the others two spaces, so names stay aligned.
                // Padding each row to the same width wipes a longer name from the previous list,
                // and rows past the end of the list are blanked.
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
                    // An empty text gives an empty list rather than the first names of the whole
                    // history.
                    names = typed.empty() ? std::vector<std::string>{}
                                          : history::dog_names_starting(*b.db, typed, NAMES_SHOWN);
                } catch (const FatalError& e) {
                    names.clear();
                    if (fault.empty()) fault = e.what();
                }
                // An edit changes the list, so an old index could point at another dog or past the
                // end.
                picked = -1;
                show_names();
            },
            [&](int step) {
                if (names.empty()) return;
                // Up from the first name gives -1 and so returns to the typed text. With three
                // names, Down goes through 0, 1, 2 and then stays at 2.
                picked = std::clamp(picked + step, -1, static_cast<int>(names.size()) - 1);
                show_names();
            });
        // A picked name is taken from `names`, in the history's own UTF-8, not from the screen
        // text, which may hold '?'. ESC leaves it empty, so nothing is derived.
        const std::string chosen = !name ? "" : picked >= 0 ? names[static_cast<std::size_t>(picked)] : trim(*name);
        // Starts as a success with no dogs, so that below a false `d` means just one thing: a
        // refusal or a read failure.
        Result<history::DerivedRace> d = history::DerivedRace{};
        if (fault.empty() && !chosen.empty()) try {
                // The request holds this one dog, which is why the result is read as dogs[0]
                // further down.
                history::RaceRequest request{b.track, b.day, race.race_no, b.distance, b.grade, {{box, chosen}}};
                d = history::derive_race(*b.db, request, b.tables);
            } catch (const FatalError& e) {
                fault = e.what();
            }
        if (!fault.empty()) d = fail(fault);  // a damaged history ends the build with its reason
        // The test of `d` matters: ESC goes back to the box when nothing failed, but a failure met
        // while typing must still end the build, even when the person leaves with ESC.
        if (!name && d) continue;
        // ENTER with neither a name typed nor one picked; the questions start again at the box.
        if (chosen.empty() && d) {
            WINDBEEP();
            continue;
        }
        if (!d) {
            CLOSWIND(12, 1);
            notice_line(d.error);
            return finish();
        }
        CLOSWIND(12, 1);
        // Must be set before filled_dog, which shows work_dog as it stands.
        work_dog = working_copy(d->dogs[0].dog);
        const Step next = filled_dog();
        // The dog form asks for another new dog with NewDog, which would open an empty form. It is
        // turned into HistoryDog so the next dog comes from the history too; other steps pass
        // unchanged.
        return next == Step::NewDog ? Step::HistoryDog : next;
    }
}

namespace {

// One line of the form guide's window: typed, or shown as the file name
// gives it.
struct GuideField {
    // A row inside the window, not on the screen. `value` serves both ways: it is the text first
    // offered or shown, and the answer once the form returns true.
    int16_t row;
    const char* label;
    int width;
    bool digits;
    bool typed;
    std::string value;
};

// The guide's race: distance, grade, and the track, date and number the
// file name does not give; false after ESC at the first field.
bool guide_race_form(std::vector<GuideField>& fields, const history::Tables& tables, history::Database& db,
                     const std::string& shown_name) {
    constexpr int width = 60;
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    show_cursor(false);
    CENTER(2, "Import a Form Guide");
    CENTER(23, "Type the Race's Distance and Grade (and What the File Name Does Not Give).");
    CENTER(24, "ENTER Go On. ESC Back (at the Distance: the Race Library).");
    OPENWIND(12, "@Race from a Form Guide", 4, 11, width, 17, 112, 122);
    PRINTW(" Guide: " + fitted_text(shown_name, width - 12), 1, 1);
    for (const GuideField& f : fields) {
        PRINTW(std::string(" ") + f.label, f.row, 1);
        if (!f.typed) PRINTW(f.value, f.row, 24);
    }
    PRINTW(" Hit ENTER to Go On. ESC: the Race Library.", 13, 1);
    const int16_t message_row = 12;
    std::size_t k = 0;
    for (;;) {
        GuideField& f = fields[k];
        std::optional<std::string> typed = typed_line(f.row, 24, f.width, f.value, f.digits);
        if (!typed) {
            window_message(message_row, width, "");
            // Back to the field before it that is typed.
            std::size_t back = k;
            // Walks back over fields that are not typed. From field 1 it stops at 0; from field 0
            // it does not move, so back equals k and the form is left.
            while (back > 0 && !fields[--back].typed) {
            }
            if (back == k || !fields[back].typed) break;
            k = back;
            continue;
        }
        // Stored before it is checked, so a refused answer is offered again to be corrected.
        f.value = trim(*typed);
        std::string fault;
        const std::string label = f.label;
        // The start of the label chooses the check, so a changed label text in guide_race needs
        // the same change here. A label that matches none of the four is checked as a race number.
        if (label.rfind("Distance", 0) == 0) {
            const int metres = f.value.empty() ? 0 : std::stoi(f.value);
            if (metres < history::MIN_DISTANCE || metres > history::MAX_DISTANCE) fault = distance_rule;
        } else if (label.rfind("Grade", 0) == 0) {
            if (history::grade_class(tables, f.value) == 0)
                fault = "The Grade Table (GRADES.CSV) Has No Grade " + f.value + ".";
        } else if (label.rfind("Track", 0) == 0) {
            if (f.value.empty()) fault = "Type the Track.";
        } else if (label.rfind("Date", 0) == 0) {
            if (!history::parse_date(f.value)) fault = "A Date Is Like 2027-01-05.";
        } else if (history::race_number_of_key(f.value) == 0) {
            fault = "A Race Number Is 1 to 99.";
        }
        if (!fault.empty()) {
            WINDBEEP();
            window_message(message_row, width, fault);
            continue;
        }
        window_message(message_row, width, "");
        // Skips the fields filled from the file name. When those give track, date and number, the
        // grade is the last one typed and the track check follows it.
        std::size_t next = k + 1;
        while (next < fields.size() && !fields[next].typed) ++next;
        if (next < fields.size()) {
            k = next;
            continue;
        }
        // The track checked last: N goes back to it when it is typed, else to the distance.
        const std::string track = history::track_spelling(tables, fields[2].value);
        if (!go_on_at_track(db, track)) {
            // The track question used window 13, and typed_line writes into the active window, so
            // window 12 is made active again before a field is edited.
            USEWIND(12);
            k = fields[2].typed ? 2 : 0;
            continue;
        }
        CLOSWIND(12, 1);
        return true;
    }
    CLOSWIND(12, 1);
    return false;
}

}  // namespace

bool is_form_guide(const std::string& path) {
    // A guide is one race: a file of megabytes is runs.
    const Result<std::string> read = read_file_bounded(path, 4 * 1024 * 1024);
    // A file that cannot be read counts as no guide.
    return read && history::is_guide(*read);
}

Step guide_race(const std::string& path) {
    // From here on each refusal, N or ESC returns to the race library. The working race is
    // replaced near the end, once the new one has been derived, so giving up earlier leaves it as
    // it was.
    if (!ASKYN("This File Is a Form Guide. Build Its Race Now? (Y/N)", 20)) return Step::RaceLibrary;
    Result<history::Tables> t = history::load_tables();
    if (!t) {
        notice_line(t.error);
        return Step::RaceLibrary;
    }
    const Result<std::string> read = read_file_bounded(path, NO_READ_LIMIT);
    if (!read) {
        notice_line(read.error);
        return Step::RaceLibrary;
    }
    const std::string& text = *read;
    const history::Guide guide = history::read_guide(text, path, *t);
    if (guide.error) {
        notice_line(history::refusal_text(*guide.error));
        return Step::RaceLibrary;
    }
    std::vector<history::Entry> entries;
    std::string reserves;
    for (const history::GuideDog& d : guide.dogs) {
        // The rug number serves as the box number up to 8; higher rugs go into the text shown at
        // the end. Rugs 3, 1 and 9 give boxes 3 and 1, sorted below to 1 and 3, and one reserve.
        if (d.rug <= 8) entries.push_back({d.rug, d.name});
        else reserves += (reserves.empty() ? "" : ", ") + std::to_string(d.rug) + " " + cp437_text(d.name);
    }
    std::sort(entries.begin(), entries.end(), [](const history::Entry& a, const history::Entry& b) { return a.box < b.box; });
    if (entries.empty()) {
        notice_line("The Form Guide Has No Dog in Rugs 1 to 8.");
        return Step::RaceLibrary;
    }
    // Asked before the race's details, so nobody types them and then gives up the build to keep an
    // unsaved race.
    if (race_unsaved()) {
        overwrite_warning(" Building the Form Guide's Race Will Overwrite", " Do you want to Build It Now? (Y/N)");
        const bool yes = GETYN();
        CLOSWIND(8, 1);
        if (!yes) return Step::RaceLibrary;
    }
    Result<history::DatabasePtr> o = history::open_history(dos_path("HISTORY.DB"), history::OpenMode::read);
    if (!o) {
        notice_line(o.error);
        return Step::RaceLibrary;
    }
    const std::optional<history::GuideName> named = history::guide_file_name(path, *t);
    // The order is fixed: the code below reads these by index, and guide_race_form takes the track
    // from fields[2]. The file name gives track, date and number together or none of them, so the
    // three are typed or shown as a group.
    std::vector<GuideField> fields = {
        {3, "Distance in Metres:", 4, true, true, ""},
        {5, "Grade:", 16, false, true, ""},
        {7, "Track:", 20, false, !named, named ? named->track : ""},
        {9, "Date (YYYY-MM-DD):", 10, false, !named, named ? history::iso_date(named->day) : ""},
        {11, "Race Number:", 2, true, !named, named ? std::to_string(named->race_no) : ""},
    };
    if (!guide_race_form(fields, *t, **o, path)) return Step::RaceLibrary;
    history::RaceRequest request;
    request.distance = std::stoi(fields[0].value);
    request.grade = fields[1].value;
    request.track = history::track_spelling(*t, fields[2].value);
    // Dereferenced without a test because a typed date has passed parse_date in the form, and one
    // from the file name was written by iso_date in the same form of date.
    request.day = *history::parse_date(fields[3].value);
    request.race_no = history::race_number_of_key(fields[4].value);
    request.entries = std::move(entries);
    Result<history::DerivedRace> d = history::derive_race(**o, request, *t);
    if (!d) {
        notice_line(d.error);
        return Step::RaceLibrary;
    }
    // Field numbers start at 1 and the table at 0, hence the - 1. The track name is brought to the
    // length of the race form's field, as the form would hold it.
    const std::size_t track_width =
        static_cast<std::size_t>(field_record(race_field_table()[race_field::TRACK - 1]).length);
    d->race.track_name = fixed_text(d->race.track_name, track_width);
    RaceData built = scored_race(std::move(d->race), formula, false);
    // Marks the race with the stamp of the formula that has just scored it, before it becomes the
    // working race.
    built.race_stamp = formula.formula_stamp;
    load_race_value(built, "");
    keep_working_race();
    // Said after the race is in memory, so the reserves are named just when a race was really
    // built.
    if (!reserves.empty()) library_notice("Reserves, Left Out of the Race: " + reserves);
    rank_sel = 1;
    return Step::RankView;
}
