// The main program's two forms in the field editor: their hooks, the form
// background from the screen driver, and the step after every field of the
// dog form.
#include "../engine/formula.h"
#include "../forms/editor.h"
#include "../forms/fields.h"
#include "../platform/scrdrv.h"
#include "../platform/screen.h"
#include "../race/fieldhelp.h"
#include "../ui/display.h"
#include "entry.h"

namespace {

// The form's screen image from the screen driver, put up while the display
// is off.  The screen is cleared first so that nothing of the previous
// screen (the rankings, a window) can show through an image that is missing.
void form_background() {
    set_colour(display.screen_fg, display.screen_bg, display.screen_border);
    cls();
    SCRCMD("~X:S=" + form.screen_name + "/");
}

// On the dog form: with only the latest time counting, the three older
// times are passed over; going on from the shipper field goes back to the
// dog's name, so the custom fields are reached only by moving up from it.
void dog_after_field() {
    if (form.form_no != 2) return;
    const int16_t from = editor.prev_field;
    int16_t& to = editor.cur_field;
    if (formula.time_weighting == "N") {
        if (from == 4 && to == 5)
            to = 8;
        else if (from == 8 && to == 7)
            to = 4;
    }
    if (from == 20 && to == 21) to = 1;
    FLDHELP(to);
}

}  // namespace

void install_main_forms() {
    editor_program.hooks[1] = FormHooks{[] { SETRACEF(display.color_mode); }, RACEDEF, RACETOF, nullptr, RACEFRF};
    editor_program.hooks[2] = FormHooks{[] { SETDOGF(display.color_mode); }, DOGDEF, DOGTOF, DOGCAPS, DOGFRF};
    editor_program.background = form_background;
    editor_program.after_field = dog_after_field;
    editor_program.before_check = nullptr;
}
