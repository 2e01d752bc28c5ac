// The race files of a folder, read one by one for the steps that go over a
// whole folder (the formula's record): the list of race files, a race file
// read through the bounded read, and what the record needs of one (each
// dog's ratings and result).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "../platform/safefile.h"
#include "racefile.h"

// A race file's name: any name ending in .RA2, in any case.
bool is_race_file_name(std::string_view name);

// The race files of a folder, their paths in name order (the folder joined
// to each name; "." gives the bare names), or the reason the folder cannot
// be read ("FOLDER: cannot read the folder: REASON").
struct RaceFolder {
    std::vector<std::string> paths;
    std::string error;
};
RaceFolder race_files_in(const std::string& folder);

// The race in the race file at path (bounded read, then parse_race); the
// error names the file: "PATH: line N: REASON", "PATH: cannot open ...",
// "PATH: not a regular file ...".  `bytes` is the buffer the file is read
// into, kept by the caller so that a long run of files reuses it.
ParsedRace read_race_value(const std::string& path, std::string& bytes);

// What parse_race gives of a race file's date, its dogs' ratings (rating 1
// and 2) and results (each dog's result, has_result): the same verdict, the same error
// and the same values, but every other member is left as a new race value
// has it.  The one race-file reader reads them.
ParsedRace parse_race_results(std::string_view text, std::string_view name);

// read_race_value with parse_race_results.
ParsedRace read_race_results(const std::string& path, std::string& bytes);

// read_race_value (or, with results_only, read_race_results) of a file of an
// open folder, `path` being one of race_files_in's paths of that folder;
// `stamp` receives the file's size and modification time as it was read
// (untouched when it could not be opened).
ParsedRace read_folder_race(const OpenFolder& folder, const std::string& path, bool results_only, std::string& bytes,
                            FileStamp& stamp);
