/*
 * Rates the dogs of one race with a form model, from history runs dated before the race.
 * model_card_chances does the rating; race_model_chances wraps it for a RaceView, putting the
 * runners in box order, looking among the recently kept fields first and opening the history only
 * on a miss. add_model_columns sits on top: it finds the folder's chosen model, asks for the
 * chances in ranked order and appends them to the card's lines. The kept fields are shared by all
 * calls until forget_model_chances clears them.
 */
#include "form_card.h"

#include <algorithm>
#include <numeric>

#include "../engine/card.h"
#include "../market/market_card.h"
#include "../engine/ranking.h"
#include "../history/snapshot.h"
#include "../history/text.h"
#include "../model/days.h"
#include "../platform/folder.h"
#include "form_features.h"

namespace fitting {

namespace {

// How the history keys a name: blanks around it dropped, ASCII letters folded.
std::string key_of(std::string_view name) {
    return history::lower(history::trimmed(name));
}

}  // namespace

// Loading stops at the day before the race, so neither its own result nor a later run can enter
// the features.
Result<std::vector<double>> model_card_chances(history::Database& db, const history::Tables& tables,
                                               const FormModel& model, const CardRace& race) {
    Result<history::RunsSnapshot> h = history::load_runs(db, tables, race.day - 1);
    if (!h) return fail(h.error);
    return model_card_chances(*h, model, race);
}

std::vector<double> model_card_chances(const history::RunsSnapshot& h, const FormModel& model, const CardRace& race) {
    FeatureTracker tracker = start_features(h);
    advance_features(tracker, race.day);
    RaceFacts facts{race.day, 0, race.distance, race.race_class};
    const std::string track = key_of(race.track);
    // Names are matched through key_of, so the keys in the snapshot must be folded the same way. A
    // track without a match leaves track_id as facts was initialised.
    for (const auto& [id, key] : h.track_key)
        if (key == track) facts.track_id = id;
    std::unordered_map<std::string, int64_t> dog_id;
    // emplace keeps the first id met for a name, so a second dog with the same key is not looked
    // up.
    for (const auto& [id, names] : h.dogs) dog_id.emplace(names.second, id);
    std::vector<std::array<float, feature_count>> field;
    for (const CardRunner& r : race.runners) {
        if (r.scratched) continue;
        const auto found = dog_id.find(key_of(r.name));
        const Features x = runner_features(tracker, facts, r.box,
                                           found == dog_id.end() ? std::span<const history::PastRun>()
                                                                 : history::runs_before(h, found->second, race.day));
        std::array<float, feature_count> row{};
        for (int f = 0; f < feature_count; ++f) row[f] = static_cast<float>(x[f]);
        field.push_back(row);
    }
    // Scratched dogs have no row here, so the chances are shared among the others only.
    const std::vector<double> p = model_chances(model, field);
    std::vector<double> out;
    std::size_t k = 0;
    // k advances only on dogs that run, which realigns the two lists: with the second of three
    // runners scratched, p of {0.6, 0.4} becomes {0.6, 0, 0.4}.
    for (const CardRunner& r : race.runners) out.push_back(r.scratched ? 0 : p[k++]);
    return out;
}

// An empty optional is a success meaning no choice was made; an error means a choice exists but
// its file could not be read.
Result<std::optional<ChosenModel>> chosen_model(const std::string& folder) {
    const std::string chosen = chosen_model_file(folder);
    if (chosen.empty()) return std::optional<ChosenModel>();
    const std::string in_folder = folder.empty() || folder == "." ? "" : folder + "/";
    Result<FormModel> model = read_model_file(in_folder + chosen);
    if (!model) return fail(model.error + " (the form model chosen in " + in_folder + model_choice_file + ")");
    return std::optional<ChosenModel>(ChosenModel{chosen, *model});
}

std::string model_history_path(const std::string& folder, const std::string& db) {
    // A given `db` is used as it stands, not taken relative to the folder.
    if (!db.empty()) return db;
    return (folder.empty() || folder == "." ? "" : folder + "/") + "HISTORY.DB";
}

namespace {

// What the chances of a field depend on.
struct FieldKey {
    std::string path;
    FileStamp stamp;
    std::vector<double> model;  // model_key
    CardRace race;

    bool operator==(const FieldKey&) const = default;
};

// The last fields asked, newest last.
std::vector<std::pair<FieldKey, std::vector<double>>>& kept_fields() {
    static std::vector<std::pair<FieldKey, std::vector<double>>> kept;
    return kept;
}
// When full, the oldest entry goes first; a hit does not move its entry, so age counts from when a
// field was computed, not from its last use.
constexpr std::size_t fields_kept = 16;

// The race as the model reads it, its runners in box order (then by name),
// so that a field asked in another order is the same field; `order` gives
// each runner's place in the view.
CardRace card_race_of(const RaceView& race, std::vector<std::size_t>& order) {
    CardRace card;
    card.track = std::string(race.track_name);
    card.day = DAYNUM(key_mmddyy(race.race_date));
    for (const DogRecord& d : race.dogs) {
        CardRunner r;
        r.box = d.box;
        // A dog of a card or of the history is named "BOX NAME".
        std::string_view name = d.dog_name;
        while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
        std::size_t digits = 0;
        while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
        // The number is dropped only when a blank and more text follow: "3 BLUE SKY" becomes "BLUE
        // SKY", while "3RD TRY" and "12" stay whole.
        if (digits > 0 && digits < name.size() && name[digits] == ' ') name.remove_prefix(digits + 1);
        r.name = std::string(name);
        r.scratched = d.result.scratched;
        card.runners.push_back(r);
    }
    order.resize(card.runners.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const CardRunner &x = card.runners[a], &y = card.runners[b];
        return x.box != y.box ? x.box < y.box : x.name < y.name;
    });
    std::vector<CardRunner> sorted;
    for (std::size_t k : order) {
        sorted.push_back(card.runners[k]);
        const DogRecord& d = race.dogs[k];
        // Walking in box order makes the first positive class that of the lowest box having one,
        // whatever order the view came in.
        if (card.race_class == 0 && d.race_class > 0) card.race_class = static_cast<int>(d.race_class);
    }
    card.runners = std::move(sorted);
    return card;
}

// Chances of the runners in box order back in the view's order.
std::vector<double> in_view_order(const std::vector<double>& sorted, const std::vector<std::size_t>& order) {
    std::vector<double> out(sorted.size());
    for (std::size_t k = 0; k < order.size(); ++k) out[order[k]] = sorted[k];
    return out;
}

}  // namespace

Result<RaceModelChances> race_model_chances(const RaceView& race, const FormModel& model, const std::string& db_path,
                                            const std::function<bool(double)>& progress) {
    FieldKey key;
    key.path = db_path;
    // The stamp is taken before the history is read. If the file changes during the load, the
    // entry carries the older stamp and the next request misses it and reads again.
    if (!file_stamp(db_path, key.stamp)) return fail(db_path + ": not found");
    key.model = model_key(model);
    std::vector<std::size_t> order;
    key.race = card_race_of(race, order);
    auto& kept = kept_fields();
    // Kept chances are in box order, so each hit is rearranged with the order of the present view.
    for (const auto& [k, p] : kept)
        if (k == key) return RaceModelChances{in_view_order(p, order), false};

    Result<history::Tables> tables = history::load_tables();
    if (!tables) return fail(tables.error);
    Result<history::DatabasePtr> opened = history::open_history(db_path, history::OpenMode::read);
    if (!opened) return fail(opened.error);
    bool stopped = false;
    Result<history::RunsSnapshot> h =
        history::load_runs(**opened, *tables, key.race.day - 1, [&](double done) {
            if (progress && !progress(done)) stopped = true;
            return !stopped;
        });
    // Tested before the load's own error, so that a stop asked for by the caller is reported as a
    // stop however the load ended. Nothing is kept in that case.
    if (stopped) return RaceModelChances{{}, true};
    if (!h) return fail(h.error);
    std::vector<double> p = model_card_chances(*h, model, key.race);
    for (std::size_t i = 0; i < p.size(); ++i)
        if (key.race.runners[i].scratched) p[i] = no_probability;
    if (kept.size() >= fields_kept) kept.erase(kept.begin());
    // p is copied, not moved, because the return below still needs it.
    kept.emplace_back(std::move(key), p);
    return RaceModelChances{in_view_order(p, order), false};
}

void forget_model_chances() {
    kept_fields().clear();
}

Result<> add_model_columns(std::vector<std::string>& lines, const RaceView& race, const std::string& folder,
                           const std::string& db) {
    // Without both a title and a header there is no place for the columns.
    if (lines.size() < 2) return Done{};
    const Result<std::optional<ChosenModel>> chosen = chosen_model(folder);
    if (!chosen) return fail(chosen.error);
    if (!*chosen) return Done{};
    // The card's lines list the dogs in ranked order, so the view is ranked the same way to make
    // chance i belong to the i-th dog line.
    const RankedRace ranked = rank_race(race);
    RaceView field = race;
    field.dogs = ranked.dogs;
    // No progress callback is passed, so the result cannot come back stopped and p->stopped needs
    // no test.
    const Result<RaceModelChances> p = race_model_chances(field, (*chosen)->model, model_history_path(folder, db));
    if (!p) return fail(p.error + " (for the form model " + (*chosen)->file + ")");
    append_model_columns(lines, p->p);
    return Done{};
}

}  // namespace fitting
