// Race files (.RA2): a race value read from the text of a file and written
// back as text, the loader of the race in memory, and the file-existence test.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../model/race.h"
#include "../model/session.h"

inline int16_t& file_found = session.machine.file_found;

// The line that opens a race file's results block, and the highest price it takes.
inline constexpr const char* result_mark = "RESULT";
inline constexpr double max_price = 9999;

// file_found := length of the first name matching the pattern, or 0.
void FEXISTS(std::string_view pattern);

// What parse_race gives: the race, or the reason the text is no race file,
// "NAME: line N: REASON".
struct ParsedRace {
    std::optional<RaceData> race;
    std::string error;
    explicit operator bool() const { return race.has_value(); }
};

// The race held in the text of a race file; `name` names the file in the
// error.  A text that ends early, holds text where a number is due or a dog
// count outside 0-16 gives an error, and so does a results block with too
// few lines or an unreadable item.  The text's lines end in LF or CR LF;
// a last line holding only the DOS end-of-file mark Ctrl-Z is no line.
ParsedRace parse_race(std::string_view text, std::string_view name);

// The header of a race file (track, stamp, date, race number, comment) and
// its dog count as parse_race reads them, the dogs not read: the same
// verdict on those lines and the same error.  `dogs` receives the count,
// `rest` where the text after the count's line starts (or the count's line
// itself when more items stand on it).
ParsedRace parse_race_header(std::string_view text, std::string_view name, int& dogs, std::size_t& rest);

// The results block of a race file as parse_race reads it, from the text
// that starts at the line right after the last dog (where the block's mark
// would stand) to the file's end; `dogs` is the race's dog count.
// has_result tells whether a block is there, results holds each dog's
// result; an error (the reader's, with the line numbers of this text) when
// a block is there but does not read whole.
struct ParsedResults {
    bool has_result = false;
    std::vector<DogResult> results;
    std::string error;
};
ParsedResults parse_results(std::string_view text, std::size_t dogs, std::string_view name);

// The race file of a race value: its lines, and its bytes (CR LF line
// ends).  Texts are written without their padding blanks, numbers as the
// program writes them; parse_race gives the same race back.
std::vector<std::string> race_file_lines(const RaceView& race);

// A price as the results block (and a race card) writes it: up to four
// decimals, no trailing zeros ("5.36", "12", "0").
std::string result_price_text(double price);
std::string race_file_text(const RaceView& race);

// The race in the race file at a path; a file that cannot be read or is no
// race file is fatal with its reason.
RaceData read_race_file(const std::string& path);

// A race value into the race in memory, as the loader commits it: the
// header (the stamp only when the race carries one), dog_count and
// dog_table[1..]; the scored flags of the table stay.
void commit_race(const RaceData& race);

// Read race file name + ".RA2" (current directory) into the race record and
// dog_table.  A damaged file (ends early, text where a number is due, a dog
// count outside 0-16) is fatal with a message naming the file and line, and
// the race in memory stays exactly as it was.
void READRACE(std::string_view name);

// READRACE of the race file at a path of any folder (the extension given);
// the path names the file in messages.
void read_race_path(const std::string& path);
