#include "startup.h"

#include "../engine/folder_record.h"
#include "../engine/formula.h"
#include "../forms/editor.h"
#include "../forms/fields.h"
#include "../formulas/formula_sets.h"
#include "../library/library.h"
#include "../library/state_folder.h"
#include "../library/working_race.h"
#include "../model/records.h"
#include "../platform/dosfile.h"
#include "../platform/folder.h"
#include "../platform/keyboard.h"
#include "../platform/safefile.h"
#include "../platform/screen.h"
#include "../racefile/racefile.h"
#include "../raceform/entry.h"
#include "../raceform/rankings.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/menu_state.h"
#include "../windows/prompts.h"
#include "../windows/scrdrv.h"
#include "../windows/window.h"
#include "catalog.h"

static const char* const config_file = "cap.cfg";

const long stale_temporary_age = STALE_TEMPORARY_AGE;

void READCFG() {
    FEXISTS(config_file);
    // The default made on a first start is made again whenever it is
    // missing: atomic, but not worth waiting for the disk.  A monitor type
    // the person chooses is written durably (SETMON).
    if (file_found == 0) write_text_lines(dos_path(config_file), {"M"}, false);
    std::vector<std::string> lines = read_text_lines(dos_path(config_file));
    // The first item: the text up to the first comma of the first line.
    // An empty file has no item and so counts as monochrome.
    std::string item;
    if (!lines.empty()) item = trim(lines[0].substr(0, lines[0].find(',')));
    set_display(item == "C");
    set_colour(display.screen_fg, display.screen_bg, display.screen_border);
    cls();
}

// The start-up's own files are looked up only as the program spells them,
// so that a start lists no folder for them.  A folder from before may hold
// them in another spelling (copied from DOS): the start-up's set file is
// cleared away, as the start-up always overwrote and deleted it, and the
// remembered set's file takes the program's spelling.  Run by the state
// folder's first-start clean-up, on its listing of the working folder.
static void take_own_spellings() {
    std::string error;
    for (const std::string& name : folder_file_names(".")) {
        if (name == startup_formula_file || name == formula_settings_file) continue;
        if (upper(name) == upper(startup_formula_file)) {
            remove_file(name, error);
        } else if (upper(name) == upper(formula_settings_file) && !path_exists(formula_settings_file)) {
            rename_file(name, formula_settings_file, error);
        }
    }
}

void start_up() {
    // The session is as new: the program's start built it, and a test resets
    // it (program_reset) before it starts the program again.
    SCRCMD("~x:l=grlib/");

    // The fixed tables (day counts, odds, the rankings texts, the blank row)
    // are constant data of their modules; the menus start empty.
    menu = MenuState{};

    set_colour(7, 0, 0);
    cls();
    READCFG();

    SETWIND(1, 2, display.color_mode == 0 ? 7 : 8, 0, 1);

    int16_t drive = 0;
    CURDRIVE(drive);
    drive_letter = std::string(1, static_cast<char>(64 + drive));

    {
        // Copies started together in one folder take turns with SHARWARE.DML
        // and with the state folder.
        FolderLock turn(".");
        settle_state_folder(take_own_spellings);
        load_default_formula();
    }
    load_remembered_formula();
    // A race left in a working file by a copy that no longer runs comes back, silently.
    restore_working_race();

    LOADCAT();
}

void program_reset() {
    session_reset();
    forget_folder_records();  // the races the record keeps for the session
    driver_reset();
    windows_reset();
    editor_reset();
    form_reset_all();
    menu = MenuState{};
    display = Display{};
    keyboard = Keyboard{};
    forget_swept_folders();
}
