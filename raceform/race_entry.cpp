// "Start a New Race": the race header form, its checks and confirmations,
// and the race state of a new race.
#include <string>

#include "../forms/editor.h"
#include "../forms/fields.h"
#include "../library/working_race.h"
#include "../model/records.h"
#include "../platform/screen.h"
#include "../platform/speaker.h"
#include "../runtime/dates.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/prompts.h"
#include "entry.h"
#include "forms.h"

namespace {

void run_race_form() {
    SHOWFORM(race_form);
}

// The track field left empty (or begun with a blank) counts as no track.
bool track_missing() {
    return race.track_name.empty() || race.track_name[0] == ' ';
}

}  // namespace

void RACEDEF() {
    race.track_name.clear();
    race.race_date = "10/31/93";
    race.race_no = 1;
    race.comments.clear();
}

void RACETOF() {
    using namespace race_field;
    form.field_value[TRACK] = race.track_name;
    form.field_value[DATE] = race.race_date;
    form.field_value[RACE_NO] = num_text(race.race_no);
    form.field_value[COMMENTS] = race.comments;
}

void RACEFRF() {
    using namespace race_field;
    race.track_name = form.field_value[TRACK];
    race.race_date = form.field_value[DATE];
    race.race_no = cint(num_value(form.field_value[RACE_NO]));
    race.comments = form.field_value[COMMENTS];
}

Step NEWRACE() {
    // The previous race's dogs are dropped at once, whatever follows.
    race.dog_count = 0;
    race.has_result = false;
    set_colour(display.screen_fg, display.screen_bg, display.screen_border);
    cls();
    locate(1, 1);
    show_cursor(false);
    editor.form_reset = -1;
    forget_loaded_form();

    run_race_form();
    for (;;) {
        if (track_missing()) {
            tone(1200, 2);
            MSGLINE(25, 15, 0, "You Must Enter a Track Name. Strike Any Key to Continue.");
            WAITKEY();
            MSGLINE(25, 15, 0, " ");
            // form_reset is still set: the form comes back with its defaults.
            run_race_form();
            continue;
        }
        if (!date_entered(race.race_date)) {
            tone(800, 5);
            MSGLINE(25, display.screen_bg, display.screen_fg, " You haven't entered a race date. Do it now? (Y/N) ");
            if (GETYN()) {
                MSGLINE(25, display.screen_fg, display.screen_bg, "  ");
                editor.form_reset = 0;
                run_race_form();
                continue;
            }
        }
        break;
    }

    // Once the date is settled only the confirmation is repeated.
    for (;;) {
        MSGLINE(25, display.screen_fg, 0, std::string(36, ' '));
        show_cursor(false);
        if (ASKYN("Is This Information Correct? (Y/N)", 15)) break;
        MSGLINE(25, display.screen_fg, display.screen_bg, "  ");
        editor.form_reset = 0;
        run_race_form();
    }

    MSGLINE(25, display.screen_fg, 0, std::string(37, ' '));
    show_cursor(false);
    const bool begin = ASKYN("Begin Handicapping This Race? (Y/N)", 15);
    race.race_file_name = "Not Saved";
    race.race_label = "None";
    keep_working_race();  // the header accepted
    if (!begin) {
        // The header stays in memory, with no dogs; it no longer counts as the demo.
        race.demo_loaded = 0;
        return Step::HandicapMenu;
    }
    race.race_day = DAYNUM(key_mmddyy(race.race_date));
    race.dog_count = 0;
    return Step::NewDog;
}
