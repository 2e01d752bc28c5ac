#include "folder_record.h"

#include <unordered_map>
#include <utility>

#include "../platform/folder.h"
#include "../platform/safefile.h"
#include "../racefile/race_folder.h"
#include "card.h"

namespace {

// One race file as last read: its stamp then, and what it gave.
struct ReadFile {
    FileStamp stamp;
    std::string error;  // why it is damaged; "" when it was read
    RaceOutcome outcome;
};

// The files of a folder scored one way (a set, or the ratings stored).
struct Scoring {
    std::string folder;
    FormulaSet set;  // unused when stored
    bool stored = false;
    std::vector<std::string> paths;  // the folder's race files at the last record
    std::vector<ReadFile> files;     // files[k] is paths[k] as last read
    FolderRecord record;             // the last record
};

// The scorings of this session, the one used last at the back; a few are
// kept so that Compare Two Sets and the record of the active set share.
constexpr std::size_t KEPT_SCORINGS = 4;
std::vector<Scoring> session_scorings;

Scoring& scoring_for(const std::string& folder, const FormulaSet& set, bool stored) {
    for (std::size_t i = 0; i < session_scorings.size(); ++i) {
        Scoring& s = session_scorings[i];
        if (s.folder == folder && s.stored == stored && (stored || s.set == set)) {
            if (i + 1 != session_scorings.size()) {
                Scoring moved = std::move(s);
                session_scorings.erase(session_scorings.begin() + static_cast<long>(i));
                session_scorings.push_back(std::move(moved));
            }
            return session_scorings.back();
        }
    }
    if (session_scorings.size() >= KEPT_SCORINGS) session_scorings.erase(session_scorings.begin());
    session_scorings.push_back(Scoring{folder, stored ? FormulaSet{} : set, stored, {}, {}, {}});
    return session_scorings.back();
}

}  // namespace

void forget_folder_records() {
    session_scorings.clear();
}

FolderRecord folder_record(const std::string& folder, const FormulaSet& set, bool stored) {
    FolderRecord out;
    const RaceFolder listing = race_files_in(folder);
    if (!listing.error.empty()) {
        out.error = listing.error;
        return out;
    }
    // The folder by its absolute path: "." names another folder after a change of folder.
    Scoring& scoring = scoring_for(absolute_folder(folder), set, stored);
    bool changed = false;
    if (listing.paths != scoring.paths) {
        // The files kept lined up with the folder as it is now; files gone
        // from it are forgotten.
        changed = true;
        std::unordered_map<std::string, std::size_t> known;
        known.reserve(scoring.paths.size());
        for (std::size_t k = 0; k < scoring.paths.size(); ++k) known.emplace(scoring.paths[k], k);
        std::vector<ReadFile> files(listing.paths.size());
        for (std::size_t k = 0; k < listing.paths.size(); ++k)
            if (auto at = known.find(listing.paths[k]); at != known.end()) files[k] = std::move(scoring.files[at->second]);
        scoring.paths = listing.paths;
        scoring.files = std::move(files);
    }
    std::string bytes;
    const OpenFolder open(folder);
    for (std::size_t k = 0; k < scoring.paths.size(); ++k) {
        // A file whose size and modification time are as when it was read
        // is not read again; one never read is read at once, its stamp
        // taken as it is read.
        const std::string& path = scoring.paths[k];
        ReadFile& file = scoring.files[k];
        FileStamp now;
        if (file.stamp != FileStamp{} && folder_file_stamp(open, path.c_str() + open.prefix.size(), now) &&
            now == file.stamp)
            continue;
        changed = true;
        FileStamp stamp;
        ParsedRace parsed = read_folder_race(open, path, stored, bytes, stamp);
        file = ReadFile{};
        file.stamp = stamp;
        if (!parsed)
            file.error = parsed.error;
        else
            file.outcome = race_outcome(stored ? *parsed.race : scored_race(std::move(*parsed.race), set, false));
    }
    if (!changed) return scoring.record;
    out.files = static_cast<int>(listing.paths.size());
    std::vector<RaceOutcome>& races = out.races;
    races.reserve(listing.paths.size());
    for (const ReadFile& file : scoring.files) {
        if (!file.error.empty())
            out.damaged.push_back(file.error);
        else
            races.push_back(file.outcome);
    }
    out.report = record_report(races, static_cast<int>(out.damaged.size()));
    scoring.record = out;
    return out;
}

double folder_line_beta(const FolderRecord& record) {
    return record.error.empty() ? record.report.bin_beta : default_beta;
}
