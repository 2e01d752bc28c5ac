#include "form_features.h"

#include <algorithm>
#include <numeric>

namespace fitting {

namespace {

const char* const names[feature_count] = {
    "market",     "market_none", "speed_best", "speed_mean",   "speed_none", "early_sectional", "early_bend",
    "early_none", "beaten",      "finish",     "wins",         "class_change", "rest",          "rest_short",
    "rest_long",  "distance_change", "box",    "trainer",      "no_form"};

uint64_t pair_key(int64_t a, int64_t b) {
    return (static_cast<uint64_t>(a) << 32) ^ static_cast<uint64_t>(static_cast<uint32_t>(b));
}

double median_of(const std::unordered_map<uint64_t, Median>& m, uint64_t key) {
    const auto found = m.find(key);
    if (found == m.end() || found->second.size() < static_cast<std::size_t>(min_standard_races)) return NAN;
    return found->second.value();
}

}  // namespace

const char* feature_name(int feature) {
    return feature >= 0 && feature < feature_count ? names[feature] : "";
}

int feature_of(std::string_view name) {
    for (int f = 0; f < feature_count; ++f)
        if (name == names[f]) return f;
    return -1;
}

void Median::add(float v) {
    sorted.insert(std::upper_bound(sorted.begin(), sorted.end(), v), v);
}

double Median::value() const {
    const std::size_t n = sorted.size();
    if (n == 0) return NAN;
    return n % 2 ? sorted[n / 2] : (double(sorted[n / 2 - 1]) + double(sorted[n / 2])) / 2;
}

FeatureTracker start_features(const history::RunsSnapshot& h) {
    FeatureTracker t;
    t.h = &h;
    t.by_order.resize(h.races.size());
    for (uint32_t k = 0; k < h.races.size(); ++k) t.by_order[static_cast<std::size_t>(h.races[k].order)] = k;
    t.race_first.assign(h.races.size() + 1, 0);
    for (const history::SnapshotStart& s : h.starts) ++t.race_first[s.race + 1];
    std::partial_sum(t.race_first.begin(), t.race_first.end(), t.race_first.begin());
    t.race_runs.resize(h.starts.size());
    std::vector<uint32_t> next(t.race_first.begin(), t.race_first.end() - 1);
    for (uint32_t k = 0; k < h.starts.size(); ++k) t.race_runs[next[h.starts[k].race]++] = k;
    t.speed.assign(h.runs.size(), NAN);
    t.early.assign(h.runs.size(), NAN);
    t.window.reserve(h.runs.size());
    for (uint32_t r : t.by_order)
        for (uint32_t p = t.race_first[r]; p < t.race_first[r + 1]; ++p) t.window.push_back(t.race_runs[p]);
    return t;
}

void advance_features(FeatureTracker& t, int32_t day) {
    if (day <= t.day) return;
    const history::RunsSnapshot& h = *t.h;
    while (t.next < t.by_order.size() && h.races[t.by_order[t.next]].day < day) {
        // One day's races: their runs' figures from the standards before
        // the day, then the day taken into the standards and the counts.
        const int32_t d = h.races[t.by_order[t.next]].day;
        std::size_t end = t.next;
        while (end < t.by_order.size() && h.races[t.by_order[end]].day == d) ++end;
        for (std::size_t k = t.next; k < end; ++k) {
            const uint32_t r = t.by_order[k];
            const history::SnapshotRace& race = h.races[r];
            const uint64_t key = pair_key(race.track_id, race.distance);
            const double time_std = median_of(t.time_standard, key);
            const double sect_std = median_of(t.sectional_standard, key);
            for (uint32_t p = t.race_first[r]; p < t.race_first[r + 1]; ++p) {
                const uint32_t run = t.race_runs[p];
                t.speed[run] = static_cast<float>(figure(time_std, h.runs[run].time));
                t.early[run] = static_cast<float>(figure(sect_std, h.starts[run].sectional));
            }
        }
        for (std::size_t k = t.next; k < end; ++k) {
            const uint32_t r = t.by_order[k];
            const history::SnapshotRace& race = h.races[r];
            const uint64_t key = pair_key(race.track_id, race.distance);
            if (race.winner_time > 0) t.time_standard[key].add(race.winner_time);
            if (race.best_sectional > 0) t.sectional_standard[key].add(race.best_sectional);
            // A race held in part names only some of its field.
            if (!race.partial) {
                FeatureTracker::Fields& fields = t.track_fields[race.track_id];
                ++fields.races;
                fields.runners += race.runners;
            }
            for (uint32_t p = t.race_first[r]; p < t.race_first[r + 1]; ++p) {
                const uint32_t run = t.race_runs[p];
                const int box = h.starts[run].box;
                if (box <= 0) continue;
                FeatureTracker::Count& c = t.box_count[pair_key(race.track_id, box)];
                ++c.runs;
                c.wins += h.runs[run].finish == 1;
            }
        }
        t.next = end;
    }
    // The trainers' year: the runs from day - 365 to day - 1.
    while (t.window_high < t.window.size() && h.runs[t.window[t.window_high]].day <= day - 1) {
        const history::PastRun& r = h.runs[t.window[t.window_high++]];
        if (r.trainer_id == 0) continue;
        FeatureTracker::Count& c = t.trainer_count[pair_key(r.track_id, r.trainer_id)];
        ++c.runs;
        c.wins += r.finish == 1;
    }
    while (t.window_low < t.window_high && h.runs[t.window[t.window_low]].day < day - 365) {
        const history::PastRun& r = h.runs[t.window[t.window_low++]];
        if (r.trainer_id == 0) continue;
        const auto found = t.trainer_count.find(pair_key(r.track_id, r.trainer_id));
        if (--found->second.runs == 0) t.trainer_count.erase(found);
        else found->second.wins -= r.finish == 1;
    }
    t.day = day;
}

double time_standard(const FeatureTracker& t, int64_t track_id, int distance) {
    return median_of(t.time_standard, pair_key(track_id, distance));
}

double sectional_standard(const FeatureTracker& t, int64_t track_id, int distance) {
    return median_of(t.sectional_standard, pair_key(track_id, distance));
}

double usual_field(const FeatureTracker& t, int64_t track_id) {
    const auto found = t.track_fields.find(track_id);
    if (found == t.track_fields.end() || found->second.races == 0) return 6;
    return double(found->second.runners) / found->second.races;
}

Features runner_features(const FeatureTracker& t, const RaceFacts& race, int box,
                         std::span<const history::PastRun> runs) {
    const history::RunsSnapshot& h = *t.h;
    Features f;
    f.fill(NAN);
    const double k = usual_field(t, race.track_id);
    if (box > 0) {
        const auto found = t.box_count.find(pair_key(race.track_id, box));
        f[f_box] = found == t.box_count.end() ? 0 : smoothed_share(found->second.wins, found->second.runs, k);
    }
    f[f_no_form] = runs.empty();
    if (runs.empty()) return f;

    auto index = [&](const history::PastRun& r) { return history::run_index(h, r); };
    // Each of the newest three runs that have a value, averaged.
    auto mean_of_newest = [&](auto value, double* best = nullptr) {
        double sum = 0;
        int n = 0;
        for (const history::PastRun& r : runs) {
            const double v = value(r);
            if (std::isnan(v)) continue;
            sum += v;
            if (best && (n == 0 || v > *best)) *best = v;
            if (++n == newest_runs) break;
        }
        return n ? sum / n : NAN;
    };

    f[f_market] = mean_of_newest([&](const history::PastRun& r) {
        const history::SnapshotStart& s = h.starts[index(r)];
        if (!(s.price > 1)) return double(NAN);
        const float sum = h.races[s.race].chance_sum;
        return std::log(1.0 / s.price / (sum > 0 ? sum : 1.0));
    });
    f[f_market_none] = std::isnan(f[f_market]);

    double best = NAN;
    f[f_speed_mean] = mean_of_newest([&](const history::PastRun& r) { return double(t.speed[index(r)]); }, &best);
    f[f_speed_best] = best;
    f[f_speed_none] = std::isnan(f[f_speed_mean]);

    f[f_early_sectional] = mean_of_newest([&](const history::PastRun& r) { return double(t.early[index(r)]); });
    if (std::isnan(f[f_early_sectional]))
        f[f_early_bend] = mean_of_newest([](const history::PastRun& r) {
            return r.first_bend >= 1 && r.first_bend <= 8 ? double(r.first_bend) : NAN;
        });
    f[f_early_none] = std::isnan(f[f_early_sectional]) && std::isnan(f[f_early_bend]);

    f[f_beaten] = mean_of_newest([&](const history::PastRun& r) {
        const double winner = h.races[h.starts[index(r)].race].winner_time;
        if (r.finish == 1) return 0.0;
        if (!(r.time > 0) || !(winner > 0)) return double(NAN);
        return std::clamp(r.time - winner, 0.0, beaten_cap);
    });
    f[f_finish] = mean_of_newest([](const history::PastRun& r) { return r.finish > 0 ? double(r.finish) : NAN; });
    int wins = 0;
    for (std::size_t n = 0; n < runs.size() && n < static_cast<std::size_t>(newest_wins); ++n)
        wins += runs[n].finish == 1;
    f[f_wins] = wins;

    const history::PastRun& last = runs.front();
    if (last.race_class > 0 && race.race_class > 0) f[f_class_change] = race.race_class - last.race_class;
    const int days = race.day - last.day;
    f[f_rest] = std::log1p(std::max(days, 0));
    f[f_rest_short] = days <= 7;
    f[f_rest_long] = days > 60;
    if (last.distance > 0 && race.distance > 0) f[f_distance_change] = std::log(double(race.distance) / last.distance);
    for (const history::PastRun& r : runs)
        if (r.trainer_id != 0) {
            const auto found = t.trainer_count.find(pair_key(race.track_id, r.trainer_id));
            f[f_trainer] =
                found == t.trainer_count.end() ? 0 : smoothed_share(found->second.wins, found->second.runs, k);
            break;
        }
    return f;
}

}  // namespace fitting
