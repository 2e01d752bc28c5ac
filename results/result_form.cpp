// The result form: the table of its fields, its hooks, the checks of a
// result, and the flow that stores the result and offers to save it.
#include "result_form.h"

#include <algorithm>
#include <cstdio>
#include <span>

#include "../engine/ranking.h"
#include "../forms/fields.h"
#include "../forms/validate.h"
#include "../library/library.h"
#include "../library/working_race.h"
#include "../model/form_tables.h"
#include "../model/records.h"
#include "../platform/dosfile.h"
#include "../platform/keyboard.h"
#include "../platform/screen.h"
#include "../racefile/race_names.h"
#include "../racefile/racefile.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/prompts.h"

namespace {

using namespace result_field;

// One dog a row, every other row from row 5 (model/form_tables).
const std::span<const char* const> result_records = result_field_table();

ResultEntry& entry = session.result_entry;

std::string price_field_text(double price) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", price);
    return text;
}

void setup_result_form() {
    use_field_table(result_records.first(static_cast<std::size_t>(PER_DOG * entry.on_page())),
                    "");
    form.exit_scans = std::string(1, static_cast<char>(scan::F1));  // the field's help
    if (entry.pages() > 1) {
        form.exit_scans.push_back(static_cast<char>(scan::PGUP));
        form.exit_scans.push_back(static_cast<char>(scan::PGDN));
    }
}

constexpr int16_t HELP_ROW = 24;
const char* const help_hint = "F1 Shows the Help of the Field.";

// What a field of the result form takes, on the help row.
const char* field_help(int16_t field_no) {
    switch ((field_no - 1) % PER_DOG + 1) {
        case FINISH:
            return "Finish: the dog's place, 1-16; 0 when not known or it did not finish.";
        case PRICE:
            return "Price: decimal odds, the return per 1 staked (1-9999); 0 when not known.";
        default:
            return "Scratched: Y when the dog did not run (it has no finish), else N.";
    }
}

void show_help_row(const std::string& text) {
    set_colour(display.screen_fg, display.screen_bg, display.screen_border);
    locate(HELP_ROW, 1);
    print_text(std::string(80, ' '));
    CENTER(HELP_ROW, text);
}

void load_result_form() {
    for (int k = 1; k <= entry.on_page(); ++k) {
        const DogResult& r = entry.results[entry.first() + k - 1];
        form.field_value[of(k, FINISH)] = std::to_string(r.finish);
        form.field_value[of(k, PRICE)] = price_field_text(r.price);
        form.field_value[of(k, SCRATCHED)] = r.scratched ? "Y" : "N";
    }
}

// The page's fields as results, into a copy of the results being entered.
std::vector<DogResult> results_with_page() {
    std::vector<DogResult> results = entry.results;
    for (int k = 1; k <= entry.on_page(); ++k) {
        DogResult& r = results[entry.first() + k - 1];
        r.finish = static_cast<int16_t>(cint(num_value(form.field_value[of(k, FINISH)])));
        r.price = num_value(form.field_value[of(k, PRICE)]);
        r.scratched = form.field_value[of(k, SCRATCHED)] == "Y";
    }
    return results;
}

void store_result_form() {
    entry.results = results_with_page();
}

void result_background() {
    set_colour(display.screen_fg, display.screen_bg, display.screen_border);
    cls();
    CENTER(1, "Result and Prices for " + rtrim(race.track_name) + " " + rtrim(race.race_date) + " No." +
                  num_text(race.race_no));
    locate(3, 3);
    print_text("Box  Dog Name                          Finish     Price     Scratched");
    for (int k = 1; k <= entry.on_page(); ++k) {
        const DogRecord& dog = dog_table[entry.first() + k];
        char line[48];
        std::snprintf(line, sizeof line, "%3d  %-29.29s", dog.box, dog.dog_name.c_str());
        locate(static_cast<int16_t>(5 + 2 * (k - 1)), 3);
        print_text(line);
    }
    CENTER(21, "Finish 1-16, 0 = not known.  Price in decimal odds, 0 = not known.");
    if (entry.pages() > 1) {
        const int last = entry.first() + entry.on_page();
        const std::string dogs = "Dogs " + std::to_string(entry.first() + 1) + "-" + std::to_string(last) + " of " +
                                 std::to_string(entry.results.size()) + ".  ";
        CENTER(22, dogs + (entry.page == 0 ? "PgDn for the Next Dogs." : "PgUp for the First Dogs."));
    }
    CENTER(23, "Use ENTER and the Cursor Keys to Move.  Hit ESC When Done.");
    show_help_row(help_hint);
}

// The page's dog and the field of a fault, as the editor's current field.
bool show_fault(const std::optional<ResultFault>& fault) {
    if (!fault) return false;
    editor.cur_field = of(fault->dog - entry.first() + 1, fault->what);
    FLDERROR(fault->message);
    return true;
}

// The fault of a dog's result that stands: a position given twice is put
// to the person as a dead heat first, and stands only when they say N.
// Positions no longer given twice are no longer confirmed.
std::optional<ResultFault> standing_fault(const std::vector<DogResult>& results, int dog) {
    const std::vector<int> repeated = repeated_positions(results);
    std::erase_if(entry.dead_heats, [&](int p) { return std::find(repeated.begin(), repeated.end(), p) == repeated.end(); });
    for (;;) {
        std::optional<ResultFault> fault = result_fault(results, entry.names, dog, DeadHeats{false, entry.dead_heats});
        if (!fault || fault->repeated == 0) return fault;
        if (!ASKYN("Position " + std::to_string(fault->repeated) + " Given Twice: a Dead Heat? (Y/N)", 12))
            return fault;
        entry.dead_heats.push_back(fault->repeated);
    }
}

// On leaving a field of a dog: that dog's result is checked against the others.
void result_after_field() {
    if (editor.exit_flag != 0 || editor.prev_field == editor.cur_field) return;
    const int dog = entry.first() + (editor.prev_field - 1) / PER_DOG;
    std::optional<ResultFault> fault = standing_fault(results_with_page(), dog);
    if (fault) fault->dog = dog;
    show_fault(fault);
}

// Before the form ends: a page key with no page that way goes on editing;
// otherwise every dog of the page is checked.
void result_before_check() {
    const Key k = editor.exit_key;
    if (k.ch == 0 && k.scan == scan::F1) {
        show_help_row(field_help(editor.cur_field));
        editor.exit_flag = 0;
        return;
    }
    if (k.ch == 0 &&
        ((k.scan == scan::PGUP && entry.page == 0) || (k.scan == scan::PGDN && entry.page == entry.pages() - 1))) {
        editor.exit_flag = 0;
        return;
    }
    const std::vector<DogResult> results = results_with_page();
    // The dog being edited first, then the page from the top.
    const int current = (editor.cur_field - 1) / PER_DOG + 1;
    for (int k2 = 0; k2 <= entry.on_page(); ++k2) {
        if (k2 == current) continue;
        const int dog = entry.first() + (k2 == 0 ? current : k2) - 1;
        std::optional<ResultFault> fault = standing_fault(results, dog);
        if (fault) {
            fault->dog = dog;
            show_fault(fault);
            editor.exit_flag = 0;
            return;
        }
    }
}

bool any_result(const std::vector<DogResult>& results) {
    return std::any_of(results.begin(), results.end(), [](const DogResult& r) { return !(r == DogResult{}); });
}

// The result into the race's file, when the person says so: the race as
// the library saves it, through the library's writer (atomic, flushed).
void offer_to_save() {
    if (race.race_file_name == "Not Saved" || race.demo_loaded != 0) return;
    const std::string path = race_file_path(race.race_file_name);
    const std::string file = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (!ASKYN("Save the result to " + file + "? (Y/N)", 12)) return;
    const RaceView value = race_to_save();
    std::string error;
    if (!save_race_bytes(path, race_file_text(value), error)) {
        library_notice("Not Saved: " + error + ". The result stays with the race in memory");
        return;
    }
    race.race_stamp = std::string(value.race_stamp.value_or(""));
    remember_saved_race();
    const std::string done = "Result Saved to " + file + ". Hit Any Key.";
    NOTICE(done, 12, static_cast<int16_t>((80 - static_cast<int>(done.size() + 4)) / 2 + 1));
    WAITKEY();
}

}  // namespace

std::string race_file_path(const std::string& race_file_name) {
    std::string name = rtrim(race_file_name);
    if (name.find('.') == std::string::npos) name += race_extension;
    return dos_path(name);
}

void enter_result() {
    const int n = race.dog_count;
    entry = ResultEntry{};
    for (int i = 1; i <= n; ++i) {
        entry.results.push_back(dog_table[i].result);
        entry.names.push_back(dog_table[i].dog_name);
    }
    entry.dead_heats = repeated_positions(entry.results);  // as recorded before
    const std::vector<DogResult> before = entry.results;
    for (;;) {
        forget_loaded_form();
        editor.form_reset = 0;
        SHOWFORM(result_form);
        const Key k = editor.exit_key;
        if (k.ch == 0 && k.scan == scan::PGDN && entry.page + 1 < entry.pages()) {
            ++entry.page;
            continue;
        }
        if (k.ch == 0 && k.scan == scan::PGUP && entry.page > 0) {
            --entry.page;
            continue;
        }
        break;
    }
    forget_loaded_form();
    const bool changed = entry.results != before;
    if (changed) {
        for (int i = 1; i <= n; ++i) dog_table[i].result = entry.results[i - 1];
        race.has_result = any_result(entry.results);
        SORTDOGS();
        BUILDRNK();
        keep_working_race();
    }
    // Asked only when there is something to save: a result changed here, or
    // a race the file does not hold as it is.
    if (changed || race_unsaved()) offer_to_save();
}

const FormDescription result_form = {3,
                                     setup_result_form,
                                     nullptr,
                                     load_result_form,
                                     nullptr,
                                     store_result_form,
                                     result_background,
                                     result_after_field,
                                     result_before_check};
