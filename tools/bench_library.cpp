// Measures the race library: saving and loading a race of 16 dogs (the race
// file's bytes built and written atomically; read back and parsed), and
// building the load list of a folder of 5,000 race files.  Run on demand:
// build/tools/bench_library [repeats]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/safefile.h"
#include "racefile/race_list.h"
#include "racefile/racefile.h"
#include "runtime/numtext.h"

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never steps back, so an elapsed time cannot come out negative.
double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Builds the same race for the same night, with no clock or random input. Only the date, the race
// number and has_result depend on night; the dogs are the same in every race.
RaceData sixteen_dogs(int night) {
    RaceData r;
    r.track_name = fixed_text("Sunset Downs", 34);
    r.race_stamp = "10-05-199323:36:48";
    char date[16];
    // Days stop at 28, so each month and day pair is a real date. The year moves on every 336
    // nights and wraps at 100: night 335 gives 12/28/93, night 336 gives 01/01/94.
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", 1 + night % 12, 1 + night % 28, (night / 336 + 93) % 100);
    r.race_date = date;
    r.race_no = static_cast<int16_t>(1 + night % 16);
    r.comments = "Grade C, 5/16 mile, track fast, clear and warm";
    for (int k = 1; k <= 16; ++k) {
        DogRecord d;
        d.dog_name = fixed_text(std::to_string(k) + " Velvet Rocket", 29);
        d.sex = "M";
        d.weight = 60;
        for (int t = 1; t <= 4; ++t) d.times[t] = 30.62f;
        // Boxes run from 1 to 8 and then start again, so dog 9 shares box 1 with dog 1.
        d.high_class = 3, d.race_class = 4, d.box = static_cast<int16_t>(1 + (k - 1) % 8);
        for (int t = 1; t <= 4; ++t) d.turns[t] = 2;
        d.beaten_fav = "N", d.top_kennel = "Y", d.last_raced = "08/16/93", d.shipper = "N";
        d.rating1 = 126, d.rating2 = 118, d.odds_text = "3-1 ";
        for (int c = 1; c <= 3; ++c) d.custom_yn[c] = "N";
        r.dogs.push_back(d);
    }
    r.has_result = night % 3 == 0;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number; raising it to 1 keeps the loops running and the
    // divisions by repeats valid.
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    // The process id keeps two runs at the same time out of each other's files.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_library-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "S930823E.RA2").string();
    std::string bytes;

    // Built once before the clock starts, so the save figure covers race_file_text and the write
    // but not filling in the record.
    const RaceData race = sixteen_dogs(0);
    auto t = Clock::now();
    for (int i = 0; i < repeats; ++i)
        if (const Result<Done> w = write_file_atomic(path, race_file_text(race)); !w)
            return std::fprintf(stderr, "%s\n", w.error.c_str()), 1;
    const double save_ms = ms_since(t) / repeats;

    t = Clock::now();
    for (int i = 0; i < repeats; ++i) {
        // Reads the file left by the last save above, so the save loop has to come first.
        Result<std::string> read = read_file_bounded(path, FILE_READ_LIMIT);
        if (!read) return std::fprintf(stderr, "%s\n", read.error.c_str()), 1;
        bytes = std::move(*read);
        if (!parse_race(bytes, "S930823E.RA2")) return 1;
    }
    const double load_ms = ms_since(t) / repeats;
    // Removed so that the folder holds just the 5,000 files written next when the list is timed.
    std::filesystem::remove(path);

    for (int n = 0; n < 5000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "R%07d.RA2", n);
        if (const Result<Done> w = write_file_atomic((folder / name).string(), race_file_text(sixteen_dogs(n))); !w)
            return std::fprintf(stderr, "%s\n", w.error.c_str()), 1;
    }
    // Starts above any plausible time, so the first run replaces it.
    double best = 1e9, total = 0;
    std::size_t listed = 0;
    const int list_runs = 10;
    for (int i = 0; i < list_runs; ++i) {
        t = Clock::now();
        listed = race_list(folder.string()).size();
        const double ms = ms_since(t);
        best = std::min(best, ms);
        total += ms;
    }
    std::filesystem::remove_all(folder);

    std::printf("save, a race of 16 dogs (bytes built, written atomically): %.3f ms\n", save_ms);
    std::printf("load, a race of 16 dogs (read, parsed):                    %.3f ms\n", load_ms);
    std::printf("load list, %zu race files: best %.1f ms, mean %.1f ms of %d (goal: under 250 ms)\n", listed, best,
                total / list_runs, list_runs);
    return 0;
}
