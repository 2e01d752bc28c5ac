/*
 * Walks the races of a span of days in shown order and hands each one, with its runners' derived
 * forms, to a callback. The races, their runners and each track's wins are first laid out as
 * indexes and lists taken from the loaded snapshot. A track's trainer window then slides forward
 * and never back, which works because the walk visits the days in rising order. The overload
 * taking a database loads the snapshot and passes it to the other one.
 */
#include "history_walk.h"

#include "../platform/fatal.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "../history/snapshot.h"

namespace fitting {

namespace {

// A track's wins by day, and the window of the year before a day.
struct TrackWins {
    // Sorted before the walk starts, since the window below advances over it.
    std::vector<std::pair<int32_t, int64_t>> wins;  // (day, trainer), by day
    // Both ends only move forward and `count` holds exactly the wins between them, so a track's
    // days must be asked for in rising order.
    std::size_t low = 0, high = 0;                  // the window's wins: [low, high)
    std::unordered_map<int64_t, int> count;
    int32_t day = -1;
    std::vector<int64_t> top;
};

// The four trainers with most wins at the track from day-365 to day-1,
// ties by name in code-point order, each with at least one win.
const std::vector<int64_t>& top_trainers(TrackWins& t, int32_t day,
                                         const std::unordered_map<int64_t, std::string>& trainer_name) {
    // Races of one day at a track share the list, so it is worked out once.
    if (t.day == day) return t.top;
    t.day = day;
    while (t.high < t.wins.size() && t.wins[t.high].first <= day - 1) ++t.count[t.wins[t.high++].second];
    // For day 1000 the wins of days 635 to 999 stay: the loop above takes in those up to 999, this
    // one drops those before 635. It runs second because after a long gap a win may enter and
    // leave in the same call.
    while (t.low < t.high && t.wins[t.low].first < day - 365) {
        // Erased at zero, so that a trainer with no win left in the window cannot be ranked.
        if (--t.count[t.wins[t.low].second] == 0) t.count.erase(t.wins[t.low].second);
        ++t.low;
    }
    std::vector<std::pair<int, int64_t>> ranked;
    for (const auto& [trainer, wins] : t.count) ranked.emplace_back(wins, trainer);
    auto name = [&](int64_t id) -> const std::string& { return trainer_name.at(id); };
    const std::size_t n = std::min<std::size_t>(4, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<long>(n), ranked.end(),
                      [&](const auto& a, const auto& b) {
                          // Without the name, equal counts would come out in the hash map's order.
                          return a.first != b.first ? a.first > b.first : name(a.second) < name(b.second);
                      });
    t.top.clear();
    for (std::size_t k = 0; k < n; ++k) t.top.push_back(ranked[k].second);
    return t.top;
}

// The races of the dates in the order they are shown, each with its
// runners' places in the snapshot in box order, and the tracks' wins.
struct Order {
    std::vector<uint32_t> shown;                 // races, by index
    // One entry longer than `shown`, so race k's runners are [first[k], first[k + 1]) for the last
    // race too.
    std::vector<uint32_t> first;                 // per shown race: its first place in `runners`
    // The same index reads both `starts` and `runs` of the snapshot.
    std::vector<uint32_t> runners;               // run indexes, race after race
    std::unordered_map<int64_t, TrackWins> wins;
};

Order order_races(const history::RunsSnapshot& h, int32_t first_day, int32_t last_day) {
    Order o;
    for (uint32_t k = 0; k < h.races.size(); ++k)
        if (h.races[k].day >= first_day && h.races[k].day <= last_day) o.shown.push_back(k);
    auto key_of_track = [&](int64_t id) -> const std::string& { return h.track_key.at(id); };
    std::sort(o.shown.begin(), o.shown.end(), [&](uint32_t x, uint32_t y) {
        const history::SnapshotRace &a = h.races[x], &b = h.races[y];
        if (a.day != b.day) return a.day < b.day;
        const std::string &ka = key_of_track(a.track_id), &kb = key_of_track(b.track_id);
        if (ka != kb) return ka < kb;
        if (a.race_no != b.race_no) return a.race_no < b.race_no;
        return a.key_lower < b.key_lower;
    });
    // Each shown race's runs, counted, then placed.
    std::vector<uint32_t> place(h.races.size(), UINT32_MAX);
    // The inverse of `shown`; UINT32_MAX stays on races outside the dates, whose starts are then
    // passed over.
    for (uint32_t k = 0; k < o.shown.size(); ++k) place[o.shown[k]] = k;
    o.first.assign(o.shown.size() + 1, 0);
    // Counts go one slot up so that the running sum turns them into first places: races of 3 and 2
    // runners give 0,3,2 and then 0,3,5.
    for (const history::SnapshotStart& s : h.starts)
        if (place[s.race] != UINT32_MAX) ++o.first[place[s.race] + 1];
    std::partial_sum(o.first.begin(), o.first.end(), o.first.begin());
    o.runners.resize(o.first.back());
    // A copy to advance while filling, as `first` must stay put for the sort and the walk.
    std::vector<uint32_t> next(o.first.begin(), o.first.end() - 1);
    for (uint32_t k = 0; k < h.starts.size(); ++k)
        if (const uint32_t p = place[h.starts[k].race]; p != UINT32_MAX) o.runners[next[p]++] = k;
    auto key_of_dog = [&](int64_t id) -> const std::string& { return h.dogs.at(id).second; };
    for (uint32_t p = 0; p < o.shown.size(); ++p)
        std::sort(o.runners.begin() + o.first[p], o.runners.begin() + o.first[p + 1], [&](uint32_t x, uint32_t y) {
            const history::SnapshotStart &a = h.starts[x], &b = h.starts[y];
            // Box 0 sorts after the numbered boxes.
            if ((a.box == 0) != (b.box == 0)) return b.box == 0;
            if (a.box != b.box) return a.box < b.box;
            return key_of_dog(a.dog_id) < key_of_dog(b.dog_id);
        });
    // Winners are taken from the whole snapshot, not just the dates, because the first day's
    // window reaches back a year.
    for (const history::PastRun& r : h.runs)
        if (r.finish == 1 && r.trainer_id != 0) o.wins[r.track_id].wins.emplace_back(r.day, r.trainer_id);
    for (auto& [track, t] : o.wins) std::stable_sort(t.wins.begin(), t.wins.end());
    return o;
}

}  // namespace

WalkSummary walk_history(const history::RunsSnapshot& h, int32_t first_day, int32_t last_day,
                         const std::function<bool(const WalkedRace&)>& each,
                         const std::function<bool(double)>& progress, double done_before) {
    WalkSummary summary;
    // With done_before 0.2, half the walk is told as 0.2 + 0.8 * 0.5 = 0.6.
    auto stop = [&](double done) { return progress && !progress(done_before + (1 - done_before) * done); };
    Order o = order_races(h, first_day, last_day);
    summary.races = static_cast<int64_t>(o.shown.size());

    // One object serves the whole walk, so `each` must copy whatever it wants to keep.
    WalkedRace w;
    for (std::size_t k = 0; k < o.shown.size(); ++k) {
        if (k % 256 == 0 && stop(double(k) / double(o.shown.size()))) return summary.stopped = true, summary;
        const history::SnapshotRace& r = h.races[o.shown[k]];
        // Tested before the class, so a race held in part counts as partial even when its grade
        // has no class.
        if (r.partial) {
            ++summary.partial;
            continue;
        }
        // Not counted by itself: after a full walk these races are what is left of races - partial
        // - walked.
        if (r.race_class == 0) continue;
        history::RaceContext context;
        context.track_id = r.track_id;
        context.distance = r.distance;
        context.race_class = r.race_class;
        context.top_trainers = top_trainers(o.wins[r.track_id], r.day, h.trainer_name);
        w.day = r.day;
        w.track = h.track_name.at(r.track_id);
        w.race_key = r.race_key;
        w.race_no = r.race_no;
        w.distance = r.distance;
        w.grade = r.grade;
        w.race_class = r.race_class;
        w.race = o.shown[k];
        w.runners.clear();
        for (uint32_t p = o.first[k]; p < o.first[k + 1]; ++p) {
            const history::SnapshotStart& st = h.starts[o.runners[p]];
            WalkedRunner runner;
            runner.box = st.box;
            runner.dog = h.dogs.at(st.dog_id).first;
            runner.finish = h.runs[o.runners[p]].finish;
            runner.price = st.price;
            runner.run = o.runners[p];
            runner.derived = history::derive_dog(context, history::Entry{st.box, runner.dog},
                                                 history::runs_before(h, st.dog_id, r.day));
            w.runners.push_back(std::move(runner));
        }
        ++summary.walked;
        // The race at which `each` stops is already in `walked`.
        if (!each(w)) return summary.stopped = true, summary;
    }
    if (progress) progress(1.0);
    return summary;
}

WalkSummary walk_history(history::Database& db, const history::Tables& tables, int32_t first_day, int32_t last_day,
                         const std::function<bool(const WalkedRace&)>& each,
                         const std::function<bool(double)>& progress) {
    WalkSummary summary;
    Result<history::RunsSnapshot> h = history::load_runs(
        db, tables, last_day, [&](double done) { return !progress || progress(0.2 * done); });
    // The error text "stopped" is taken as the progress having ended the load, and gives a stopped
    // summary with no races.
    if (!h) {
        // A history that cannot be read ends the command, as every read of it does.
        if (h.error != "stopped") fatal(h.error);
        summary.stopped = true;
        return summary;
    }
    return walk_history(*h, first_day, last_day, each, progress, 0.2);
}

}  // namespace fitting
