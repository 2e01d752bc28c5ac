#include "form_card.h"

#include "../history/snapshot.h"
#include "../history/text.h"
#include "form_features.h"

namespace fitting {

namespace {

// How the history keys a name: blanks around it dropped, ASCII letters folded.
std::string key_of(std::string_view name) {
    return history::lower(history::trimmed(name));
}

}  // namespace

Result<std::vector<double>> model_card_chances(history::Database& db, const history::Tables& tables,
                                               const FormModel& model, const CardRace& race) {
    Result<history::RunsSnapshot> h = history::load_runs(db, tables, race.day - 1);
    if (!h) return fail(h.error);
    FeatureTracker tracker = start_features(*h);
    advance_features(tracker, race.day);
    RaceFacts facts{race.day, 0, race.distance, race.race_class};
    const std::string track = key_of(race.track);
    for (const auto& [id, key] : h->track_key)
        if (key == track) facts.track_id = id;
    std::unordered_map<std::string, int64_t> dog_id;
    for (const auto& [id, names] : h->dogs) dog_id.emplace(names.second, id);
    std::vector<std::array<float, feature_count>> field;
    for (const CardRunner& r : race.runners) {
        if (r.scratched) continue;
        const auto found = dog_id.find(key_of(r.name));
        const Features x = runner_features(tracker, facts, r.box,
                                           found == dog_id.end() ? std::span<const history::PastRun>()
                                                                 : history::runs_before(*h, found->second, race.day));
        std::array<float, feature_count> row{};
        for (int f = 0; f < feature_count; ++f) row[f] = static_cast<float>(x[f]);
        field.push_back(row);
    }
    const std::vector<double> p = model_chances(model, field);
    std::vector<double> out;
    std::size_t k = 0;
    for (const CardRunner& r : race.runners) out.push_back(r.scratched ? 0 : p[k++]);
    return out;
}

}  // namespace fitting
