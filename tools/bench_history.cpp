// bench_history: the run history's figures on a generated history.
// `make bench-history` runs it.
//
//   bench_history [--folder DIR] [--keep] [--no-large]
//
// Generates about 1,000,000 runs (20 tracks, 3 years, month files in the
// forms public sources write; tools/history_generator.h), then measures:
// the import by `racecard --history-import` (wall time, peak RSS of the
// child) against a plain Python csv + sqlite3 import of the same files
// (tools/plain_import.py) in the same run, one 8-dog race built from the
// history (derive_race and scoring), a card of 100 races, and the dog-name
// pick list over 150,000 dogs (one query per key typed); then (unless
// --no-large) the import of about 4,000,000 runs (80 tracks), against
// Python too.  DIR defaults to a new folder under /tmp, removed afterwards
// unless --keep.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/card.h"
#include "engine/formula.h"
#include "history/history.h"
#include "history_generator.h"

// Generates month files of runs, has racecard import them in a child process, and then queries the
// resulting HISTORY.DB inside this process to time single races and a whole card. A second,
// smaller database serves the pick list, and a wider history repeats the import in a subfolder.
// The steps depend on their order: they share the current directory, where the files and databases
// are found by bare name, and the variables seconds and peak_kb, which each child run overwrites.
// A failed step ends the run with status 1, except the Python comparison, which only reports its
// failure. The environment declared here is handed on to the children.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The temporary stream is closed at the end of the statement, so the text is out of its buffer
// before a child opens the file.
void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs a program to its end; its wall time and peak RSS (kB).
bool run(const std::vector<std::string>& args, double& seconds, long& peak_kb) {
    std::vector<char*> argv;
    // The argument array needs writable char pointers, so they point into this copy, which must
    // outlive the spawn and not be changed after the pointers are taken.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument must be a path to the program. If
    // the spawn fails, seconds and peak_kb keep their earlier values.
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    struct rusage usage {};
    // wait4 reports the usage of this one child; getrusage with RUSAGE_CHILDREN would give the
    // largest peak of all children waited for so far.
    wait4(pid, &status, 0, &usage);
    seconds = seconds_since(start);
    peak_kb = usage.ru_maxrss;
    // A child ended by a signal counts as failed, just like one with a nonzero exit status.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string folder;
    bool keep = false, large = true;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--folder" && a + 1 < argc) {
            folder = argv[++a];
            // A named folder is kept even without --keep, so that flag matters only for the
            // scratch folder.
            keep = true;
        } else if (arg == "--keep") {
            keep = true;
        } else if (arg == "--no-large") {
            large = false;
        } else {
            std::fprintf(stderr, "usage: bench_history [--folder DIR] [--keep] [--no-large]\n");
            return 2;
        }
    }
    // Made absolute before the directory changes below, since argv[0] may be relative. From
    // /work/build/tools/bench_history this gives /work/build, with racecard inside it and data and
    // tools next to it.
    const fs::path build = fs::absolute(fs::path(argv[0])).parent_path().parent_path();
    const std::string racecard = (build / "racecard").string();
    if (folder.empty()) {
        char pattern[] = "/tmp/bench_history_XXXXXX";
        folder = mkdtemp(pattern);
    }
    fs::create_directories(folder);
    const std::string data = build.parent_path() / "data";
    const std::string plain_import = (build.parent_path() / "tools" / "plain_import.py").string();
    // A kept folder may already hold these tables, and copy_file would throw on them without
    // overwrite_existing.
    for (const char* t : {"GRADES.CSV", "COMMENTS.CSV"})
        fs::copy_file(fs::path(data) / t, fs::path(folder) / t, fs::copy_options::overwrite_existing);
    fs::current_path(folder);

    // The history, month by month.
    auto start = Clock::now();
    std::vector<std::string> files;
    history_generator::Settings settings;
    // Each text goes straight into its own file, and the names are collected in the same order to
    // become the arguments of both imports.
    const long rows = history_generator::generate(settings, [&](int month, const std::string& text) {
        const std::string name = "RUNS" + std::to_string(month) + ".CSV";
        write(name, text);
        files.push_back(name);
    });
    std::printf("generated: %ld rows in %zu files (%.1f s)\n", rows, files.size(), seconds_since(start));

    // A named folder may still hold the database of an earlier run, and the import should start
    // without it.
    fs::remove("HISTORY.DB");
    std::vector<std::string> args = {racecard, "--history-import"};
    args.insert(args.end(), files.begin(), files.end());
    double seconds = 0;
    long peak_kb = 0;
    if (!run(args, seconds, peak_kb)) {
        std::fprintf(stderr, "bench_history: the import failed\n");
        return 1;
    }
    std::printf("import: %ld rows in %.2f s, peak RSS %.1f MB (goal: under 15 s, under 300 MB)\n", rows, seconds,
                peak_kb / 1024.0);
    // Here a megabyte is 1,000,000 bytes, while the memory figures divide kilobytes by 1024.
    std::printf("database: %.1f MB\n", static_cast<double>(fs::file_size("HISTORY.DB")) / 1e6);
    // The yardstick: the same files by Python's csv and sqlite3.
    auto against_python = [&](const std::vector<std::string>& names, double ours, const char* goal) {
        fs::remove("PLAIN.DB");
        std::vector<std::string> py = {"/usr/bin/env", "python3", plain_import, "PLAIN.DB"};
        py.insert(py.end(), names.begin(), names.end());
        double py_seconds = 0;
        long py_kb = 0;
        // The child writes to the same stdout, so lines still buffered here could otherwise appear
        // after its output.
        std::fflush(stdout);
        const bool ok = run(py, py_seconds, py_kb);
        if (!ok) {
            std::printf("plain Python import: failed (python3 with sqlite3 needed)\n");
            return;
        }
        // The ratio is our time over Python's: 6 s against 20 s prints 0.30x, so lower is better
        // for racecard.
        std::printf("plain Python csv + sqlite3 import of the same files: %.2f s; racecard takes %.2fx its time (%s)\n",
                    py_seconds, ours / py_seconds, goal);
        fs::remove("PLAIN.DB");
    };
    against_python(files, seconds, "goal: at most 0.4x");

    Result<history::Tables> tables = history::read_tables("GRADES.CSV", "COMMENTS.CSV");
    if (!tables) {
        std::fprintf(stderr, "bench_history: %s\n", tables.error.c_str());
        return 1;
    }
    Result<history::DatabasePtr> opened = history::open_history("HISTORY.DB", history::OpenMode::read);
    if (!opened) {
        std::fprintf(stderr, "bench_history: %s\n", opened.error.c_str());
        return 1;
    }
    history::Database& db = **opened;
    const history::DaySpan span = *history::history_days(db);
    std::printf("history: %zu races, %s to %s\n",
                history::races_between(db, span.first, span.last, *tables).size(),
                history::iso_date(span.first).c_str(), history::iso_date(span.last).c_str());
    // The races of the last week with 8 runners, built again as cards are.
    std::vector<history::RaceRequest> requests;
    for (const history::HistoryRace& r : history::races_between(db, span.last - 6, span.last, *tables)) {
        // The check after scoring expects exactly 8 dogs, so races with other fields are left out
        // here.
        if (r.runners.size() != 8 || r.race_class == 0) continue;
        // Only the race's particulars and each runner's box and dog are copied; derive_race has to
        // work out the rest from the database.
        history::RaceRequest q{r.track, r.day, r.race_no, r.distance, r.grade, {}};
        for (const history::Runner& u : r.runners) q.entries.push_back({u.box, u.dog});
        requests.push_back(std::move(q));
    }
    // The card below takes 100 requests counted back from the end, and with fewer its unsigned
    // index would wrap around.
    if (requests.size() < 100) {
        std::fprintf(stderr, "bench_history: too few 8-dog races (%zu)\n", requests.size());
        return 1;
    }
    const FormulaSet set = default_formula_set();
    std::vector<double> one;
    int no_form = 0, dogs = 0;
    for (std::size_t k = 0; k < 200 && k < requests.size(); ++k) {
        const auto t0 = Clock::now();
        Result<history::DerivedRace> d = history::derive_race(db, requests[k], *tables);
        if (!d) {
            std::fprintf(stderr, "bench_history: %s\n", d.error.c_str());
            return 1;
        }
        RaceData scored = scored_race(d->race, set, false);
        // The time covers both deriving and scoring; the counting and the check on the field size
        // come after it.
        one.push_back(seconds_since(t0) * 1000);
        for (const auto& dog : d->dogs) no_form += dog.no_form, ++dogs;
        if (scored.dogs.size() != 8) return 1;
    }
    std::sort(one.begin(), one.end());
    // With 200 timings the median shown is the element at index 100, the upper of the two middle
    // ones.
    std::printf("one 8-dog race: median %.3f ms, slowest %.3f ms over %zu races (goal: under 5 ms); %d of %d dogs with no form\n",
                one[one.size() / 2], one.back(), one.size(), no_form, dogs);
    start = Clock::now();
    // Taken from the end of the list, while the single races came from its front; with 300
    // requests or more the two sets do not overlap.
    for (std::size_t k = 0; k < 100; ++k) {
        Result<history::DerivedRace> d = history::derive_race(db, requests[requests.size() - 1 - k], *tables);
        if (!d) {
            std::fprintf(stderr, "bench_history: %s\n", d.error.c_str());
            return 1;
        }
        RaceData scored = scored_race(d->race, set, false);
        (void)card_lines(scored);
    }
    std::printf("a card of 100 races: %.3f s (goal: under 0.3 s)\n", seconds_since(start));
    // The database is given up here, and db refers to what it held, so db must not be used below
    // this line.
    opened->reset();

    // The pick list over 150,000 dogs: a history of one run each.
    {
        // The fixed seed makes the generator deliver the same number sequence in every run.
        std::mt19937 rng(7);
        std::string text = "date,track,race,box,dog,finish\n";
        std::vector<std::string> names;
        // Eight dogs fill a race and finish in box order: k = 9 is race 2, box 2, finish 2, and
        // the last dog is in race 18750.
        for (int k = 0; k < 150000; ++k) {
            names.push_back(history_generator::dog_name(rng, k + 1));
            text += "2020-01-01,Oakfield," + std::to_string(k / 8 + 1) + "," + std::to_string(k % 8 + 1) + "," +
                    names.back() + "," + std::to_string(k % 8 + 1) + "\n";
        }
        write("NAMES.CSV", text);
        fs::remove("NAMES.DB");
        // The --db option names a separate database. The time and memory measured here are not
        // printed.
        if (!run({racecard, "--history-import", "NAMES.CSV", "--db", "NAMES.DB"}, seconds, peak_kb)) return 1;
        Result<history::DatabasePtr> names_db = history::open_history("NAMES.DB", history::OpenMode::read);
        std::vector<double> per_key;
        std::size_t most = 0;
        for (int k = 0; k < 300; ++k) {
            // Steps of 499 spread the 300 names over the list: the last index is 299 x 499 =
            // 149,201, so the modulo never wraps and no name is picked twice.
            const std::string& name = names[static_cast<std::size_t>(k * 499 % 150000)];
            // Imitates typing a name key by key, starting with the empty field: a name of 12 or
            // more characters gives 13 queries, a shorter one its length plus one.
            for (std::size_t len = 0; len <= std::min<std::size_t>(name.size(), 12); ++len) {
                const auto t0 = Clock::now();
                const auto found = history::dog_names_starting(**names_db, name.substr(0, len), 500);
                per_key.push_back(seconds_since(t0) * 1000);
                most = std::max(most, found.size());
            }
        }
        std::sort(per_key.begin(), per_key.end());
        std::printf("pick list over 150,000 dogs: median %.3f ms, slowest %.3f ms per key over %zu keys, up to %zu names shown (goal: under 50 ms)\n",
                    per_key[per_key.size() / 2], per_key.back(), per_key.size(), most);
    }
    // About 4,000,000 runs: four times the tracks.
    if (large) {
        // The month files have the same names as the first set, so a subfolder keeps them from
        // overwriting it.
        fs::create_directories("large");
        fs::current_path("large");
        for (const char* t : {"GRADES.CSV", "COMMENTS.CSV"})
            fs::copy_file(fs::path(data) / t, t, fs::copy_options::overwrite_existing);
        std::vector<std::string> big;
        // Only the number of tracks differs from the first history.
        history_generator::Settings wide = settings;
        wide.tracks = 80;
        const long big_rows = history_generator::generate(wide, [&](int month, const std::string& text) {
            const std::string name = "RUNS" + std::to_string(month) + ".CSV";
            write(name, text);
            big.push_back(name);
        });
        std::vector<std::string> big_args = {racecard, "--history-import"};
        big_args.insert(big_args.end(), big.begin(), big.end());
        if (!run(big_args, seconds, peak_kb)) {
            std::fprintf(stderr, "bench_history: the large import failed\n");
            return 1;
        }
        std::printf("large import: %ld rows in %.2f s, peak RSS %.1f MB (goal: under 20 s)\n", big_rows, seconds,
                    peak_kb / 1024.0);
        // PLAIN.DB is now created in the subfolder, while the script is still found because its
        // path is absolute.
        against_python(big, seconds, "no goal");
        fs::current_path("..");
    }
    // Leaves the folder before it may be deleted. The path stays valid after the move because a
    // folder that gets removed is the scratch one, whose path is absolute.
    fs::current_path("/");
    if (!keep) fs::remove_all(folder);
    else std::printf("kept: %s\n", folder.c_str());
    return 0;
}
