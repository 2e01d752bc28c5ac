// The race files of a folder as the race library lists them: one entry per
// file from a cheap read of its header (and of the results block's finishes),
// the newest race first.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct RaceListEntry {
    std::string file;  // the name of the file in its folder
    std::string track_name;
    std::string race_date;
    int16_t race_no = 0;
    int dogs = 0;
    bool result = false;  // the race carries a results block with a finish recorded
    long date_key = -1;   // YYYYMMDD under the century window, -1 when the date is not whole
    std::string error;    // why the header cannot be read; empty when it can
};

// The entry of one file from its bytes: the header as the race-file reader
// reads it (track, stamp, date, race number), the dog count, and the result
// mark; the dogs themselves are not read.
RaceListEntry race_list_entry(std::string_view bytes, const std::string& file);

// Every race file of a folder: newest date first (the century window), then
// the higher race number, then the name; files whose header cannot be read last.
std::vector<RaceListEntry> race_list(const std::string& folder);

// The list's header line and the line of one entry (78 columns at most).
extern const char* const race_list_header;
std::string race_list_line(const RaceListEntry& entry);

// "TRACK DATE No. N", what a race file holds, for questions about the file.
std::string race_list_description(const RaceListEntry& entry);
