// Measures the card reader: a card of 2,000 races of 8 dogs (16,000 rows of
// every column), read and grouped into races.  Run on demand:
// build/tools/bench_csv [repeats]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cards/card_fields.h"

// Turns a generated card into CSV text once, then repeatedly parses it with csv_read_sheet and
// groups the rows with group_races, keeping the shortest time for the two together. Building the
// rows and the text happens before the clock starts. A sheet that can't be read ends the run with
// status 1, while the race count is just printed, to be compared by eye with the 2,000 generated.
int main(int argc, char** argv) {
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    std::vector<std::vector<std::string>> rows;
    // The cells pushed below match these names by position, so a column added or moved here needs
    // the same change in the dog rows.
    rows.push_back({"track",       "date",        "race_no", "comments",   "name",       "sex",        "weight",
                    "time1",       "time2",       "time3",   "time4",      "high_class", "race_class", "box",
                    "inside",      "outside",     "turn1",   "turn2",      "turn3",      "turn4",      "beaten_fav",
                    "top_kennel",  "last_raced",  "shipper", "custom_yn1", "custom_yn2", "custom_yn3", "custom_num1",
                    "custom_num2", "custom_num3", "finish",  "price",      "scratched"});
    for (int race = 0; race < 2000; ++race) {
        // Fifteen races a night, one night after another.
        const int night = race / 15;
        // Days run from 1 to 28, valid in any month: race 420 is night 28 and becomes 1993-02-01,
        // race 1. The year can stay fixed because the last race falls on night 133, in month 5.
        char date[16];
        std::snprintf(date, sizeof date, "1993-%02d-%02d", 1 + night / 28, 1 + night % 28);
        for (int dog = 1; dog <= 8; ++dog)
            rows.push_back({"SUNSET DOWNS",
                            date,
                            std::to_string(race % 15 + 1),
                            "Grade C, fast \"good\" track",
                            "DOG " + std::to_string(race * 8 + dog),
                            "F",
                            "58",
                            "30.62",
                            "30.85",
                            "31.04",
                            "30.71",
                            "B",
                            "4",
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
                            "N",
                            "N",
                            "7",
                            "-2",
                            "0",
                            "3",
                            "4.20",
                            "N"});
    }
    const std::string text = csv_write(rows);

    double best = 1e9;
    std::size_t races = 0;
    for (int k = 0; k < repeats; ++k) {
        auto t0 = std::chrono::steady_clock::now();
        Result<CsvSheet> card = csv_read_sheet(text);
        if (!card) {
            std::printf("%s\n", card.error.c_str());
            return 1;
        }
        // The grouped races are released before t1 and so count in the time; the sheet lives until
        // the pass ends, so its release does not.
        races = group_races(card->table, card->header).size();
        auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    // The header is one of the rows, hence the minus one.
    std::printf("%zu rows, %zu bytes, %zu races: read and grouped in %.2f ms (best of %d)\n", rows.size() - 1,
                text.size(), races, best, repeats);
    return 0;
}
