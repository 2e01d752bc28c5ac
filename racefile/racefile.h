// Race files (.RA2): the loader and the file-existence test.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

extern int16_t file_found;

// file_found := length of the first name matching the pattern, or 0.
void FEXISTS(std::string_view pattern);

// Read race file name + ".RA2" (current directory) into the race record and
// dog_table.  A damaged file (ends early, text where a number is due, a dog
// count outside 0-16) is fatal with a message naming the file and line, and
// the race in memory stays exactly as it was.
void READRACE(std::string_view name);

// READRACE of the race file at a path of any folder (the extension given);
// the path names the file in messages.
void read_race_path(const std::string& path);
