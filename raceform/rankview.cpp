// The rankings screen: the ranked list of the race's dogs and the dog menu
// that changes or deletes the chosen dog; with a form model chosen and a run
// history in the working folder, the list of the model's layout.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "../engine/card.h"
#include "../engine/fair_odds.h"
#include "../fitting/form_card.h"
#include "../market/market_card.h"
#include "../forms/editor.h"
#include "../library/library.h"
#include "../library/working_race.h"
#include "../model/records.h"
#include "../platform/screen.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/menu_state.h"
#include "../windows/picklist.h"
#include "../windows/progress.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "form_lines.h"
#include "rankings.h"

const char* const dog_menu_text[4] = {"", "View/Update Entry", "Delete Entry", "Return to Menu"};

namespace {

constexpr int16_t VIEW_UPDATE = 1, DELETE_ENTRY = 2, RETURN_TO_MENU = 3;

// The model's layout: the name narrowed to model_name_width columns (the
// words of the header moved left with the columns under them) makes room
// for the model's chance and fair price after SH, and NF, one blank after
// the price, still last: 76 columns, all the list shows.
constexpr std::size_t name_width = 29, model_name_width = 15;
constexpr std::size_t name_start = 3;  // after the box and the scratch mark
constexpr std::size_t narrowed = name_width - model_name_width;
constexpr std::size_t ranked_line_width = 72;  // a ranked line, up to SH

// The header with the name narrowed and the card's "  MODEL   PRICE" after
// SH.  The header stands one column left of the lines, so each word is over
// its field: MODEL over the chance's five columns, PRICE ending over the
// price's last.
std::string narrowed_header() {
    const std::string header = rank_header;
    const std::size_t rating = name_start + 1 + name_width + 1;  // where RATING starts
    return header.substr(0, rating - narrowed) + header.substr(rating) + ::model_header;
}

// The chance and the fair price in 15 columns, as the card has them; a price
// of 1,000 or more in whole units so the columns keep their width; blanks
// for a scratched dog.
std::string model_columns(double p) {
    if (p == no_probability) return std::string(15, ' ');
    std::string s = fair_columns(p);
    if (s.size() == 15) return s;
    char buf[32];
    const double price = fair_price(p);
    if (price > 0 && price < 999999.5)
        std::snprintf(buf, sizeof buf, "  %5.3f  %6.0f", p, price);
    else
        std::snprintf(buf, sizeof buf, "  %5.3f  %6s", p, "-");
    return buf;
}

// Each dog's chance under the chosen form model, in ranked order, read from
// HISTORY.DB of the working folder with the progress bar on row 25; none
// without a chosen model or a history, and none for the rest of the visit
// (`off`) once ESC stopped the reading or a fault was told.
std::optional<std::vector<double>> model_chances(bool& off) {
    if (off) return std::nullopt;
    const std::string path = fitting::model_history_path(".", "");
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    const Result<std::optional<fitting::ChosenModel>> chosen = fitting::chosen_model(".");
    std::string fault;
    if (!chosen) {
        fault = chosen.error;
    } else if (*chosen) {
        Progress progress{"Reading the History"};
        progress.total = 1000;
        const Result<fitting::RaceModelChances> p =
            fitting::race_model_chances(race_in_memory(), (*chosen)->model, path, [&](double done) {
                return !progress_step(progress, static_cast<long>(done * 1000));
            });
        progress_end(progress);
        if (p && !p->stopped && p->p.size() == static_cast<std::size_t>(race.dog_count)) return p->p;
        if (p && p->stopped) {
            off = true;
            return std::nullopt;
        }
        fault = p ? "the chances do not match the race's dogs" : p.error;
        fault += " (for the form model " + (*chosen)->file + ")";
    } else {
        return std::nullopt;
    }
    off = true;
    library_notice("The form model is not on the rankings: " + fault);
    return std::nullopt;
}

void draw_list_screen(const std::string& header) {
    const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    CENTER(2, "Dog Rankings for " + rtrim(race.track_name) + " " + rtrim(race.race_date) + " No." +
                  num_text(race.race_no));
    CENTER(23, "Use Cursor, PgUP, PgDn, Home and End to Move Highlight.");
    CENTER(24, "Hit ENTER to Select Dog. Hit ESC for Handicapping Menu.");
    OPENWIND(2, header, 3, 1, 80, static_cast<int16_t>(race.dog_count + 4), list_colour, 101);
}

// The list lines of positions 1..dog_count (entry 0 unused); a dog built
// from the run history with no earlier run there is marked NF.  With the
// model's chances, the lines of its layout.
std::vector<std::string> list_items(const std::optional<std::vector<double>>& chances) {
    std::vector<std::string> items(rank_line, rank_line + race.dog_count + 1);
    for (int i = 1; i <= race.dog_count; ++i) {
        std::string& item = items[static_cast<std::size_t>(i)];
        if (chances) {
            std::string line = item.substr(0, name_start) + fixed_text(shown_name(dog_table[i]), static_cast<int>(model_name_width)) +
                               item.substr(std::min(item.size(), name_start + name_width));
            if (line.size() < ranked_line_width - narrowed) line.resize(ranked_line_width - narrowed, ' ');
            item = line + model_columns((*chances)[static_cast<std::size_t>(i - 1)]);
            if (dog_table[i].no_form) item += " NF";
        } else if (dog_table[i].no_form) {
            item += "  NF";
        }
    }
    return items;
}

int16_t dog_menu(const std::string& name) {
    OPENWIND(6, "@" + name, 8, 40, 30, 7, 112, 122);
    std::vector<std::string> items(dog_menu_text, dog_menu_text + 4);
    std::string options = "A";
    int16_t choice = 1;
    SCRLWIND(items, 3, options, choice, 0);
    return choice;
}

}  // namespace

Step RANKVIEW() {
    bool model_off = false;  // the form model left out for this visit
    for (;;) {
        // The menu's record of the rankings as the last choice (update mode).
        menu.menu_choice = 4;
        if (race.dog_count == 0) return Step::HandicapMenu;
        const std::optional<std::vector<double>> chances = model_chances(model_off);
        draw_list_screen(chances ? narrowed_header() : std::string(rank_header));
        std::vector<std::string> items = list_items(chances);
        std::string options = "S";
        // F2: the highlighted dog's form lines over the list.
        SCRLWIND(items, race.dog_count, options, rank_sel, 0, [](int16_t key, int current) {
            if (!is_form_lines_key(key)) return false;
            show_form_lines(dog_table[current].dog_name);
            return true;
        });
        if (rank_sel == 0) return Step::HandicapMenu;
        // TAB on a list of one dog answers -1: that one dog is the choice.
        if (rank_sel < 1 || rank_sel > race.dog_count) rank_sel = 1;

        const std::string name = rtrim(dog_table[rank_sel].dog_name);
        switch (dog_menu(name)) {
            case VIEW_UPDATE:
                editor.form_reset = 0;
                forget_loaded_form();
                race.current_dog = rank_sel;
                LOADDOG();
                return Step::UpdateDog;
            case DELETE_ENTRY:
                if (ASKYN("Delete " + name + " (Y/N)", 18)) {
                    DELDOG(rank_sel);
                    race.dog_count = static_cast<int16_t>(race.dog_count - 1);
                    SORTDOGS();
                    BUILDRNK();
                    keep_working_race();
                }
                break;
            case RETURN_TO_MENU:
                return Step::HandicapMenu;
            default:  // ESC: back to the list, the same dog highlighted
                break;
        }
    }
}
