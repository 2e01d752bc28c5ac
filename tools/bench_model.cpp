// bench_model: the form model on a generated history where pace, ability
// and boxes decide (tools/form_history.h).  `make bench-model` runs it.
//
//   bench_model [--runs N] [--folder DIR]
//
// Generates N runs (default 1,000,000; 20 tracks), imports them with
// racecard --history-import, fits a formula set with racecard --fit, then
// times racecard --model-fit on the same split (the model beside the
// fitted set on the same test races) and racecard --model-report, the
// monthly walk-forward over the whole history, each a process of its own
// (wall time and peak resident memory).  The folder (default a new one
// under /tmp) is removed unless given.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/form_history.h"
#include "tools/bench_command.h"

namespace {

using bench::Clock;
using bench::Measured;
using bench::run;
using bench::seconds_since;

std::vector<std::string> lines_of(const std::string& file) {
    std::vector<std::string> out;
    std::FILE* f = std::fopen(file.c_str(), "r");
    if (!f) return out;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        std::string s = line;
        if (!s.empty() && s.back() == '\n') s.pop_back();
        out.push_back(s);
    }
    std::fclose(f);
    return out;
}

std::string value_of(const std::string& file, const std::string& key) {
    for (const std::string& l : lines_of(file))
        if (l.rfind(key + ": ", 0) == 0) return l.substr(key.size() + 2);
    return "";
}

void show(const char* what, const Measured& m) {
    std::printf("%s: %.1f s, peak %.0f MB (status %d)\n", what, m.seconds, m.peak_kb / 1024.0, m.status);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 1000000;
    std::string folder;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--runs" && a + 1 < argc)
            runs = std::atoi(argv[++a]);
        else if (arg == "--folder" && a + 1 < argc)
            folder = argv[++a];
        else {
            std::fprintf(stderr, "usage: bench_model [--runs N] [--folder DIR]\n");
            return 2;
        }
    }
    const bool keep = !folder.empty();
    if (!keep) {
        char templ[] = "/tmp/bench-model-XXXXXX";
        folder = mkdtemp(templ);
    }
    std::filesystem::create_directories(folder);
    const std::string tools_dir = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    const std::string racecard = tools_dir + "/../racecard";
    const std::string data = std::filesystem::path(SOURCE_DIR) / "data";
    for (const char* table : {"GRADES.CSV", "COMMENTS.CSV"})
        std::filesystem::copy_file(data + "/" + table, folder + "/" + table,
                                   std::filesystem::copy_options::overwrite_existing);
    if (chdir(folder.c_str()) != 0) return 1;

    form_history::Options h;
    h.runs = runs;
    h.tracks = 10;
    h.dogs_per_track = 600;
    h.races_per_meeting = 12;
    Clock::time_point start = Clock::now();
    {
        const std::string csv = form_history::history_csv(h);
        std::FILE* f = std::fopen("RUNS.CSV", "w");
        std::fwrite(csv.data(), 1, csv.size(), f);
        std::fclose(f);
    }
    std::printf("generated %d runs in %.1f s\n", runs, seconds_since(start));
    std::filesystem::remove("HISTORY.DB");
    show("racecard --history-import", run({racecard, "--history-import", "RUNS.CSV"}, "import.out"));

    show("racecard --fit", run({racecard, "--fit", "--to", "FITTED.DML"}, "fit.out"));
    const std::string split = value_of("fit.out", "split");
    const Measured fitted =
        run({racecard, "--model-fit", "--formula", "FITTED.DML", "--split", split, "--to", "FORM.CSV"}, "model.out");
    show(("racecard --model-fit --split " + split).c_str(), fitted);
    std::printf("  %s training races, %s test races, ridge %s, status %s\n",
                value_of("model.out", "training_races").c_str(), value_of("model.out", "test_races").c_str(),
                value_of("model.out", "ridge_weight").c_str(), value_of("model.out", "status").c_str());
    bool table = false;
    for (const std::string& l : lines_of("model.out")) {
        if (l.rfind("measure,", 0) == 0) table = true;
        if (l.rfind("training_log_likelihood", 0) == 0) table = false;
        if (table) std::printf("  %s\n", l.c_str());
    }
    std::printf("  (formula: the set fitted by --fit, its beta fitted on the training races)\n");
    const Measured walked = run({racecard, "--model-report"}, "report.out");
    show("racecard --model-report (monthly walk-forward)", walked);
    std::printf("  races %s, refits %s, unrated %s, log_likelihood %s, pseudo_r2 %s, top_pick_win_rate %s\n",
                value_of("report.out", "races").c_str(), value_of("report.out", "model_refits").c_str(),
                value_of("report.out", "unrated_races").c_str(), value_of("report.out", "log_likelihood").c_str(),
                value_of("report.out", "pseudo_r2").c_str(), value_of("report.out", "top_pick_win_rate").c_str());
    if (!keep) std::filesystem::remove_all(folder);
    return 0;
}
