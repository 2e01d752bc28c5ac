/*
 * Lists a folder's race files in a fixed order and reads them into race values, whole or cut down
 * to the date, ratings and results. Each reader makes a bounded read, moves the bytes into the
 * caller's buffer and parses them there; a failed read comes back as a ParsedRace without a race,
 * with the reason. in_shares spreads a long run of items over threads.
 */
#include "race_folder.h"

#include <algorithm>
#include <thread>

#include "../platform/folder.h"
#include "../platform/safefile.h"

// Share t takes items t, t + shares, t + 2 * shares and so on, so no item is worked twice. With
// 9,000 items and two or more processors there are two shares: a helper takes the odd items and
// the calling thread the even ones. Below 8,000 all runs on the calling thread. `work` runs at the
// same time in several threads, so it may write only to what belongs to its own items.
void in_shares(std::size_t count, const std::function<void(std::size_t first, std::size_t step)>& work) {
    const std::size_t shares =
        std::clamp<std::size_t>(count / 4000, 1, std::max(1u, std::min(8u, std::thread::hardware_concurrency())));
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < shares; ++t) helpers.emplace_back(work, t, shares);
    work(0, shares);
    for (std::thread& h : helpers) h.join();
}

bool is_race_file_name(std::string_view name) {
    if (name.size() <= 4) return false;  // a name needs more than its extension
    const std::string_view ext = name.substr(name.size() - 4);
    return ext[0] == '.' && (ext[1] == 'R' || ext[1] == 'r') && (ext[2] == 'A' || ext[2] == 'a') && ext[3] == '2';
}

RaceFolder race_files_in(const std::string& folder) {
    RaceFolder out;
    std::vector<std::string> names;
    if (!folder_names(folder, names, out.error)) return out;
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return !is_race_file_name(n); }),
                names.end());
    // The order is by byte value, so "B.RA2" comes before "a.RA2"; sorting makes it independent of
    // the order the system lists the folder in.
    std::sort(names.begin(), names.end());
    const std::string prefix = folder_prefix(folder);
    out.paths.reserve(names.size());
    for (const std::string& n : names) out.paths.push_back(prefix + n);
    return out;
}

ParsedRace read_race_value(const std::string& path, std::string& bytes) {
    Result<std::string> read = read_file_bounded(path, FILE_READ_LIMIT);
    if (!read) return ParsedRace{std::nullopt, read.error};
    bytes = std::move(*read);
    return parse_race(bytes, path);
}

ParsedRace read_race_results(const std::string& path, std::string& bytes) {
    Result<std::string> read = read_file_bounded(path, FILE_READ_LIMIT);
    if (!read) return ParsedRace{std::nullopt, read.error};
    bytes = std::move(*read);
    return parse_race_results(bytes, path);
}

ParsedRace read_folder_race(const OpenFolder& folder, const std::string& path, bool results_only, std::string& bytes,
                            FileStamp& stamp) {
    // The file is opened by its bare name within the open folder, so the prefix is skipped by
    // length: with prefix "races/", "races/A.RA2" becomes "A.RA2". The path must therefore start
    // with this folder's prefix.
    Result<std::string> read = read_folder_file(folder, path.c_str() + folder.prefix.size(), FILE_READ_LIMIT, &stamp);
    if (!read) return ParsedRace{std::nullopt, read.error};
    bytes = std::move(*read);
    return results_only ? parse_race_results(bytes, path) : parse_race(bytes, path);
}

// The text goes through the full parse first, so a fault in a member that is not kept still
// refuses the file. Dogs keep their number and order, and index k means the same dog in both
// values.
ParsedRace parse_race_results(std::string_view text, std::string_view name) {
    ParsedRace full = parse_race(text, name);
    if (!full) return full;
    RaceData only;
    only.has_result = full.race->has_result;
    only.race_date = full.race->race_date;
    only.dogs.resize(full.race->dogs.size());
    for (std::size_t k = 0; k < only.dogs.size(); ++k) {
        only.dogs[k].rating1 = full.race->dogs[k].rating1;
        only.dogs[k].rating2 = full.race->dogs[k].rating2;
        only.dogs[k].result = full.race->dogs[k].result;
    }
    return ParsedRace{std::move(only), std::string()};
}
