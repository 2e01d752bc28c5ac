// bench_model_line: the Fair Odds Line's lines with a form model chosen, on
// a big history.  `make bench-model-line FOLDER=DIR RACE=FILE` runs it.
//
//   bench_model_line --folder DIR --race FILE
//
// DIR holds a run history HISTORY.DB, a model file FORM.CSV and the grade
// and comment tables (a folder `bench_model --folder DIR` made); FILE is a
// race file of that history's dogs (racecard --from-history).  The folder
// is copied into a new one under /tmp (removed after), FORM.CSV chosen in
// it, and the race loaded into memory as the handicapper loads it, every
// dog given a price.  Then times what the Fair Odds Line does before it
// draws (results/race_lines): the model's line of the race's day and the
// dogs' chances, the first time and again (kept); then the same with no
// model chosen (the formula's line of the history); and the peak resident
// memory.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/ranking.h"
#include "fitting/form_card.h"
#include "fitting/history_line.h"
#include "fitting/model_line.h"
#include "model/records.h"
#include "platform/backend.h"
#include "platform/dosfile.h"
#include "model/days.h"
#include "racefile/race_folder.h"
#include "racefile/racefile.h"
#include "runtime/numtext.h"
#include "results/race_lines.h"
#include "shell/startup.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

long peak_mb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::string from, race_file;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--folder" && a + 1 < argc)
            from = fs::absolute(argv[++a]).string();
        else if (arg == "--race" && a + 1 < argc)
            race_file = fs::absolute(argv[++a]).string();
        else {
            std::fprintf(stderr, "usage: bench_model_line --folder DIR --race FILE\n");
            return 2;
        }
    }
    if (from.empty() || race_file.empty()) {
        std::fprintf(stderr, "usage: bench_model_line --folder DIR --race FILE\n");
        return 2;
    }
    char pattern[] = "/tmp/bench_model_line_XXXXXX";
    const std::string folder = mkdtemp(pattern);
    for (const char* f : {"HISTORY.DB", "FORM.CSV", "GRADES.CSV", "COMMENTS.CSV"})
        fs::copy_file(fs::path(from) / f, fs::path(folder) / f);
    fs::copy_file(race_file, fs::path(folder) / fs::path(race_file).filename());
    if (chdir(folder.c_str()) != 0) return 1;
    {
        std::FILE* f = std::fopen("model.cfg", "w");
        std::fputs("FORM.CSV\r\n", f);
        std::fclose(f);
    }

    use_script_backend();
    program_reset();
    std::string bytes;
    const ParsedRace parsed = read_race_value(fs::path(race_file).filename().string(), bytes);
    if (!parsed.race) {
        std::fprintf(stderr, "%s: not a race file\n", race_file.c_str());
        return 1;
    }
    RaceData priced = *parsed.race;
    for (std::size_t d = 0; d < priced.dogs.size(); ++d) priced.dogs[d].result.price = 2.5 + 1.5 * static_cast<double>(d);
    priced.has_result = true;
    commit_race(priced);
    SORTDOGS();
    BUILDRNK();
    std::printf("race %s %s, %d dogs; history %.0f MB\n", rtrim(race.track_name).c_str(), rtrim(race.race_date).c_str(),
                race.dog_count, static_cast<double>(fs::file_size("HISTORY.DB")) / 1e6);

    for (int pass = 1; pass <= 2; ++pass) {
        const Clock::time_point start = Clock::now();
        const RaceLines lines = race_lines(LinesFor::fair_odds);
        std::printf("the model's lines, %s opening: %.3f s (%s; %zu chances)\n", pass == 1 ? "first" : "second",
                    seconds_since(start), lines.source.c_str(), lines.model.size());
    }
    // Of the first opening, the parts: the model's line, then the chances.
    fitting::forget_model_lines();
    fitting::forget_model_chances();
    const fitting::FormModel model = *fitting::read_model_file("FORM.CSV");
    const int32_t day = DAYNUM(key_mmddyy(race.race_date));
    Clock::time_point start = Clock::now();
    const Result<fitting::ModelLine> line = fitting::cached_model_line("HISTORY.DB", *history::load_tables(), model, day);
    std::printf("  of it the model's line: %.3f s (%d counted races)\n", seconds_since(start), line ? line->races : 0);
    start = Clock::now();
    RaceView field = race_in_memory();
    const std::vector<DogRecord> ranked = rank_race(field).dogs;
    field.dogs = ranked;
    const Result<fitting::RaceModelChances> chances = fitting::race_model_chances(field, model, "HISTORY.DB");
    std::printf("  of it the dogs' chances: %.3f s\n", seconds_since(start));

    std::remove("model.cfg");
    for (int pass = 1; pass <= 2; ++pass) {
        start = Clock::now();
        const RaceLines lines = race_lines(LinesFor::fair_odds);
        std::printf("the formula's lines, %s opening: %.3f s (%s)\n", pass == 1 ? "first" : "second",
                    seconds_since(start), lines.source.c_str());
    }
    std::printf("peak resident memory: %ld MB\n", peak_mb());
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
