// Formula files: the 257-line file that holds one formula set, its reader
// and its writer, and the formula set in memory.
#pragma once
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../model/formula_set.h"
#include "../model/session.h"

inline FormulaSet& formula = session.in_force.formula;
inline std::string& formula_file = session.in_force.formula_file;

// The start-up's own formula file: never listed, never the name of a saved set.
extern const char* const startup_formula_file;  // "SHARWARE.DML"
// The name a person reads for the program's own set.
extern const char* const built_in_set_name;  // "(built-in)"

// The name of a formula file as the screens show it: built_in_set_name for
// the start-up's own file (the default set), else the file's name.
std::string formula_set_name(std::string_view file);

// The 257 lines of the built-in default formula set (without line ends).
std::vector<std::string> WRITEDEF();

// Load formula file `name` (current directory).  A file that cannot be read
// or does not follow the layout is fatal with a message naming the file and
// line, and the formula set in memory stays as it was.
void READFORM(std::string_view name);

// Start-up: write the defaults to SHARWARE.DML, read it back, delete it.
void load_default_formula();

// The formula set held in the lines of a formula file, as READFORM reads
// it; `name` names the file in messages and `previous` supplies the stamp
// when line 1 carries none.  A text that does not follow the layout is
// fatal with a message naming the file and line.
FormulaSet parse_formula(const std::vector<std::string>& lines, std::string_view name, const FormulaSet& previous);

// The built-in default formula set, made in memory: WRITEDEF's lines read
// back through parse_formula, without a file.
FormulaSet default_formula_set();

// Load the formula file at a path of any folder, as READFORM does; the path
// names the file in messages.
void read_formula_path(const std::string& path);

// The formula set of the formula file at a path (the stamp, when line 1
// carries none, empty); fatal as READFORM.  Nothing in memory changes.
FormulaSet read_formula_file(const std::string& path);

// The lines of the formula file of a formula set: line 1 the description,
// byte 129 and the stamp.  parse_formula gives the same set back.
std::vector<std::string> formula_file_lines(const FormulaSet& formula_set, const std::string& description);

// Why formula_file_lines cannot hold this set so that it reads back the
// same ("" when it can): a text or the description with a line break, a
// name longer than its field (21 characters, 18 for a numeric variable),
// byte 129 in the description, a real that is not a finite number.
std::string formula_write_problem(const FormulaSet& formula_set, const std::string& description);

// Why a formula set may not be saved under this file name, "" when it may:
// the start-up's own files, SHARWARE.DML (written and deleted at every
// start) and formula.cfg (the name of the active set), in any folder and
// any case ("SHARWARE.DML is the start-up's own file.").
std::string formula_save_name_refusal(std::string_view path);

// Save a formula set as a formula file at `path`, atomically (the old file
// stays whole on failure).  False with the reason in `error` ("PATH: ...")
// when the name is the start-up's own (formula_save_name_refusal), the set
// cannot be written faithfully or the write fails.
bool write_formula_file(const std::string& path, const FormulaSet& formula_set, const std::string& description,
                        std::string& error);

// The description of line 1 for a set saved as `file_name`: "NAME FORMULAS",
// 27 characters as the default file's.
std::string formula_description(const std::string& file_name);

// A formula file read without ending the program: the set, or why it cannot
// be used ("PATH: line N: reason", "PATH: cannot open for reading: ...").
struct FormulaRead {
    std::optional<FormulaSet> set;
    std::string error;
};
FormulaRead read_formula_checked(const std::string& path);

// The stamp of a formula file saved at `when` (local time):
// "MM-DD-YYYYHH:MM:SS".
std::string formula_stamp_text(std::time_t when);

// The active formula set of a folder, as handicap keeps it there: the set of
// the file its formula.cfg names (the first line), else the default set.
// `file` is the name of the set used (the start-up's SHARWARE.DML for the
// default); `warning` says why a named set cannot be used (missing,
// damaged, the start-up's own file), and then the default set is used.
struct FolderFormula {
    FormulaSet set;
    std::string file;
    std::string warning;
};
FolderFormula folder_active_formula(const std::string& folder);
