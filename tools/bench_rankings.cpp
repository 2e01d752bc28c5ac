// bench_rankings: the rankings view with a form model chosen, on a large
// history.  `make bench-rankings` runs it.
//
//   bench_rankings [--runs N] | --folder DIR --race FILE.RA2
//
// With --folder, DIR is a working folder as a person keeps it (HISTORY.DB,
// model.cfg and the model it names, the race file); nothing in it is
// changed.  Without, generates N runs (default 1,000,000; the generator of
// bench_model), imports them with racecard --history-import, fits the form
// model with racecard --model-fit and chooses it, and builds the last day's
// first race with racecard --from-history, in a new folder under /tmp
// (removed after).  Then times the rankings view headless (the list shown,
// ESC): its first showing (the history read for the model's chances), a
// second (the chances kept), and the list without a model for comparison.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/ranking.h"
#include "model/records.h"
#include "platform/backend.h"
#include "platform/keyboard.h"
#include "racefile/racefile.h"
#include "raceform/rankings.h"
#include "shell/startup.h"
#include "tools/bench_command.h"
#include "tools/form_history.h"
#include "windows/window.h"

namespace {

using bench::Clock;
using bench::run;
using bench::seconds_since;

bool ok(const char* what, const bench::Measured& m) {
    std::printf("%s: %.1f s\n", what, m.seconds);
    if (m.status != 0) std::fprintf(stderr, "bench_rankings: %s failed (status %d)\n", what, m.status);
    return m.status == 0;
}

// The view shown once, left by ESC; its wall time.
double one_showing(bool& model_columns) {
    script.keys.clear();
    script_key(27);
    model_columns = false;
    script.on_wait = [&] {
        for (int c = 1; c + 4 <= 80; ++c)
            if (cell_at(4, c).ch == 'M' && cell_at(4, c + 1).ch == 'O' && cell_at(4, c + 2).ch == 'D') model_columns = true;
    };
    const Clock::time_point start = Clock::now();
    RANKVIEW();
    return seconds_since(start);
}

// The runners of the newest day's first race of RUNS.CSV as a card.
bool write_last_race_card(const std::string& runs, const std::string& card) {
    std::ifstream in(runs);
    std::string line, last_key;
    std::vector<std::vector<std::string>> last;
    std::getline(in, line);  // date,track,race,distance,grade,box,dog,...
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::size_t from = 0;
        for (int k = 0; k < 7; ++k) {
            const std::size_t to = line.find(',', from);
            f.push_back(line.substr(from, to == std::string::npos ? std::string::npos : to - from));
            if (to == std::string::npos) break;
            from = to + 1;
        }
        if (f.size() < 7) continue;
        const std::string key = f[0] + "," + f[1] + "," + f[2];
        if (last.empty() || f[0] > last_key.substr(0, 10)) {
            last_key = key;
            last.clear();
        }
        if (key == last_key) last.push_back(f);
    }
    if (last.empty()) return false;
    std::ofstream out(card);
    out << "track,date,race_no,distance,grade,box,dog\n";
    for (const auto& f : last) out << f[1] << "," << f[0] << "," << f[2] << "," << f[3] << "," << f[4] << "," << f[5] << "," << f[6] << "\n";
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 1000000;
    std::string folder, race_file;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--runs" && a + 1 < argc)
            runs = std::atoi(argv[++a]);
        else if (arg == "--folder" && a + 1 < argc)
            folder = argv[++a];
        else if (arg == "--race" && a + 1 < argc)
            race_file = argv[++a];
        else {
            std::fprintf(stderr, "usage: bench_rankings [--runs N] | --folder DIR --race FILE.RA2\n");
            return 2;
        }
    }
    namespace fs = std::filesystem;
    const bool generated = folder.empty();
    if (generated) {
        char templ[] = "/tmp/bench-rankings-XXXXXX";
        folder = mkdtemp(templ);
        const std::string tools_dir = fs::canonical("/proc/self/exe").parent_path().string();
        const std::string racecard = tools_dir + "/../racecard";
        for (const char* table : {"GRADES.CSV", "COMMENTS.CSV"})
            fs::copy_file(fs::path(SOURCE_DIR) / "data" / table, fs::path(folder) / table);
        if (chdir(folder.c_str()) != 0) return 1;
        form_history::Options h;
        h.runs = runs;
        h.tracks = 10;
        h.dogs_per_track = 600;
        h.races_per_meeting = 12;
        {
            const std::string csv = form_history::history_csv(h);
            std::ofstream("RUNS.CSV") << csv;
        }
        if (!ok("racecard --history-import", run({racecard, "--history-import", "RUNS.CSV"}, "import.out")) ||
            !ok("racecard --model-fit", run({racecard, "--model-fit", "--to", "FORM.CSV"}, "model.out")))
            return 1;
        std::ofstream("model.cfg") << "FORM.CSV\r\n";
        fs::create_directories("races");
        if (!write_last_race_card("RUNS.CSV", "card.csv") ||
            !ok("racecard --from-history", run({racecard, "--from-history", "card.csv", "--to", "races"}, "race.out")))
            return 1;
        for (const auto& e : fs::directory_iterator("races"))
            if (e.path().extension() == ".RA2") race_file = e.path().string();
        if (race_file.empty()) {
            std::fprintf(stderr, "bench_rankings: no race built from the history\n");
            return 1;
        }
    } else if (chdir(folder.c_str()) != 0) {
        std::perror(folder.c_str());
        return 1;
    }
    if (race_file.empty()) {
        std::fprintf(stderr, "bench_rankings: --race FILE.RA2 is needed with --folder\n");
        return 2;
    }

    use_script_backend();
    program_reset();
    SETWIND(1, 2, 7, 0, 1);
    read_race_path(race_file);
    SORTDOGS();
    BUILDRNK();
    std::printf("race %s: %d dogs, history %.0f MB\n", race_file.c_str(), race.dog_count,
                static_cast<double>(fs::file_size("HISTORY.DB")) / 1e6);

    bool model = false;
    const double first = one_showing(model);
    std::printf("first showing (the history read): %.3f s%s\n", first, model ? "" : "  [no model columns shown]");
    const double second = one_showing(model);
    std::printf("second showing (the chances kept): %.4f s%s\n", second, model ? "" : "  [no model columns shown]");
    // Without a model: the choice read and found empty, nothing else.
    if (generated) {
        fs::remove("model.cfg");
        const double plain = one_showing(model);
        std::printf("without a model: %.4f s%s\n", plain, model ? "  [model columns shown]" : "");
        fs::current_path("/tmp");
        fs::remove_all(folder);
    }
    return 0;
}
