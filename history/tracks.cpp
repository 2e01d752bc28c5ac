// Tracks by another spelling, and the warning for a track the history has
// never seen.
#include <algorithm>
#include <vector>

#include "database.h"
#include "text.h"

namespace history {

namespace {

// The edits (a character put in, taken out or changed, any case) from one
// text to the other.
std::size_t edits(std::string_view a, std::string_view b) {
    const std::string x = lower(a), y = lower(b);
    // One row of the distance table is kept: before pass i, row[j] holds the edits from the first
    // i - 1 characters of x to the first j of y.
    std::vector<std::size_t> row(y.size() + 1);
    for (std::size_t j = 0; j <= y.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= x.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= y.size(); ++j) {
            // Saved before row[j] is overwritten, since the next column needs it as its diagonal:
            // "sale" to "sole" costs 1.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[y.size()];
}

}  // namespace

// read_tables stores aliases in lower case, so the lookup folds too. One lookup is made: an alias
// of an alias is not followed, and an unlisted name keeps its case.
std::string track_spelling(const Tables& tables, std::string_view track) {
    const std::string_view t = trimmed(track);
    auto it = tables.track_of_alias.find(lower(t));
    return it == tables.track_of_alias.end() ? std::string(t) : it->second;
}

TrackCheck check_track(Database& db, std::string_view track) {
    const std::string_view t = trimmed(track);
    Statement st;
    sqlite3_stmt* s = prepared(db, st,
                               "SELECT t.name, EXISTS (SELECT 1 FROM runs u WHERE u.track_id = t.id)"
                               " FROM tracks t ORDER BY t.name_key");
    TrackCheck out;
    std::size_t best = 0;
    while (next_row(db, s)) {
        // A track without runs neither counts as known nor is offered as nearest.
        if (sqlite3_column_int(s, 1) == 0) continue;
        const std::string name = column_text(s, 0);
        if (equal_nocase(name, t)) return TrackCheck{true, ""};
        const std::size_t d = edits(name, t);
        // Strictly less, so on a tie the first in name_key order stays.
        if (out.nearest.empty() || d < best) {
            out.nearest = name;
            best = d;
        }
    }
    return out;
}

// Empty means known. Aliases are not looked up here.
std::string unknown_track(Database& db, std::string_view track) {
    const TrackCheck c = check_track(db, track);
    if (c.known) return "";
    const std::string warning = std::string(trimmed(track)) + ": no run of the history at this track";
    return c.nearest.empty() ? warning : warning + "; nearest: " + c.nearest;
}

}  // namespace history
