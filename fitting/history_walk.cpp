#include "history_walk.h"

#include <algorithm>
#include <map>
#include <numeric>
#include <unordered_map>

#include "../history/database.h"

namespace fitting {

namespace {

struct RaceRow {
    int64_t id = 0;
    int32_t day = 0;
    int64_t track_id = 0;
    std::string race_key, key_lower;
    int race_no = 0;
    int distance = 0;
    std::string grade;
    int race_class = 0;
    int order = 0;  // place in (day, race number, key) order: how a dog's runs are ordered
};

// A row of the runs table as the races of the dates need it.
struct Start {
    int64_t dog_id = 0;
    int box = 0;  // 0: none
    bool ran = false;
    int finish = 0;
    double price = 0;
};

// Every dog's runs (those it ran), newest first, one block per dog.
struct DogRuns {
    std::vector<history::PastRun> runs;
    std::unordered_map<int64_t, std::pair<std::size_t, std::size_t>> of_dog;  // dog id -> [first, last)
};

// A track's wins by day, and the window of the year before a day.
struct TrackWins {
    std::vector<std::pair<int32_t, int64_t>> wins;  // (day, trainer), by day
    std::size_t low = 0, high = 0;                  // the window's wins: [low, high)
    std::unordered_map<int64_t, int> count;
    int32_t day = -1;
    std::vector<int64_t> top;
};

// The four trainers with most wins at the track from day-365 to day-1,
// ties by name in code-point order, each with at least one win.
const std::vector<int64_t>& top_trainers(TrackWins& t, int32_t day,
                                         const std::unordered_map<int64_t, std::string>& trainer_name) {
    if (t.day == day) return t.top;
    t.day = day;
    while (t.high < t.wins.size() && t.wins[t.high].first <= day - 1) ++t.count[t.wins[t.high++].second];
    while (t.low < t.high && t.wins[t.low].first < day - 365) {
        if (--t.count[t.wins[t.low].second] == 0) t.count.erase(t.wins[t.low].second);
        ++t.low;
    }
    std::vector<std::pair<int, int64_t>> ranked;
    for (const auto& [trainer, wins] : t.count) ranked.emplace_back(wins, trainer);
    auto name = [&](int64_t id) -> const std::string& { return trainer_name.at(id); };
    const std::size_t n = std::min<std::size_t>(4, ranked.size());
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<long>(n), ranked.end(),
                      [&](const auto& a, const auto& b) {
                          return a.first != b.first ? a.first > b.first : name(a.second) < name(b.second);
                      });
    t.top.clear();
    for (std::size_t k = 0; k < n; ++k) t.top.push_back(ranked[k].second);
    return t.top;
}

// The walk reads every table once from end to end: the connection's memory
// map and large page cache would only keep what is never read again, so
// both are small while it runs and as they were after.
struct SequentialReads {
    history::Database& db;
    int64_t mmap_size = 0, cache_size = 0;
    explicit SequentialReads(history::Database& d) : db(d) {
        mmap_size = pragma(db, "PRAGMA mmap_size");
        cache_size = pragma(db, "PRAGMA cache_size");
        history::exec(db, "PRAGMA mmap_size = 0; PRAGMA cache_size = -2048");
    }
    ~SequentialReads() {
        history::exec(db, ("PRAGMA mmap_size = " + std::to_string(mmap_size) +
                           "; PRAGMA cache_size = " + std::to_string(cache_size))
                              .c_str());
    }
    static int64_t pragma(history::Database& db, const char* sql) {
        history::Statement st;
        sqlite3_stmt* s = history::prepared(db, st, sql);
        return history::next_row(db, s) ? sqlite3_column_int64(s, 0) : 0;
    }
    SequentialReads(const SequentialReads&) = delete;
    SequentialReads& operator=(const SequentialReads&) = delete;
};

}  // namespace

WalkSummary walk_history(history::Database& db, const history::Tables& tables, int32_t first_day, int32_t last_day,
                         const std::function<bool(const WalkedRace&)>& each,
                         const std::function<bool(double)>& progress) {
    WalkSummary summary;
    auto stop = [&](double done) { return progress && !progress(done); };
    const SequentialReads reads(db);

    std::unordered_map<int64_t, std::string> track_name, track_key, trainer_name;
    std::unordered_map<int64_t, std::pair<std::string, std::string>> dog;  // id -> (name, key)
    {
        history::Statement st;
        sqlite3_stmt* s = history::prepared(db, st, "SELECT id, name, name_key FROM tracks");
        while (history::next_row(db, s)) {
            track_name[sqlite3_column_int64(s, 0)] = history::column_text(s, 1);
            track_key[sqlite3_column_int64(s, 0)] = history::column_text(s, 2);
        }
        history::Statement tr;
        s = history::prepared(db, tr, "SELECT id, name FROM trainers");
        while (history::next_row(db, s)) trainer_name[sqlite3_column_int64(s, 0)] = history::column_text(s, 1);
        history::Statement dg;
        s = history::prepared(db, dg, "SELECT id, name, name_key FROM dogs");
        while (history::next_row(db, s))
            dog[sqlite3_column_int64(s, 0)] = {history::column_text(s, 1), history::column_text(s, 2)};
    }

    // The races up to the last day, and their order for a dog's runs.
    std::vector<RaceRow> races;
    std::unordered_map<int64_t, std::size_t> race_at;
    {
        history::Statement st;
        sqlite3_stmt* s = history::prepared(db, st,
                                            "SELECT id, day, track_id, race_key, key_lower, race_no, distance, grade"
                                            " FROM races WHERE day <= ?1");
        sqlite3_bind_int(s, 1, last_day);
        std::unordered_map<std::string, int> class_of_grade;
        while (history::next_row(db, s)) {
            RaceRow r;
            r.id = sqlite3_column_int64(s, 0);
            r.day = sqlite3_column_int(s, 1);
            r.track_id = sqlite3_column_int64(s, 2);
            r.race_key = history::column_text(s, 3);
            r.key_lower = history::column_text(s, 4);
            r.race_no = sqlite3_column_int(s, 5);
            r.distance = sqlite3_column_int(s, 6);
            r.grade = history::column_text(s, 7);
            auto found = class_of_grade.find(r.grade);
            if (found == class_of_grade.end())
                found = class_of_grade.emplace(r.grade, history::grade_class(tables, r.grade)).first;
            r.race_class = found->second;
            race_at[r.id] = races.size();
            races.push_back(std::move(r));
        }
        std::vector<std::size_t> by(races.size());
        std::iota(by.begin(), by.end(), 0);
        std::sort(by.begin(), by.end(), [&](std::size_t a, std::size_t b) {
            const RaceRow &x = races[a], &y = races[b];
            if (x.day != y.day) return x.day < y.day;
            if (x.race_no != y.race_no) return x.race_no < y.race_no;
            return x.key_lower < y.key_lower;
        });
        for (std::size_t k = 0; k < by.size(); ++k) races[by[k]].order = static_cast<int>(k);
    }
    if (stop(0)) return summary.stopped = true, summary;

    // The runs up to the last day: the dogs' past runs, the starters of the
    // races in the dates, the tracks' wins.
    DogRuns dog_runs;
    std::unordered_map<int64_t, std::vector<Start>> starters;  // race id -> its rows
    std::unordered_map<int64_t, TrackWins> wins;
    {
        struct Loaded {
            int64_t dog_id;
            int order;
            history::PastRun run;
        };
        std::vector<Loaded> loaded;
        history::Statement st;
        sqlite3_stmt* s = history::prepared(db, st,
                                            "SELECT race_id, dog_id, day, track_id, box, ran, finish, time, bends,"
                                            " sectional_rank, favourite, weight_kg, sex, trainer_id, comment, price"
                                            " FROM runs WHERE day <= ?1");
        sqlite3_bind_int(s, 1, last_day);
        int64_t rows = 0;
        while (history::next_row(db, s)) {
            if (++rows % 65536 == 0 && stop(0)) return summary.stopped = true, summary;
            const auto at = race_at.find(sqlite3_column_int64(s, 0));
            if (at == race_at.end()) continue;
            const RaceRow& race = races[at->second];
            const int64_t dog_id = sqlite3_column_int64(s, 1);
            const bool ran = sqlite3_column_int(s, 5) != 0;
            const int finish = sqlite3_column_int(s, 6);
            if (race.day >= first_day) {
                Start st;
                st.dog_id = dog_id;
                st.box = sqlite3_column_int(s, 4);
                st.ran = ran;
                st.finish = finish;
                st.price = sqlite3_column_double(s, 15);
                starters[race.id].push_back(st);
            }
            if (!ran) continue;
            history::PastRun r;
            r.day = sqlite3_column_int(s, 2);
            r.track_id = sqlite3_column_int64(s, 3);
            r.distance = race.distance;
            r.race_class = race.race_class;
            r.finish = finish;
            history::read_run_figures(s, 7, tables, true, r);
            if (finish == 1 && r.trainer_id != 0) wins[r.track_id].wins.emplace_back(r.day, r.trainer_id);
            loaded.push_back({dog_id, race.order, r});
        }
        std::sort(loaded.begin(), loaded.end(), [](const Loaded& a, const Loaded& b) {
            return a.dog_id != b.dog_id ? a.dog_id < b.dog_id : a.order > b.order;
        });
        dog_runs.runs.reserve(loaded.size());
        for (std::size_t k = 0; k < loaded.size(); ++k) {
            if (k == 0 || loaded[k].dog_id != loaded[k - 1].dog_id) dog_runs.of_dog[loaded[k].dog_id].first = k;
            dog_runs.of_dog[loaded[k].dog_id].second = k + 1;
            dog_runs.runs.push_back(loaded[k].run);
        }
        for (auto& [track, t] : wins) std::stable_sort(t.wins.begin(), t.wins.end());
    }
    if (stop(0.2)) return summary.stopped = true, summary;

    // The races of the dates in the order they are shown.
    std::vector<const RaceRow*> shown;
    for (const RaceRow& r : races)
        if (r.day >= first_day) shown.push_back(&r);
    std::sort(shown.begin(), shown.end(), [&](const RaceRow* a, const RaceRow* b) {
        if (a->day != b->day) return a->day < b->day;
        const std::string &ka = track_key[a->track_id], &kb = track_key[b->track_id];
        if (ka != kb) return ka < kb;
        if (a->race_no != b->race_no) return a->race_no < b->race_no;
        return a->key_lower < b->key_lower;
    });
    summary.races = static_cast<int64_t>(shown.size());

    WalkedRace w;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        if (k % 256 == 0 && stop(0.2 + 0.8 * double(k) / double(shown.size()))) return summary.stopped = true, summary;
        const RaceRow& r = *shown[k];
        if (r.race_class == 0) continue;
        std::vector<Start>& rows = starters[r.id];
        std::sort(rows.begin(), rows.end(), [&](const Start& a, const Start& b) {
            if ((a.box == 0) != (b.box == 0)) return b.box == 0;
            if (a.box != b.box) return a.box < b.box;
            return dog[a.dog_id].second < dog[b.dog_id].second;
        });
        history::RaceContext context;
        context.track_id = r.track_id;
        context.distance = r.distance;
        context.race_class = r.race_class;
        context.top_trainers = top_trainers(wins[r.track_id], r.day, trainer_name);
        w.day = r.day;
        w.track = track_name[r.track_id];
        w.race_key = r.race_key;
        w.race_no = r.race_no;
        w.distance = r.distance;
        w.grade = r.grade;
        w.race_class = r.race_class;
        w.runners.clear();
        for (const Start& st : rows) {
            if (!st.ran) continue;
            WalkedRunner runner;
            runner.box = st.box;
            runner.dog = dog[st.dog_id].first;
            runner.finish = st.finish;
            runner.price = st.price;
            std::span<const history::PastRun> earlier;
            if (auto found = dog_runs.of_dog.find(st.dog_id); found != dog_runs.of_dog.end()) {
                const history::PastRun* first = dog_runs.runs.data() + found->second.first;
                const history::PastRun* last = dog_runs.runs.data() + found->second.second;
                // Newest first: the runs of the race's day and later come first.
                first = std::partition_point(first, last, [&](const history::PastRun& p) { return p.day >= r.day; });
                earlier = std::span(first, last);
            }
            runner.derived = history::derive_dog(context, history::Entry{st.box, runner.dog}, earlier);
            w.runners.push_back(std::move(runner));
        }
        ++summary.walked;
        if (!each(w)) return summary.stopped = true, summary;
    }
    if (progress) progress(1.0);
    return summary;
}

}  // namespace fitting
