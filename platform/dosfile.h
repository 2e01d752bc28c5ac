// DOS file services over the current directory: a drive prefix such as "C:"
// is dropped, names match case-insensitively, "*" and "?" are wildcards for
// the find-first test; text lines are written with CR LF and read with CR LF
// or LF; bytes stay CP437.  Read-only data (screen library, catalog,
// demonstration race) also falls back to the installed data folders.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Folders searched after the current directory for read-only data.
extern std::vector<std::string> data_folders;

// The DOS name without its drive prefix.
std::string strip_drive(std::string_view dos_name);

// Case-insensitive DOS wildcard match of one name.
bool dos_match(std::string_view pattern, std::string_view name);

// The path of an existing entry of folder matching the DOS name
// case-insensitively; when none exists, folder + the name as given.
std::string resolve_in(const std::string& folder, std::string_view dos_name);

// folder + the name as spelt, found by no listing: the programs' own files
// (formula.cfg, SHARWARE.DML), which they only ever write in that spelling.
std::string path_in(const std::string& folder, std::string_view name);

// resolve_in the current directory.
std::string dos_path(std::string_view dos_name);

// A read-only data file or folder: the current directory first, then each
// data folder; the current-directory path when found nowhere.
std::string data_path(std::string_view dos_name);

// A read-only data file: the path of the entry of the current directory
// matching the name when there is one, otherwise of a regular file of that
// name in a data folder; "" when there is neither.
std::string data_file(std::string_view dos_name);

// Length of the name of the first entry of the current directory matching
// the pattern, 0 when none matches.
int dos_find_first(std::string_view pattern);

bool dos_exists(std::string_view dos_name);
// Whether an entry of that path is there, as spelt.
bool path_exists(const std::string& path);

// Text lines of a regular file of at most FILE_READ_LIMIT bytes; a file
// that cannot be opened or read, is not regular or is larger is fatal.
std::vector<std::string> read_text_lines(const std::string& path);

// The lines as the bytes of a DOS text file: each ends in CR LF.
std::string text_file_bytes(const std::vector<std::string>& lines);

// Create or replace a text file with CR LF lines, atomically and never
// through a link (write_file_atomic, durable unless asked otherwise); failure is fatal.
void write_text_lines(const std::string& path, const std::vector<std::string>& lines, bool durable = true);

// Delete a file; failure is fatal.
void delete_file(const std::string& path);

// The folder of the running executable.
std::string program_folder();
