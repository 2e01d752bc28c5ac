// Dog entry: the dog form for the working dog, its checks and
// confirmations, the scoring, and adding or storing the dog.
#include <string>

#include "../engine/formula.h"
#include "../engine/rating.h"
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
#include "../windows/window.h"
#include "entry.h"
#include "forms.h"
#include "rankings.h"
#include "ratewin.h"

namespace {

int16_t rounded(int k) {
    return cint(num_value(form.field_value[k]));
}

// A caption right-aligned in its width; a longer one keeps its first characters.
std::string right_aligned(const std::string& text, std::size_t width) {
    if (text.size() >= width) return text.substr(0, width);
    return std::string(width - text.size(), ' ') + text;
}

}  // namespace

static Step dog_entry(bool update_mode);

void DOGDEF() {
    WorkingDog& w = work_dog;
    w.dog_name.clear();
    w.sex = "M";
    w.weight = 0;
    for (int k = 1; k <= 4; ++k) w.times[k] = 30.0f;
    w.high_class = 1;
    w.race_class = 1;
    w.box = 1;
    w.inside_count = 0;
    w.outside_count = 0;
    for (int k = 1; k <= 4; ++k) w.turns[k] = 1;
    w.beaten_fav = "N";
    w.top_kennel = "N";
    w.last_raced = "10/01/93";
    w.shipper = "N";
    for (int k = 1; k <= 3; ++k) {
        w.custom_yn[k] = "N";
        w.custom_num[k] = 0;
    }
}

void DOGTOF() {
    using namespace dog_field;
    const WorkingDog& w = work_dog;
    std::string* v = form.field_value;
    v[NAME] = w.dog_name;
    v[SEX] = w.sex;
    v[WEIGHT] = num_text(w.weight);
    for (int k = 1; k <= 4; ++k) v[TIME_1 + k - 1] = num_text(w.times[k]);
    v[HIGH_CLASS] = num_text(w.high_class);
    v[RACE_CLASS] = num_text(w.race_class);
    v[BOX] = num_text(w.box);
    v[INSIDE] = num_text(w.inside_count);
    v[OUTSIDE] = num_text(w.outside_count);
    for (int k = 1; k <= 4; ++k) v[TURN_1 + k - 1] = num_text(w.turns[k]);
    v[BEATEN_FAV] = w.beaten_fav;
    v[TOP_KENNEL] = w.top_kennel;
    v[LAST_RACED] = w.last_raced;
    v[SHIPPER] = w.shipper;
    for (int k = 1; k <= 3; ++k) {
        v[CUSTOM_YN_1 + k - 1] = w.custom_yn[k];
        v[CUSTOM_NUM_1 + k - 1] = num_text(w.custom_num[k]);
    }
}

void DOGFRF() {
    using namespace dog_field;
    WorkingDog& w = work_dog;
    const std::string* v = form.field_value;
    w.dog_name = v[NAME];
    w.sex = v[SEX];
    w.weight = rounded(WEIGHT);
    for (int k = 1; k <= 4; ++k) w.times[k] = sng(num_value(v[TIME_1 + k - 1]));
    w.high_class = rounded(HIGH_CLASS);
    w.race_class = rounded(RACE_CLASS);
    w.box = rounded(BOX);
    w.inside_count = rounded(INSIDE);
    w.outside_count = rounded(OUTSIDE);
    for (int k = 1; k <= 4; ++k) w.turns[k] = rounded(TURN_1 + k - 1);
    w.beaten_fav = v[BEATEN_FAV];
    w.top_kennel = v[TOP_KENNEL];
    w.last_raced = v[LAST_RACED];
    w.shipper = v[SHIPPER];
    for (int k = 1; k <= 3; ++k) {
        w.custom_yn[k] = v[CUSTOM_YN_1 + k - 1];
        w.custom_num[k] = rounded(CUSTOM_NUM_1 + k - 1);
    }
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

Step UPDATEDOG() {
    return dog_entry(true);
}

// The dog form until the user is finished, the scoring, and then adding
// the dog (a new dog) or storing it back in its place (update mode).
static Step dog_entry(bool update_mode) {
    for (;;) {
        SHOWFORM(dog_form);
        if (!date_entered(work_dog.last_raced)) {
            tone(1200, 5);
            MSGLINE(25, display.screen_bg, display.screen_fg,
                    "You haven't entered date of last race. Do it now? (Y/N) ");
            if (GETYN()) {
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
