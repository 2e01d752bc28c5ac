// The rankings screen: the ranked list of the race's dogs and the dog menu
// that changes or deletes the chosen dog.
#include <string>
#include <vector>

#include "../forms/editor.h"
#include "../library/working_race.h"
#include "../model/records.h"
#include "../platform/screen.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/menu_state.h"
#include "../windows/picklist.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "form_lines.h"
#include "rankings.h"

const char* const dog_menu_text[4] = {"", "View/Update Entry", "Delete Entry", "Return to Menu"};

namespace {

constexpr int16_t VIEW_UPDATE = 1, DELETE_ENTRY = 2, RETURN_TO_MENU = 3;

void draw_list_screen() {
    const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    CENTER(2, "Dog Rankings for " + rtrim(race.track_name) + " " + rtrim(race.race_date) + " No." +
                  num_text(race.race_no));
    CENTER(23, "Use Cursor, PgUP, PgDn, Home and End to Move Highlight.");
    CENTER(24, "Hit ENTER to Select Dog. Hit ESC for Handicapping Menu.");
    OPENWIND(2, rank_header, 3, 1, 80, static_cast<int16_t>(race.dog_count + 4), list_colour, 101);
}

// The list lines of positions 1..dog_count (entry 0 unused); a dog built
// from the run history with no earlier run there is marked NF.
std::vector<std::string> list_items() {
    std::vector<std::string> items(rank_line, rank_line + race.dog_count + 1);
    for (int i = 1; i <= race.dog_count; ++i)
        if (dog_table[i].no_form) items[static_cast<std::size_t>(i)] += "  NF";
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
    for (;;) {
        // The menu's record of the rankings as the last choice (update mode).
        menu.menu_choice = 4;
        if (race.dog_count == 0) return Step::HandicapMenu;
        draw_list_screen();
        std::vector<std::string> items = list_items();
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
