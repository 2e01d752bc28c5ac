// bench_fit: the record over the run history and the fit of a formula set,
// on generated data.  `make bench-fit` runs it.
//
//   bench_fit [--runs N] [--races N] [--folder DIR]
//
// 1. Generates a run history of N runs (default 1,000,000; 20 tracks, a
//    meeting every other day of 12 races; tools/simulated_history.h), imports
//    it with racecard --history-import, and times racecard --history-report
//    over the last 100,000 races and racecard --fit over all of them, each a
//    process of its own (wall time and peak resident memory).
// 2. Draws N races (default 100,000; tools/simulated_races.h) whose winners
//    follow a known formula set at beta 0.06, times the fit from the default
//    set, and prints beta and the box, beaten-favourite and kennel points
//    found against the true ones, with their standard errors.
// The folder (default a new one under /tmp) is removed unless given.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/formula.h"
#include "fitting/set_fit.h"
#include "history/history.h"
#include "platform/dosfile.h"
#include "tools/simulated_history.h"
#include "tools/simulated_races.h"
#include "tools/bench_command.h"

namespace {

using bench::Clock;
using bench::Measured;
using bench::run;
using bench::seconds_since;

std::string first_line_with(const std::string& file, const std::string& key) {
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return "";
    char line[4096];
    std::string found;
    while (std::fgets(line, sizeof line, f))
        if (std::string(line).rfind(key, 0) == 0) {
            found = line;
            if (!found.empty() && found.back() == '\n') found.pop_back();
            break;
        }
    std::fclose(f);
    return found;
}

FormulaSet truth() {
    FormulaSet f = default_formula_set();
    const int16_t box[9] = {0, 8, 7, 1, -1, -2, -3, 2, 4};
    for (int b = 1; b <= 8; ++b) f.box_add[b] = box[b];
    f.beaten_fav_add = 9;
    f.kennel_yes_add = 8;
    f.kennel_no_sub = 3;
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 1000000, races = 100000;
    std::string folder;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--runs" && a + 1 < argc)
            runs = std::atoi(argv[++a]);
        else if (arg == "--races" && a + 1 < argc)
            races = std::atoi(argv[++a]);
        else if (arg == "--folder" && a + 1 < argc)
            folder = argv[++a];
        else {
            std::fprintf(stderr, "usage: bench_fit [--runs N] [--races N] [--folder DIR]\n");
            return 2;
        }
    }
    const bool keep = !folder.empty();
    if (!keep) {
        char templ[] = "/tmp/bench-fit-XXXXXX";
        folder = mkdtemp(templ);
    }
    std::filesystem::create_directories(folder);
    const std::string tools_dir = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    const std::string racecard = tools_dir + "/../racecard";
    const std::string data = std::filesystem::path(SOURCE_DIR) / "data";
    std::filesystem::copy_file(data + "/GRADES.CSV", folder + "/GRADES.CSV",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(data + "/COMMENTS.CSV", folder + "/COMMENTS.CSV",
                               std::filesystem::copy_options::overwrite_existing);
    if (chdir(folder.c_str()) != 0) return 1;

    // 1. The history.
    simulated::HistoryOptions h;
    h.runs = runs;
    h.tracks = 20;
    h.dogs_per_track = 400;
    h.meeting_every = 2;
    h.races_per_meeting = 12;
    Clock::time_point start = Clock::now();
    {
        const std::string csv = simulated::history_csv(h);
        std::FILE* f = std::fopen("RUNS.CSV", "w");
        std::fwrite(csv.data(), 1, csv.size(), f);
        std::fclose(f);
    }
    std::printf("generated %d runs in %.1f s\n", runs, seconds_since(start));
    std::filesystem::remove("HISTORY.DB");
    const Measured imported = run({racecard, "--history-import", "RUNS.CSV"}, "import.out");
    std::printf("racecard --history-import: %.1f s, peak %.0f MB (status %d)\n", imported.seconds,
                imported.peak_kb / 1024.0, imported.status);

    Result<history::Tables> tables = history::load_tables();
    if (!tables) {
        std::fprintf(stderr, "%s\n", tables.error.c_str());
        return 1;
    }
    Result<history::DatabasePtr> opened = history::open_history("HISTORY.DB", history::OpenMode::read);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error.c_str());
        return 1;
    }
    const history::DaySpan span = *history::history_days(**opened);
    const std::vector<history::HistoryRace> all =
        history::races_between(**opened, span.first, span.last, *tables);
    const std::size_t from = all.size() > 100000 ? all.size() - 100000 : 0;
    const std::string from_date = history::iso_date(all[from].day);
    std::printf("history: %zu races from %s to %s\n", all.size(), history::iso_date(span.first).c_str(),
                history::iso_date(span.last).c_str());
    opened->reset();

    const Measured record = run({racecard, "--history-report", "--from", from_date}, "record.out");
    std::printf("racecard --history-report --from %s: %.2f s, peak %.0f MB (status %d); %s\n", from_date.c_str(),
                record.seconds, record.peak_kb / 1024.0, record.status,
                first_line_with("record.out", "races:").c_str());
    const Measured fitted = run({racecard, "--fit", "--to", "BENCH.DML"}, "fit.out");
    std::printf("racecard --fit: %.2f s, peak %.0f MB (status %d); %s, %s\n", fitted.seconds, fitted.peak_kb / 1024.0,
                fitted.status, first_line_with("fit.out", "races:").c_str(),
                first_line_with("fit.out", "training_races:").c_str());

    // 2. Known points found again.
    simulated::Options o;
    o.races = races;
    o.beta = 0.06;
    o.races_per_day = 120;
    const FormulaSet t = truth();
    const std::vector<fitting::PastRace> drawn = simulated::races(t, o);
    start = Clock::now();
    const fitting::SetFit fit = fitting::fit_formula_set(drawn, default_formula_set());
    std::printf("fit of %d drawn races: %.2f s; ridge weight %g; test log-likelihood %.1f (start %.1f)\n", races,
                seconds_since(start), fit.ridge_weight, fit.fitted_test.log_likelihood, fit.start_test.log_likelihood);
    std::printf("beta %.5f (se %.5f), true %.2f: %+.1f%%\n", fit.fit.x[0], fit.fit.se[0], o.beta,
                100 * (fit.fit.x[0] / o.beta - 1));
    const std::vector<double> want = fitting::points_of(t);
    std::vector<int> shown = {fitting::beaten_fav_add, fitting::kennel_yes_add, fitting::kennel_no_sub};
    for (int b = 1; b <= 8; ++b) shown.push_back(fitting::box_point(b));
    for (int p : shown) {
        const double got = fit.fit.x[1 + p], se = fit.fit.se[1 + p];
        std::printf("%-16s true %4.0f  found %7.3f  se %.3f  (%+.2f se)\n", fitting::point_name(p).c_str(), want[p],
                    got, se, (got - want[p]) / se);
    }
    std::printf("turns' own weight %.3f (se %.3f)\n", fit.free_fit.x[1 + fitting::turn_weight],
                fit.free_fit.se[1 + fitting::turn_weight]);
    if (!keep) std::filesystem::remove_all(folder);
    return 0;
}
