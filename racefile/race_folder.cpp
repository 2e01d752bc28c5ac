/*
 * Lists a folder's race files and reads them one at a time. Each reader fills the caller's buffer
 * through a bounded read and then parses it; a failed read comes back as a ParsedRace without a
 * race, carrying the reason, so a run over a folder can go on to the next file.
 */
#include "race_folder.h"

#include <algorithm>

#include "../platform/folder.h"
#include "../platform/safefile.h"

bool is_race_file_name(std::string_view name) {
    // ".RA2" alone is refused, "A.RA2" passes; the check also keeps the substr below in range.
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
    // Plain byte order, so capitals come before small letters: "B.RA2" before "a.RA2".
    std::sort(names.begin(), names.end());
    const std::string prefix = folder_prefix(folder);
    out.paths.reserve(names.size());
    for (const std::string& n : names) out.paths.push_back(prefix + n);
    return out;
}

ParsedRace read_race_value(const std::string& path, std::string& bytes) {
    std::string error;
    if (!read_file_bounded(path, FILE_READ_LIMIT, bytes, error)) return ParsedRace{std::nullopt, error};
    return parse_race(bytes, path);
}

ParsedRace read_race_results(const std::string& path, std::string& bytes) {
    std::string error;
    if (!read_file_bounded(path, FILE_READ_LIMIT, bytes, error)) return ParsedRace{std::nullopt, error};
    return parse_race_results(bytes, path);
}

ParsedRace read_folder_race(const OpenFolder& folder, const std::string& path, bool results_only, std::string& bytes,
                            FileStamp& stamp) {
    std::string error;
    // Drops the folder's prefix to get the bare name: with prefix "races/", "races/A.RA2" becomes
    // "A.RA2". A path that does not start with this prefix would be cut in the wrong place.
    if (!read_folder_file(folder, path.c_str() + folder.prefix.size(), FILE_READ_LIMIT, bytes, error, &stamp))
        return ParsedRace{std::nullopt, error};
    return results_only ? parse_race_results(bytes, path) : parse_race(bytes, path);
}

ParsedRace parse_race_results(std::string_view text, std::string_view name) {
    // The whole file is parsed first, so damage in a member that is not kept still refuses it.
    ParsedRace full = parse_race(text, name);
    if (!full) return full;
    RaceData only;
    only.has_result = full.race->has_result;
    only.race_date = full.race->race_date;
    // Every dog keeps its place, so index k means the same dog as in the full race.
    only.dogs.resize(full.race->dogs.size());
    for (std::size_t k = 0; k < only.dogs.size(); ++k) {
        only.dogs[k].rating1 = full.race->dogs[k].rating1;
        only.dogs[k].rating2 = full.race->dogs[k].rating2;
        only.dogs[k].result = full.race->dogs[k].result;
    }
    return ParsedRace{std::move(only), std::string()};
}
