// The handicapper's two forms in the field editor: their descriptions, the
// form background from the screen driver, and the step after every field of
// the dog form.
#include "../engine/formula.h"
#include "../forms/editor.h"
#include "../forms/fields.h"
#include "../platform/screen.h"
#include "../windows/display.h"
#include "../windows/scrdrv.h"
#include "entry.h"
#include "fieldhelp.h"
#include "form_lines.h"
#include "forms.h"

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
    using namespace dog_field;
    // F2 leaves the field for the form lines only: the help stays as it is.
    if (editor.exit_flag && editor.exit_key.ch == 0 && editor.exit_key.scan == form_lines_scan) return;
    const int16_t from = editor.prev_field;
    int16_t& to = editor.cur_field;
    if (formula.time_weighting == "N") {
        if (from == TIME_1 && to == TIME_1 + 1)
            to = HIGH_CLASS;
        else if (from == HIGH_CLASS && to == TIME_1 + 3)
            to = TIME_1;
    }
    if (from == SHIPPER && to == CUSTOM_YN_1) to = NAME;
    FLDHELP(to);
}

// F2 on the dog form: the form lines of the dog named in it, then on with
// the same field.
void dog_before_check() {
    const Key k = editor.exit_key;
    if (k.ch == 0 && k.scan == form_lines_scan) {
        show_form_lines(form.field_value[dog_field::NAME]);
        editor.exit_flag = 0;
        return;
    }
    dog_form_check();
}

}  // namespace

const FormDescription race_form = {
    1, [] { SETRACEF(display.color_mode); }, RACEDEF, RACETOF, nullptr, RACEFRF, form_background, nullptr, nullptr};

const FormDescription dog_form = {
    2,
    [] {
        SETDOGF(display.color_mode);
        form.exit_scans = std::string(1, static_cast<char>(form_lines_scan));  // the dog's form lines
    },
    DOGDEF,
    DOGTOF,
    [] {
        DOGCAPS();
        dog_form_shown();
    },
    DOGFRF,
    form_background,
    dog_after_field,
    dog_before_check};
