// What the racecard commands share in reading their command line: the
// options by a table of rows, and the files it names found as their folder
// spells them.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// One option of a command: a flag it sets, a value it takes (`needs` names
// the value in the message when it is missing), or both.  A value is the
// next argument, or the text after "=" ("--formula=EARLY.DML").
struct OptionRow {
    std::string_view name;
    bool* flag = nullptr;
    std::string* value = nullptr;
    const char* needs = nullptr;
};

// Reads argv[1..] by the rows.  An argument that is not an option ("-" and ""
// are not) goes to `operand`; an option no row names, or one missing its
// value, goes to `refuse` with the reason ("unknown option -x", "--db needs a
// file"), and the reading ends there.
void read_command_line(int argc, char** argv, std::initializer_list<OptionRow> rows,
                       const std::function<void(std::string_view)>& operand,
                       const std::function<void(const std::string&)>& refuse);

// A file named on the command line, found case-insensitively in its folder;
// given an extension, the name with it added when the name alone is no file
// and does not end in it already (a race file named without .RA2).
std::string locate_file(const std::string& arg, std::string_view extension = {});

// The run history named by --db (or any file of a history command), found
// by the folder's any-case rule as locate_file finds it; a bare name stays
// bare, for the messages.
std::string history_path(const std::string& arg);

// One line on standard error: "racecard: LINE".
void say_error(const std::string& line);

// The commands of racecard as --help lists them.  `key` is the option that
// names the command ("" for the card of a race file), `forms` its usage, one
// form a line, and `does` one line of what it does.
struct CommandHelp {
    std::string_view key;
    std::vector<std::string_view> forms;
    std::string_view does;
};
const std::vector<CommandHelp>& racecard_commands();

// "usage: racecard ..." of one command: its forms, the second and later ones
// on lines of their own under the first.  The card's key "" gives the card's
// form and the report's on one line, for a command line that names no command;
// "RACEFILE" the card's form alone.
std::string usage_of(std::string_view key);

// The usage of the first of `keys` the command line names, else of the last.
std::string command_usage(int argc, char** argv, std::initializer_list<std::string_view> keys);

// What `racecard --help` prints: every command with its options, then the
// options one a line.
std::string help_text();
