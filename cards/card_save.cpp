/*
 * Reads a card and saves its accepted races as one batch. Races join the batch while the reading
 * goes on and are committed after the last one; a stopped reading discards the batch and clears
 * what was gathered.
 */
#include "card_save.h"

#include "../runtime/numtext.h"
#include "../platform/safefile.h"
#include "../racefile/racefile.h"

CardSave save_card_races(std::string text, std::string_view file, const FormulaSet& set,
                         const std::string& folder,
                         const std::function<Replace(const RacePath&, const CardRace&)>& replace,
                         const std::function<bool(std::size_t done, std::size_t all)>& progress,
                         std::optional<DateOrder> date_order) {
    CardSave out;
    const CardFolder present = card_folder(folder);
    FileBatch batch;
    std::optional<std::size_t> first;  // the first race given to the batch
    out.read = read_card_races(std::move(text), file, set, [&](CardRace&& r, std::size_t group, std::size_t groups) {
        // An answer of true from progress means stop, the reverse of what this callback itself
        // returns.
        if (progress && progress(group, groups)) return false;
        const RacePath path = card_race_path(present, r.name);
        if (path.exists) {
            if (replace(path, r) == Replace::No) {
                out.kept.push_back(path.path);
                return true;
            }
        }
        const RaceData& race = r.race;
        batch.add(path.path, race_file_text(race));
        out.saved.push_back(SavedRace{path.path,
                                      rtrim(race.track_name) + " " + rtrim(race.race_date) + " No." +
                                          num_text(race.race_no),
                                      static_cast<int>(race.dogs.size()), ""});
        // The first race batched need not be the card's first, as refused and kept ones may
        // precede it. The move empties r.race, so it follows the uses above.
        if (!first) {
            first = out.saved.size() - 1;
            out.first = std::move(r.race);
            out.first_name = r.name;
        }
        return true;
    }, date_order);
    if (out.read.stopped) {
        batch.discard();
        out.stopped = true;
        out.saved.clear();
        out.kept.clear();
        out.first.reset();
        out.first_name.clear();
        return out;
    }
    const std::vector<Result<Done>> written = batch.commit();
    // batch and saved grow together, so written[i] belongs to saved[i]; kept races are in neither.
    for (std::size_t i = 0; i < written.size(); ++i) out.saved[i].error = written[i].error;
    // The first race written whole is the one to load.
    if (first && !out.saved[*first].error.empty()) {
        out.first.reset();
        out.first_name.clear();
    }
    return out;
}
