#include "form_card.h"

#include "../engine/card.h"
#include "../engine/ranking.h"
#include "../history/snapshot.h"
#include "../history/text.h"
#include "../model/days.h"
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

Result<> add_model_columns(std::vector<std::string>& lines, const RaceView& race, const std::string& folder,
                           const std::string& db) {
    const std::string chosen = chosen_model_file(folder);
    if (chosen.empty() || lines.size() < 2) return Done{};
    const std::string in_folder = folder.empty() || folder == "." ? "" : folder + "/";
    Result<FormModel> model = read_model_file(in_folder + chosen);
    if (!model) return fail(model.error + " (the form model chosen in " + in_folder + model_choice_file + ")");
    Result<history::Tables> tables = history::load_tables();
    if (!tables) return fail(tables.error);
    const std::string db_path = db.empty() ? in_folder + "HISTORY.DB" : db;
    Result<history::DatabasePtr> opened = history::open_history(db_path, history::OpenMode::read);
    if (!opened) return fail(opened.error + " (for the form model " + chosen + ")");

    const RankedRace ranked = rank_race(race);
    CardRace card;
    card.track = std::string(race.track_name);
    card.day = DAYNUM(key_mmddyy(race.race_date));
    for (const DogRecord& d : ranked.dogs) {
        CardRunner r;
        r.box = d.box;
        // The card's name is "BOX NAME".
        std::string_view name = d.dog_name;
        std::size_t digits = 0;
        while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
        if (digits > 0 && digits < name.size() && name[digits] == ' ') name.remove_prefix(digits + 1);
        r.name = std::string(name);
        r.scratched = d.result.scratched;
        if (card.race_class == 0 && d.race_class > 0) card.race_class = static_cast<int>(d.race_class);
        card.runners.push_back(r);
    }
    const Result<std::vector<double>> p = model_card_chances(**opened, *tables, *model, card);
    if (!p) return fail(p.error);
    std::size_t start = 0;
    for (std::size_t k = 1; k < lines.size() && k < card.runners.size() + 2; ++k) start = std::max(start, lines[k].size());
    auto pad = [&](std::string& line) {
        if (line.size() < start) line.resize(start, ' ');
    };
    pad(lines[1]);
    lines[1] += "  MODEL   PRICE";
    for (std::size_t i = 0; i < p->size() && i + 2 < lines.size(); ++i) {
        if (card.runners[i].scratched) continue;
        pad(lines[i + 2]);
        lines[i + 2] += fair_columns((*p)[i]);
    }
    return Done{};
}

}  // namespace fitting
