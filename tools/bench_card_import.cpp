// Measures the import of a race card: 2,000 races of 8 dogs (16,000 rows of
// every column) read, every value checked, each race scored and ranked; then
// once, the 2,000 race files written into a scratch folder.  Run on demand:
// build/tools/bench_card_import [repeats]  (make bench-card)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "cards/card_csv.h"
#include "runtime/csv.h"
#include "engine/formula.h"

// Builds one synthetic card as CSV text in memory, then times read_card on that same text several
// times and keeps the shortest time. The last CardRead goes on to the second half, where
// card_race_paths and card_race_file turn its races into paths and contents and write_files_atomic
// puts them into a scratch folder. The check between the halves makes sure that the printed
// figures stand for all 2,000 races. A repeat count below 1, or one that atoi reads as 0, becomes
// 1.
int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    std::vector<std::vector<std::string>> rows;
    rows.push_back(card_columns);
    for (int race = 0; race < 2000; ++race) {
        // Fifteen races a night, one night after another, at four tracks.
        const int night = race / 15;
        // Months have 28 days here, so no date is invalid, and 336 nights (12 x 28) make a year.
        // Race 1999 falls on night 133, which gives 1993-05-22 and race number 5.
        char date[16];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 1993 + night / 336, 1 + night / 28 % 12, 1 + night % 28);
        const char* track = (const char*[]){"SUNSET DOWNS", "WEMBLEY", "ROMFORD", "HOVE"}[race % 4];
        // Dogs are numbered through the whole card, 1 to 16,000, and the comma and quotes in the
        // comment give the CSV quoting some work.
        for (int dog = 1; dog <= 8; ++dog)
            rows.push_back({track,
                            date,
                            std::to_string(race % 15 + 1),
                            "Grade C, fast \"good\" track",
                            "DOG " + std::to_string(race * 8 + dog),
                            dog % 2 ? "F" : "M",
                            std::to_string(50 + dog),
                            "30.62",
                            "30.85",
                            "31.04",
                            "30.71",
                            "B",
                            std::to_string(1 + dog % 7),
                            std::to_string(dog),
                            "2",
                            "1",
                            "1",
                            "2",
                            "3",
                            "4",
                            "N",
                            "Y",
                            "08/16/93",
                            "N",
                            "N",
                            "Y",
                            "N",
                            "0",
                            "5",
                            "-3",
                            std::to_string(dog),
                            "4.5",
                            "N"});
    }
    const std::string text = csv_write(rows);
    const FormulaSet set = default_formula_set();

    double best = 1e9;
    // Declared outside the loop because the check and the file writing below use the last reading.
    CardRead card;
    for (int r = 0; r < repeats; ++r) {
        const auto t0 = std::chrono::steady_clock::now();
        card = read_card(text, "BENCH.CSV", set);
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
    }
    if (card.error || !card.refused.empty() || card.races.size() != 2000) {
        std::fprintf(stderr, "bench_card_import: the card was not read whole\n");
        return 1;
    }

    char folder[] = "/tmp/bench-card-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    // The clock starts before the paths and contents are made, so the written time covers them as
    // well as the disk. It is read again before remove_all, which stays out of the figure.
    const auto w0 = std::chrono::steady_clock::now();
    std::vector<FileBytes> files;
    const std::vector<RacePath> paths = card_race_paths(folder, card.races);
    // Paths and races are paired by index, so card_race_paths has to return one path per race, in
    // the order of the races.
    for (std::size_t k = 0; k < card.races.size(); ++k) files.push_back(card_race_file(paths[k].path, card.races[k]));
    for (const Result<Done>& w : write_files_atomic(files))
        if (!w) {
            std::fprintf(stderr, "bench_card_import: %s\n", w.error.c_str());
            return 1;
        }
    const double written = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    std::filesystem::remove_all(folder);

    std::printf("card: %zu races, %d dogs, %zu bytes\n", card.races.size(), card.dogs, text.size());
    std::printf("read, checked, scored and ranked: best of %d: %.1f ms\n", repeats, best * 1000);
    std::printf("2,000 race files written atomically (flushed to the disk together): %.1f ms\n", written * 1000);
    return 0;
}
