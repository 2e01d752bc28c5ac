#include "folder_record.h"

#include "../racefile/race_folder.h"
#include "card.h"

FolderRecord folder_record(const std::string& folder, const FormulaSet& set, bool stored) {
    FolderRecord out;
    const RaceFolder listing = race_files_in(folder);
    if (!listing.error.empty()) {
        out.error = listing.error;
        return out;
    }
    out.files = static_cast<int>(listing.paths.size());
    std::vector<RaceOutcome>& races = out.races;
    races.reserve(listing.paths.size());
    std::string bytes;
    for (const std::string& path : listing.paths) {
        ParsedRace parsed = stored ? read_race_results(path, bytes) : read_race_value(path, bytes);
        if (!parsed) {
            out.damaged.push_back(parsed.error);
            continue;
        }
        races.push_back(race_outcome(stored ? *parsed.race : scored_race(std::move(*parsed.race), set, false)));
    }
    out.report = record_report(races, static_cast<int>(out.damaged.size()));
    return out;
}

double folder_line_beta(const FolderRecord& record) {
    return record.error.empty() ? record.report.bin_beta : default_beta;
}
