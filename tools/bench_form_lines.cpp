// bench_form_lines: a dog's form lines on a generated history where pace,
// ability and boxes decide (tools/form_history.h).  `make bench-form-lines`
// runs it.
//
//   bench_form_lines [--runs N]
//
// Generates N runs (default 1,000,000; 20 tracks) into a HISTORY.DB in a new
// folder under /tmp, then times what F2 does for each of 20 dogs: the history
// opened, the dog's runs and the winners' times at its tracks and distances
// read (history::dog_runs), and the speed figures made (fitting::run_figures).
// Prints the slowest and the median; the folder is removed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "fitting/form_lines.h"
#include "history/dog_runs.h"
#include "history/history.h"
#include "tools/form_history.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    form_history::Options o;
    o.runs = 1000000;
    o.tracks = 20;
    for (int k = 1; k + 1 < argc; k += 2)
        if (std::strcmp(argv[k], "--runs") == 0) o.runs = std::atoi(argv[k + 1]);
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("bench_form_lines." + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const char* f : {"GRADES.CSV", "COMMENTS.CSV"})
        fs::copy_file(fs::path(SOURCE_DIR) / "data" / f, dir / f);
    fs::current_path(dir);

    Clock::time_point t = Clock::now();
    const history::RunsText text{"runs.csv", form_history::history_csv(o)};
    const Result<history::Tables> tables = history::load_tables();
    if (!tables) {
        std::fprintf(stderr, "bench_form_lines: %s\n", tables.error.c_str());
        return 1;
    }
    {
        Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::import);
        if (!h) {
            std::fprintf(stderr, "bench_form_lines: %s\n", h.error.c_str());
            return 1;
        }
        const history::ImportSummary s = history::import_texts(**h, std::span(&text, 1), *tables);
        std::printf("history: %lld runs imported in %.1f s\n", static_cast<long long>(s.added), seconds_since(t));
    }

    std::vector<double> times;
    std::size_t most_runs = 0, most_winners = 0;
    for (int k = 0; k < 20; ++k) {
        const std::string dog = "Form Dog " + std::to_string(1 + k * 37);
        t = Clock::now();
        Result<history::DatabasePtr> h = history::open_history("HISTORY.DB", history::OpenMode::read);
        if (!h) {
            std::fprintf(stderr, "bench_form_lines: %s\n", h.error.c_str());
            return 1;
        }
        Result<history::DogRuns> runs = history::dog_runs(**h, dog);
        if (!runs) {
            std::fprintf(stderr, "bench_form_lines: %s\n", runs.error.c_str());
            return 1;
        }
        const std::vector<fitting::RunFigure> figures = fitting::run_figures(*runs);
        times.push_back(seconds_since(t));
        most_runs = std::max(most_runs, runs->runs.size());
        most_winners = std::max(most_winners, runs->winners.size());
    }
    std::sort(times.begin(), times.end());
    std::printf("form lines of 20 dogs (up to %zu runs, %zu winners' times): median %.3f s, slowest %.3f s\n",
                most_runs, most_winners, times[times.size() / 2], times.back());
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(dir);
    return 0;
}
