// bench_record: the formula's record over a generated folder of race files
// with results.  `make bench-record` runs it.
//
//   bench_record [--files N] [--folder DIR]
//
// Writes N race files (default 20,000; fields of 6 and 8 dogs, whole ratings
// 60-130, each winner drawn from the fair-odds line with beta 0.05, prices
// from the line with a margin) into DIR (default a new folder under /tmp,
// removed afterwards; a DIR given is kept), then times folder_record with the
// stored ratings and re-scored, and the racecard command itself.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tools/bench_args.h"
#include "engine/folder_record.h"
#include "engine/formula.h"
#include "racefile/racefile.h"
#include "runtime/numtext.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every value comes from the one generator in a fixed order, so adding or moving a draw changes
// the rest of this race and all races after it.
RaceData generated_race(std::mt19937& rng, int number) {
    std::uniform_int_distribution<int> rating(60, 130), weight(55, 80), klass(1, 7), turn(1, 8);
    std::uniform_real_distribution<double> time(29.5, 32.0), unit(0, 1);
    RaceData r;
    r.track_name = "Bench Park";
    r.race_stamp = "01-01-199400:00:00";
    r.race_date = "08/23/93";
    r.race_no = static_cast<int16_t>(1 + number % 15);
    r.comments = "Generated race " + std::to_string(number);
    // Even race numbers have 6 dogs and odd ones 8.
    const int dogs = number % 2 ? 8 : 6;
    r.dogs.resize(static_cast<std::size_t>(dogs));
    std::vector<double> weights;
    for (int k = 0; k < dogs; ++k) {
        DogRecord& d = r.dogs[static_cast<std::size_t>(k)];
        d.dog_name = fixed_text(std::to_string(k + 1) + " Bench Dog " + std::to_string(number % 97), 29);
        d.sex = k % 2 ? "F" : "M";
        d.weight = static_cast<float>(weight(rng));
        // Times are rounded to hundredths.
        for (int t = 1; t <= 4; ++t) d.times[t] = static_cast<float>(std::round(time(rng) * 100) / 100);
        d.high_class = static_cast<float>(klass(rng));
        d.race_class = static_cast<float>(klass(rng));
        d.box = static_cast<int16_t>(k + 1);
        for (int t = 1; t <= 4; ++t) d.turns[t] = static_cast<int16_t>(turn(rng));
        d.beaten_fav = "N", d.top_kennel = "Y", d.shipper = "N";
        d.last_raced = "08/16/93";
        d.rating1 = static_cast<float>(rating(rng));
        d.rating2 = d.rating1 - 8;
        d.odds_text = "3-1 ";
        // The chance of winning grows with exp(0.05 x rating), so a dog rated 20 points higher has
        // e, about 2.7, times the weight.
        weights.push_back(std::exp(0.05 * d.rating1));
    }
    double sum = 0;
    for (double w : weights) sum += w;
    // Picks the winner in proportion to weight by walking along the running sum. With weights 2, 3
    // and 5 and u = 6, taking off 2 leaves 4 and taking off 3 leaves 1, which is not above 5, so
    // the third dog wins. The bound on winner keeps rounding from running past the last dog.
    double u = unit(rng) * sum;
    int winner = 0;
    while (winner + 1 < dogs && u > weights[static_cast<std::size_t>(winner)])
        u -= weights[static_cast<std::size_t>(winner++)];
    r.has_result = true;
    // The dogs that did not win take places from 2 upwards in box order: if the third of six wins,
    // the finishes are 2, 3, 1, 4, 5, 6.
    int place = 2;
    for (int k = 0; k < dogs; ++k) {
        DogResult& res = r.dogs[static_cast<std::size_t>(k)].result;
        res.finish = static_cast<int16_t>(k == winner ? 1 : place++);
        // The fair decimal price is sum / weight, and 0.85 takes the margin off: a dog with a
        // quarter of the total weight gets 0.85 x 4 = 3.40. No price goes below 1.10.
        res.price = std::round(100 * std::max(1.1, 0.85 * sum / weights[static_cast<std::size_t>(k)])) / 100;
    }
    if (number % 10 == 3) r.dogs.back().result = DogResult{0, 0, true};  // a scratch now and then
    return r;
}

void write_folder(const std::string& folder, int files) {
    std::filesystem::create_directories(folder);
    // One generator with a fixed seed runs through all the files, so a smaller folder holds the
    // same first races as a larger one.
    std::mt19937 rng(15);
    for (int i = 0; i < files; ++i) {
        const std::string text = race_file_text(generated_race(rng, i));
        char name[32];
        std::snprintf(name, sizeof name, "/B%07d.RA2", i);
        std::FILE* f = std::fopen((folder + name).c_str(), "wb");
        // The close is checked as well because buffered bytes may only fail to reach the disk
        // then.
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "bench_record: cannot write %s%s\n", folder.c_str(), name);
            std::exit(1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<BenchFolderArgs> args = bench_folder_args(argc, argv, "bench_record", 20000);
    if (!args) return 1;
    const int files = args->files;
    std::string folder = args->folder;
    const bool keep = args->keep;

    // This first figure covers drawing the races and building their text as well as the writing.
    auto start = Clock::now();
    write_folder(folder, files);
    std::printf("%-44s %8.3f s  (%d files)\n", "writing the folder", seconds_since(start), files);

    const FormulaSet set = default_formula_set();
    // The stored run is repeated so that a slower first read shows apart from the later ones;
    // re-scoring comes last, after the files have been read three times.
    for (bool stored : {true, true, true, false}) {
        start = Clock::now();
        const FolderRecord r = folder_record(folder, set, stored);
        std::printf("%-44s %8.3f s  (races %d, skipped %d)\n",
                    stored ? "folder_record, stored ratings" : "folder_record, re-scored", seconds_since(start),
                    r.report.races, r.report.skipped);
    }

    // The command is looked for one folder above this program's own: build/tools/bench_record
    // leads to build/racecard. If it is not there, these timings are skipped.
    const std::string racecard = std::filesystem::path(argv[0]).parent_path().parent_path() / "racecard";
    if (std::filesystem::exists(racecard)) {
        const std::string cmd = "'" + racecard + "' --report --stored '" + folder + "' > /dev/null";
        for (int run = 0; run < 3; ++run) {
            start = Clock::now();
            // The time includes starting a shell and the process. The status is printed as
            // std::system returns it, so on Linux an exit code of 1 shows as 256.
            const int rc = std::system(cmd.c_str());
            std::printf("%-44s %8.3f s  (status %d)\n", "racecard --report --stored FOLDER", seconds_since(start), rc);
        }
    }
    if (!keep) std::filesystem::remove_all(folder);
    return 0;
}
