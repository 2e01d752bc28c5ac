// The formula sets of the folder: the files listed and chosen from a pick
// list, the active set made and remembered in formula.cfg, the race in
// memory scored again with it.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../engine/formula.h"
#include "../model/formula_set.h"
#include "../windows/steps.h"

// The settings file that remembers the active formula set: one line, the
// file name.  cap.cfg (the monitor type) is a file of its own.
extern const char* const formula_settings_file;  // "formula.cfg"
// The start-up's own file and the name the lists give the program's own set
// (startup_formula_file, built_in_set_name) are engine/formula.h's.

// One formula file of the folder as the pick list shows it.
struct FormulaEntry {
    std::string file;          // the name in the folder
    std::string stamp;         // the set's stamp
    std::string custom_names;  // the names of the custom variables in use, ", " between
    std::string error;         // why the file cannot be used; "" for a sound file
    bool built_in = false;     // the program's own set (file: the start-up's file name)
};


// The folder's *.DML files (the current folder), sorted by name, the
// start-up's own file left out; each read to fill its entry.
std::vector<FormulaEntry> formula_entries();

// The names of the custom variables in use (in-use value above 0), trimmed,
// yes/no ones first, ", " between; "" when none is in use.
std::string custom_names_in_use(const FormulaSet& set);

// The pick-list line of an entry, `width` characters at most.
std::string formula_entry_line(const FormulaEntry& entry, std::size_t width);

// The file name formula.cfg remembers, "" when there is none (no file, an
// empty one, or one that cannot be read).
std::string remembered_formula();

// Remember `file` in formula.cfg, atomically; false with the reason.
bool remember_formula(const std::string& file, std::string& error);

// Make `set`, read from `file`, the active formula set.  When its stamp is
// not the stamp of the set it replaces, the dogs in memory are marked as
// not scored with it (the "x" of the rankings) and their lines rebuilt.
void make_formula_active(const FormulaSet& set, const std::string& file);

// Start-up, after the default set is built: load the set formula.cfg
// remembers.  A remembered set that is missing or damaged is shown with its
// reason and the default set stays.
void load_remembered_formula();

// The pick list under `title`: the built-in set first, then the folder's
// formula files; the entry chosen, none after ESC. ENTER on a damaged file
// shows its reason and the list again.
std::optional<FormulaEntry> pick_formula_file(std::string_view title);

// A framed message under `title`, its lines wrapped, then a key.
void show_message(const std::string& title, const std::vector<std::string>& lines);

// Read `file`, make it active and remember it (the reason shown when it
// cannot be); true when it became active.
bool activate_file(const std::string& file);


// The actions of the formula sets menu; each comes back to it.
void edit_active_formula();   // edit a copy of the active set; a saved set may become active
void choose_formula();   // pick a file (or the built-in set), make it active and remember it
void rerate_race();       // score every dog of the race again with the active set
void fit_set_to_history();  // a set fitted to the run history, its report, saved on Y (formula_fit.cpp)
void compare_formulas();  // the record of the active and another set side by side over the folder's races
