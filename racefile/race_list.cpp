/*
 * Builds the list of a folder's race files, one entry per file, and formats its lines. To stay
 * quick, race_list_entry parses only the header and then looks for a results block from the end of
 * the file, so an entry without an error says nothing of the dogs' lines between. race_list fills
 * the entries in shares on several threads and sorts them once all are done. A file that fails
 * keeps its place in the list with its reason.
 */
#include "race_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "../platform/folder.h"
#include "../platform/safefile.h"
#include "../runtime/dates.h"
#include "../runtime/items.h"
#include "../runtime/numtext.h"
#include "race_folder.h"
#include "racefile.h"

const char* const race_list_header = "  DATE   RACE  TRACK                            DOGS RESULT FILE";

namespace {

// A finish recorded in a results block that reads whole, as the race-file
// reader reads it: the block is looked for among the last lines only (its
// mark, then a line per dog, then blank lines), and only those lines are
// given to the reader.
bool finish_recorded(std::string_view bytes, int dogs) {
    std::size_t end = bytes.size();
    if (end > 0 && bytes[end - 1] == '\x1a') --end;  // the DOS end-of-file mark
    int lines_back = 0;
    // Blank lines are not counted, so any number of them may follow the block. For 6 dogs the
    // search gives up after 8 lines with text: the mark, the six dogs and one to spare.
    while (end > 0 && lines_back <= dogs + 1) {
        std::size_t start = bytes.rfind('\n', end - 1);
        start = start == std::string_view::npos ? 0 : start + 1;
        std::string_view line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t b = line.find_first_not_of(" \t");
        if (b != std::string_view::npos) ++lines_back;
        const std::string_view mark = b == std::string_view::npos ? std::string_view() : line.substr(b, line.find_last_not_of(" \t") + 1 - b);
        if (mark.size() == std::strlen(result_mark) &&
            std::equal(mark.begin(), mark.end(), result_mark,
                       [](char a, char m) { return std::toupper(static_cast<unsigned char>(a)) == m; })) {
            // The first mark met from the end decides, whatever the block holds; an earlier one is
            // not looked for. A block whose finishes are all 0 counts as no result.
            const ParsedResults block = parse_results(bytes.substr(start), static_cast<std::size_t>(dogs), "");
            if (!block.has_result || !block.error.empty()) return false;
            return std::any_of(block.results.begin(), block.results.end(),
                               [](const DogResult& r) { return r.finish > 0; });
        }
        if (start == 0) break;
        // The next line up ends at the newline before this one. In "AB\nCD" the line "CD" starts
        // at 3, so end becomes 2 and the next pass sees "AB".
        end = start - 1;
    }
    return false;
}

}  // namespace

RaceListEntry race_list_entry(std::string_view bytes, const std::string& file) {
    RaceListEntry e;
    e.file = file;
    int dogs = 0;
    std::size_t rest = 0;
    ParsedRace parsed = parse_race_header(bytes, file, dogs, rest);
    if (!parsed) {
        e.error = std::move(parsed.error);
        return e;
    }
    RaceData& r = *parsed.race;
    e.track_name = std::move(r.track_name);
    e.race_date = std::move(r.race_date);
    e.race_no = r.race_no;
    e.dogs = dogs;
    e.date_key = windowed_date(e.race_date);
    // The search gets only the text after the header, so a header line cannot be taken for the
    // mark.
    e.result = finish_recorded(bytes.substr(rest), dogs);
    return e;
}

std::vector<RaceListEntry> race_list(const std::string& folder) {
    std::vector<std::string> names = folder_file_names(folder);
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return !is_race_file_name(n); }),
                names.end());
    // The list has its full size before the threads start: each writes only to its own elements
    // and nothing is moved under them, so no lock is needed.
    std::vector<RaceListEntry> list(names.size());
    const OpenFolder open(folder);
    in_shares(names.size(), [&](std::size_t first, std::size_t step) {
        for (std::size_t k = first; k < names.size(); k += step) {
            const Result<std::string> bytes = read_folder_file(open, names[k].c_str(), FILE_READ_LIMIT);
            if (bytes) {
                list[k] = race_list_entry(*bytes, names[k]);
            } else {
                list[k].file = names[k];
                list[k].error = bytes.error;
            }
        }
    });
    // Readable files come first, then the latest date, then the higher race number, so race 12
    // stands above race 3 of the same day. The file name settles ties and makes the order the same
    // on each run.
    std::sort(list.begin(), list.end(), [](const RaceListEntry& a, const RaceListEntry& b) {
        if (a.error.empty() != b.error.empty()) return a.error.empty();
        if (a.date_key != b.date_key) return a.date_key > b.date_key;
        if (a.race_no != b.race_no) return a.race_no > b.race_no;
        return a.file < b.file;
    });
    return list;
}

namespace {

// A number wider than the column is kept whole and pushes the rest of the line along: with n = 3,
// 7 gives "  7" and 1234 stays "1234".
std::string right(long v, std::size_t n) {
    std::string s = std::to_string(v);
    return s.size() >= n ? s : std::string(n - s.size(), ' ') + s;
}

}  // namespace

std::string race_list_line(const RaceListEntry& e) {
    const std::string file = fixed_text(e.file, 12);
    // The widths match the full line below, so file names stay in one column: 15 is 8 + 2 + 3 + 2
    // up to the track, and 45 is 32 + 2 + 3 + 3 + 1 + 4 from there to the file. Change them
    // together, along with race_list_header.
    if (!e.error.empty()) return fixed_text("", 15) + fixed_text("-- cannot be read --", 45) + file;
    return fixed_text(e.race_date, 8) + "  " + right(e.race_no, 3) + "  " + fixed_text(rtrim(e.track_name), 32) + "  " +
           right(e.dogs, 3) + "   " + (e.result ? "R" : " ") + "    " + file;
}

std::string race_list_description(const RaceListEntry& e) {
    return rtrim(e.track_name) + " " + rtrim(e.race_date) + " No." + num_text(e.race_no);
}
