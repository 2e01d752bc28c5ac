// The help area of the dog form: rows 18-21, columns 53-79, telling the user
// what the field about to be edited wants.
#include "fieldhelp.h"

#include <string>

#include "../engine/formula.h"
#include "../platform/screen.h"
#include "../windows/display.h"

namespace {

// The area ends at column 53 + 27 - 1 = 79. Nothing here cuts a help text to this width, so a text
// of more than 27 characters would run past the blanked cells and its tail would not be erased for
// the next field.
constexpr int HELP_ROW = 18;
constexpr int HELP_COL = 53;
constexpr int HELP_WIDTH = 27;

// Rows 18 to 21 of fields 1 to 20; an empty text leaves its row blank.
const char* const help_text[21][4] = {
    {"", "", "", ""},
    {"Enter the Dog's Box Number", "Followed by its name", "And hit ENTER.", ""},
    {"Enter the Dog's Sex", "Type M for Male", "Type F for Female", ""},
    {"", "Enter the Dog's Weight", "", ""},
    {"Enter the Dog's Time", "in its most recent race", "at this distance. Note:", "Averaging NOT Used."},
    {"Enter the Dog's Time in", "it's 2nd most recent race", "at this distance.", ""},
    {"Enter the Dog's Time in", "it's 3rd most recent race", "at this distance.", ""},
    {"Enter the Dog's Time in", "it's 4th most recent race", "at this distance.", ""},
    {"Enter the number for high-", "est class dog has raced.", "1-AA  3-B  5-D  7-Maiden", "2-A   4-C  6-E"},
    {"Enter the number for the", "Class of THIS race.", "1-AA  3-B  5-D  7-Maiden", "2-A   4-C  6-E"},
    {"Enter the number of the", "BOX from which this dog", "is running.", ""},
    {"Enter the number of times", "INSIDE OR RAIL appears in", "program comments for the", "last SIX races."},
    {"Enter the number of times", "OUTSIDE OR WIDE appears in", "program comments for the", "last SIX races."},
    {"Enter the dog's position", "going into the turn in its", "LAST race.", ""},
    {"Enter the dog's position", "going into the turn in its", "2nd Most Recent Race", ""},
    {"Enter the dog's position", "going into the turn in its", "3rd Most Recent Race", ""},
    {"Enter the dog's position", "going into the turn in its", "4th Most Recent Race", ""},
    {"If the dog was the dollar", "odds favorite in last race", "but did NOT win, type 'Y'", "Otherwise, type 'N'"},
    {"If the dog's kennel is in", "the TOP 4 at this track,", "type 'Y' in this field.", "Otherwise, type 'N'"},
    {"Enter the date of the dog's", "Last race in M/D/Y format.", "", ""},
    {"If the dog's is running at", "this track for the FIRST", "TIME, type 'Y' here.", "Otherwise, type 'N'"},
};

// These three have the same shape as a row of help_text, so help_of can return any of them.
// FLDHELP reads all four entries, so an unused row must be "" and not left out: a missing one
// would be a null pointer.
const char* const yesno_used[4] = {"This is a Custom Yes/No", "Variable. Type 'Y' or 'N'", "", ""};
const char* const numeric_used[4] = {"This is a Custom Numeric", "Variable. Enter your value", "In this field.", ""};
const char* const not_used[4] = {"You are NOT using this", "Factor. Ignore this field.", "", ""};

// The help of a field: its four rows, or nullptr for a number without help.
const char* const* help_of(int16_t field_no) {
    // The field number is the index itself, which is why help_text starts with a blank entry for
    // 0.
    if (field_no >= 1 && field_no <= 20) return help_text[field_no];
    // A custom variable counts as in use only with a positive in-use value.
    if (field_no >= 21 && field_no <= 23) return formula.yesno_in_use[field_no - 20] > 0 ? yesno_used : not_used;
    // The custom factors are numbered from 1, as in DOGCAPS: field 25 looks at numeric_in_use[2],
    // as field 22 looks at yesno_in_use[2].
    if (field_no >= 24 && field_no <= 26) return formula.numeric_in_use[field_no - 23] > 0 ? numeric_used : not_used;
    return nullptr;
}

}  // namespace

// Blanks all four rows before looking up the help, so a number without help leaves the area empty
// and a short text keeps no tail of the previous one. The colour set while blanking also serves
// the texts, since the second loop sets none.
void FLDHELP(int16_t field_no) {
    for (int r = 0; r < 4; ++r) {
        set_colour(display.screen_fg, display.screen_bg);
        locate(HELP_ROW + r, HELP_COL);
        print_text(std::string(HELP_WIDTH, ' '));
    }
    const char* const* lines = help_of(field_no);
    if (!lines) return;
    for (int r = 0; r < 4; ++r) {
        // An empty text needs no printing because its row is already blank: field 3 writes only
        // row 19.
        if (!*lines[r]) continue;
        locate(HELP_ROW + r, HELP_COL);
        print_text(lines[r]);
    }
}
