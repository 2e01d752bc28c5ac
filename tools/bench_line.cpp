// bench_line: the line learnt from the run history and the stakes replayed
// over it, on a generated history.  `make bench-line` runs it.
//
//   bench_line [--db HISTORY.DB] [--runs N]
//
// Without --db, generates a history of N runs (default 1,000,000; 20
// tracks, 400 dogs each; tools/simulated_history.h) and imports it with
// racecard --history-import in a new folder under /tmp (removed after).
// Then times:
//   1. racecard --history-report --stakes (a process of its own: wall time);
//   2. the history's line for a race of the last day, read the first time
//      and then again (kept: the second opening of the Fair Odds Line);
//   3. the stakes replayed over the history's races, and of it the bootstrap
//      of the return's interval alone, and the bootstrap of the likelihood
//      ratio's standard error over the races.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/formula.h"
#include "fitting/history_line.h"
#include "fitting/history_record.h"
#include "history/history.h"
#include "market/market_record.h"
#include "market/stakes_replay.h"
#include "tools/simulated_history.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double timed_command(const std::string& command) {
    const Clock::time_point start = Clock::now();
    const int rc = std::system(command.c_str());
    if (rc != 0) std::fprintf(stderr, "bench_line: %s: status %d\n", command.c_str(), rc);
    return seconds_since(start);
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string db;
    int runs = 1000000;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--db" && a + 1 < argc)
            db = fs::absolute(argv[++a]).string();
        else if (arg == "--runs" && a + 1 < argc)
            runs = std::atoi(argv[++a]);
        else {
            std::fprintf(stderr, "usage: bench_line [--db HISTORY.DB] [--runs N]\n");
            return 2;
        }
    }
    const fs::path build = fs::absolute(fs::path(argv[0])).parent_path().parent_path();
    const std::string racecard = (build / "racecard").string();
    char pattern[] = "/tmp/bench_line_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    for (const char* t : {"GRADES.CSV", "COMMENTS.CSV"})
        fs::copy_file(fs::path(SOURCE_DIR) / "data" / t, fs::path(folder) / t);
    if (chdir(folder.c_str()) != 0) return 1;
    if (db.empty()) {
        simulated::HistoryOptions h;
        h.runs = runs;
        h.tracks = 20;
        h.dogs_per_track = 400;
        const std::string csv = simulated::history_csv(h);
        std::FILE* f = std::fopen("RUNS.CSV", "w");
        std::fwrite(csv.data(), 1, csv.size(), f);
        std::fclose(f);
        std::printf("generated %d runs; import %.1f s\n", runs,
                    timed_command("'" + racecard + "' --history-import RUNS.CSV > import.out"));
        db = folder + "/HISTORY.DB";
    }
    std::printf("racecard --history-report: %.2f s\n",
                timed_command("'" + racecard + "' --history-report --db '" + db + "' > plain.out"));
    std::printf("racecard --history-report --stakes: %.2f s\n",
                timed_command("'" + racecard + "' --history-report --stakes --db '" + db + "' > stakes.out"));

    const Result<history::Tables> tables = history::load_tables();
    if (!tables) {
        std::fprintf(stderr, "%s\n", tables.error.c_str());
        return 1;
    }
    Result<history::DatabasePtr> opened = history::open_history(db, history::OpenMode::read);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    const history::DaySpan span = *history::history_days(**opened);
    std::string error;
    Clock::time_point start = Clock::now();
    const fitting::HistoryLine first =
        fitting::cached_history_line(db, *tables, default_formula_set(), span.last, error);
    const double first_s = seconds_since(start);
    start = Clock::now();
    const fitting::HistoryLine again =
        fitting::cached_history_line(db, *tables, default_formula_set(), span.last, error);
    std::printf("the line of %s: first %.2f s (%s), again %.4f s\n", history::iso_date(span.last).c_str(), first_s,
                fitting::history_line_source(first).c_str(), seconds_since(start));
    (void)again;

    const fitting::HistoryRecord record =
        fitting::history_record(**opened, *tables, default_formula_set(), span.first, span.last, false);
    start = Clock::now();
    const market::ReplayFigures replay = market::replay_stakes(record.races, {});
    const double replay_s = seconds_since(start);
    start = Clock::now();
    market::roi_interval(replay.day_log_staked, replay.day_log_returned);
    const double interval_s = seconds_since(start);
    // Every line staked on (no rule holding a race): a stake on most days.
    start = Clock::now();
    const market::ReplayFigures every = market::replay_stakes(record.races, {}, 0, market::every_line);
    const double every_s = seconds_since(start);
    start = Clock::now();
    market::roi_interval(every.day_log_staked, every.day_log_returned);
    std::printf("replay staking every line (%d days with a stake): %.2f s, of it the interval's bootstrap %.4f s\n",
                static_cast<int>(every.day_log_staked.size()), every_s, seconds_since(start));
    const market::MarketFits fits = market::fit_market(record.races, record.report.bin_beta);
    start = Clock::now();
    const market::MarketFigures figures = market::market_figures(record.races, fits);
    const double figures_s = seconds_since(start);
    std::vector<double> terms(static_cast<std::size_t>(figures.priced_races), 0.01);
    start = Clock::now();
    market::bootstrap_sum_se(terms);
    const double se_s = seconds_since(start);
    std::printf("replay of %d races (%d days with a stake): %.2f s, of it the interval's bootstrap %.4f s\n",
                replay.races, static_cast<int>(replay.day_log_staked.size()), replay_s, interval_s);
    std::printf("figures against the market: %.2f s, of it the ratio's bootstrap over %d races %.2f s\n", figures_s,
                figures.priced_races, se_s);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
