// bench_folder: the steps that go over a folder of many race files, timed
// on a generated folder.  `make bench` runs it.
//
//   bench_folder [--files N] [--folder DIR]
//
// Writes N race files (default 50,000: fields of 6 and 8 dogs, a third of
// them with a result) into DIR (default a new folder under /tmp, removed
// afterwards; a DIR given is kept, and files already there are used as they
// are), then times the race library's load list (race_list, and the lines
// of the first page) and the formula's record (folder_record, re-scored and
// stored, twice each: the first opening and the second in one session),
// each step with its wall time and its processor time (user and system).
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/folder_record.h"
#include "engine/formula.h"
#include "platform/safefile.h"
#include "racefile/race_list.h"
#include "racefile/racefile.h"
#include "runtime/numtext.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// The processor time of this process so far (user and system), in ms: what
// a step costs on a machine shared with other work, where the wall time swings.
double cpu_ms() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

RaceData generated_race(std::mt19937& rng, int number) {
    std::uniform_int_distribution<int> rating(60, 130), weight(55, 80), klass(1, 7), turn(1, 8), finish_of(1, 8);
    std::uniform_real_distribution<double> time(29.5, 32.0);
    RaceData r;
    r.track_name = fixed_text("Bench Park", 34);
    r.race_stamp = "01-01-199400:00:00";
    char date[16];
    const int night = number / 15;
    std::snprintf(date, sizeof date, "%02d/%02d/%02d", 1 + night / 28 % 12, 1 + night % 28, (93 + night / 336) % 100);
    r.race_date = date;
    r.race_no = static_cast<int16_t>(1 + number % 15);
    r.comments = "Generated race " + std::to_string(number);
    const int dogs = number % 2 ? 8 : 6;
    r.dogs.resize(static_cast<std::size_t>(dogs));
    r.has_result = number % 3 == 0;
    const int winner = finish_of(rng) % dogs;
    for (int k = 0; k < dogs; ++k) {
        DogRecord& d = r.dogs[static_cast<std::size_t>(k)];
        d.dog_name = fixed_text(std::to_string(k + 1) + " Bench Dog " + std::to_string(number % 97), 29);
        d.sex = k % 2 ? "F" : "M";
        d.weight = static_cast<float>(weight(rng));
        for (int t = 1; t <= 4; ++t) d.times[t] = static_cast<float>(static_cast<int>(time(rng) * 100) / 100.0);
        d.high_class = static_cast<float>(klass(rng));
        d.race_class = static_cast<float>(klass(rng));
        d.box = static_cast<int16_t>(k + 1);
        for (int t = 1; t <= 4; ++t) d.turns[t] = static_cast<int16_t>(turn(rng));
        d.beaten_fav = "N", d.top_kennel = "Y", d.shipper = "N";
        d.last_raced = "08/16/93";
        for (int c = 1; c <= 3; ++c) d.custom_yn[c] = "N";
        d.rating1 = static_cast<float>(rating(rng));
        d.rating2 = d.rating1 - 8;
        if (r.has_result) {
            d.result.finish = static_cast<int16_t>(k == winner ? 1 : 0);
            d.result.price = 2 + k;
        }
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int files = 50000;
    std::string folder;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--files")) files = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--folder")) folder = argv[i + 1];
    }
    const bool keep = !folder.empty();
    if (!keep) folder = (std::filesystem::temp_directory_path() / ("bench_folder-" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(folder);
    std::mt19937 rng(1993);
    const auto g = Clock::now();
    int written = 0;
    for (int n = 0; n < files; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "R%07d.RA2", n);
        const std::string path = folder + "/" + name;
        const RaceData race = generated_race(rng, n);
        if (std::filesystem::exists(path)) continue;
        if (const Result<Done> w = write_file_atomic(path, race_file_text(race), false); !w)
            return std::fprintf(stderr, "%s\n", w.error.c_str()), 1;
        ++written;
    }
    std::printf("folder %s: %d race files (%d written in %.0f ms)\n", folder.c_str(), files, written, ms_since(g));

    auto t = Clock::now();
    double cpu = cpu_ms();
    const std::vector<RaceListEntry> list = race_list(folder);
    std::string page;
    for (std::size_t i = 0; i < list.size() && i < 16; ++i) page += race_list_line(list[i]);
    const double list_ms = ms_since(t);
    std::printf("load list: %zu entries, %.0f ms, cpu %.0f ms (goal: 50,000 under 250 ms)\n", list.size(), list_ms,
                cpu_ms() - cpu);

    const FormulaSet set = default_formula_set();
    for (const bool stored : {false, true}) {
        for (const char* opening : {"first", "second"}) {
            t = Clock::now();
            cpu = cpu_ms();
            const FolderRecord r = folder_record(folder, set, stored);
            std::printf("record (%s), %s opening: %.0f ms, cpu %.0f ms, %d races counted\n",
                        stored ? "stored" : "re-scored", opening, ms_since(t), cpu_ms() - cpu, r.report.races);
        }
    }
    if (!keep) std::filesystem::remove_all(folder);
    return 0;
}
