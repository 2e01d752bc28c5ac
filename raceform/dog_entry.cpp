// Dog entry: the dog form for the working dog, its checks and
// confirmations, the scoring, and adding or storing the dog.
#include <string>
#include <vector>

#include "../engine/formula.h"
#include "../engine/rating.h"
#include "../forms/editor.h"
#include "../forms/fields.h"
#include "../forms/validate.h"
#include "../library/working_race.h"
#include "../model/dog_fields.h"
#include "../model/records.h"
#include "../platform/screen.h"
#include "../platform/speaker.h"
#include "../runtime/dates.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "entry.h"
#include "forms.h"
#include "rankings.h"
#include "ratewin.h"

namespace {

// A caption right-aligned in its width; a longer one keeps its first characters.
std::string right_aligned(const std::string& text, std::size_t width) {
    if (text.size() >= width) return text.substr(0, width);
    return std::string(width - text.size(), ' ') + text;
}

}  // namespace

static Step dog_entry(bool update_mode);

void DOGDEF() {
    for (const DogField* f : dog_form_rows()) set_working_value(work_dog, *f, f->initial);
}

void DOGTOF() {
    std::span<const DogField* const> rows = dog_form_rows();
    for (std::size_t k = 0; k < rows.size(); ++k) form.field_value[k + 1] = working_value_text(work_dog, *rows[k]);
}

void DOGFRF() {
    std::span<const DogField* const> rows = dog_form_rows();
    for (std::size_t k = 0; k < rows.size(); ++k) set_working_value(work_dog, *rows[k], form.field_value[k + 1]);
}

void DOGCAPS() {
    // The same colours on every monitor type.
    for (int k = 1; k <= 3; ++k) {
        set_colour(14, 1);
        locate(18 + k, 3);
        print_text(right_aligned(formula.yesno_name[k], 21));
    }
    for (int k = 1; k <= 3; ++k) {
        set_colour(11, 1);
        locate(18 + k, 28);
        print_text(right_aligned(formula.numeric_name[k], 18));
    }
}

Step NEWDOG() {
    if (race.dog_count >= MAX_DOGS) {
        // The table is full: no further dog is taken.
        NOTICE("16 Dogs Entered. Strike Any Key.", 12, 20);
        tone(800, 2);
        WAITKEY();
        return Step::HandicapMenu;
    }
    set_colour(display.screen_fg, display.screen_bg, display.screen_border);
    cls();
    locate(1, 1);
    show_cursor(false);
    forget_loaded_form();
    editor.form_reset = -1;
    return dog_entry(false);
}

Step filled_dog() {
    if (race.dog_count >= MAX_DOGS) return NEWDOG();
    set_colour(display.screen_fg, display.screen_bg, display.screen_border);
    cls();
    locate(1, 1);
    show_cursor(false);
    forget_loaded_form();
    editor.form_reset = 0;  // the form shows work_dog as it is
    return dog_entry(false);
}

void dog_form_shown() {
    std::vector<std::string>& shown = session.memory.work_dog_shown;
    shown.assign(1, std::string());
    for (int16_t k = 1; k <= form.field_count; ++k) shown.push_back(form.field_value[k]);
}

void dog_form_check() {
    const std::vector<std::string>& shown = session.memory.work_dog_shown;
    bool own = false;
    for (int16_t k = 1; k <= form.field_count; ++k) {
        if (value_message(form_field(k), form.field_value[k]).empty()) continue;
        const bool untouched = static_cast<std::size_t>(k) < shown.size() && form.field_value[k] == shown[k];
        if (!untouched) return;  // typed: refused by the check as always
        own = true;
    }
    if (!own) return;
    // Values the form would refuse came with the dog (the run history gives
    // sprint times under the form's least): the dog may be kept as it came.
    tone(800, 2);
    MSGLINE(25, display.screen_bg, display.screen_fg,
            "Values Outside the Form's Ranges Came With This Dog. Keep It Unchanged? (Y/N) ");
    if (GETYN()) editor.leave_unchecked = -1;
    MSGLINE(25, 7, 0, std::string(79, ' '));
}

Step update_dog() {
    return dog_entry(true);
}

// The dog form until the user is finished, the scoring, and then adding
// the dog (a new dog) or storing it back in its place (update mode).
static Step dog_entry(bool update_mode) {
    for (;;) {
        SHOWFORM(dog_form);
        // A dog built from the run history with no earlier run has no last
        // race to enter.
        if (!date_entered(work_dog.last_raced) && !work_dog.no_form) {
            tone(1200, 5);
            MSGLINE(25, display.screen_bg, display.screen_fg,
                    "You haven't entered date of last race. Do it now? (Y/N) ");
            const bool now = GETYN();
            MSGLINE(25, 7, 0, std::string(79, ' '));
            if (now) {
                editor.form_reset = 0;
                continue;
            }
        }
        if (!ASKYN("Are You Finished Handicapping This Dog? (Y/N)", 12)) {
            editor.form_reset = 0;
            continue;
        }
        if (!ASKYN("Is This Information Correct? (Y/N)", 12)) {
            editor.form_reset = 0;
            continue;
        }
        break;
    }

    work_dog.rating1 = 0;
    work_dog.rating2 = 0;
    RATEDOG();
    SHOWRATE(ratings_text(work_dog.rating1, work_dog.rating2));
    if (work_dog.no_form) PRINTW(" No Form: No Earlier Run in the Run History.", 4, 1);

    if (update_mode) {
        PRINTW("           Hit Any Key to Continue", 5, 1);
        WAITKEY();
        STOREDOG(race.current_dog);
        SORTDOGS();
        BUILDRNK();
        keep_working_race();
        return Step::RankView;
    }

    PRINTW(" Add This Dog to the list? (Y/N)", 5, 1);
    if (GETYN() && race.dog_count < MAX_DOGS) {
        race.dog_count = static_cast<int16_t>(race.dog_count + 1);
        race.current_dog = race.dog_count;
        dog_table[race.current_dog].result = DogResult{};  // a new dog has no result yet
        STOREDOG(race.current_dog);
        keep_working_race();
    }

    if (race.dog_count >= MAX_DOGS) {
        NOTICE("16 Dogs Entered. Strike Any Key.", 12, 20);
        WAITKEY();
    } else {
        if (ASKYN("   Handicap Another Dog? (Y/N)   ", 19)) return Step::NewDog;
    }

    SORTDOGS();
    if (race.race_label == "None")
        race.race_label = rtrim(race.race_date) + num_text(race.race_no) + " " + rtrim(race.track_name);
    BUILDRNK();
    return Step::RankView;
}
