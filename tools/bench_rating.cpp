// bench_rating: timings of the rating engine, the race file loader, the
// formula reader and the ranked list.  `make bench` runs it.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/formula.h"
#include "engine/rating.h"
#include "model/records.h"
#include "platform/dosfile.h"
#include "racefile/racefile.h"
#include "raceform/rankings.h"
#include "runtime/numtext.h"

namespace {

using Clock = std::chrono::steady_clock;

// Repeats `step` until at least a quarter of a second has passed; the time
// of one step in nanoseconds.
template <typename F>
double per_step(F step, long& steps) {
    steps = 0;
    // The clock is read once per 256 steps, so its own cost hardly shows in the figure for a very
    // short step. At least one batch runs, which keeps the division at the end away from zero.
    auto start = Clock::now();
    double elapsed = 0;
    while (elapsed < 0.25) {
        for (int i = 0; i < 256; ++i) step();
        steps += 256;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    }
    // Seconds become nanoseconds per step: 0.256 s over 2,560,000 steps gives 100 ns.
    return elapsed * 1e9 / steps;
}

// The step is copied on its way in, but the lambdas in main capture by reference, so their
// counters and checksum still reach main's variables.
template <typename F>
void bench(const char* what, F step) {
    long steps = 0;
    double ns = per_step(step, steps);
    std::printf("%-48s %10.1f ns  (%ld runs)\n", what, ns, steps);
}

// A linear congruential generator that relies on unsigned wrap-around. The low bits of such a
// generator repeat quickly, so the result comes from bits 16 to 30 and lies in 0 to 32767; seed 1
// gives 16838.
unsigned next_random(unsigned& seed) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
}

// Varied dogs inside the dog form's ranges.
std::vector<WorkingDog> make_dogs(int n) {
    std::vector<WorkingDog> dogs(n);
    // The fixed seed gives the same dogs on every run, so timings of different builds compare like
    // with like.
    unsigned seed = 1993;
    for (auto& w : dogs) {
        w.dog_name = fixed_text("1 Bench Dog", 29);
        w.sex = next_random(seed) % 2 ? "M" : "F";
        w.weight = static_cast<int16_t>(50 + next_random(seed) % 30);
        // Times fall between 29.50 and 31.99 in steps of a hundredth.
        for (int k = 1; k <= 4; ++k) w.times[k] = 29.5f + (next_random(seed) % 250) / 100.0f;
        w.high_class = static_cast<int16_t>(1 + next_random(seed) % 7);
        w.race_class = static_cast<int16_t>(1 + next_random(seed) % 7);
        w.box = static_cast<int16_t>(1 + next_random(seed) % 8);
        w.inside_count = static_cast<int16_t>(next_random(seed) % 7);
        w.outside_count = static_cast<int16_t>(next_random(seed) % 7);
        for (int k = 1; k <= 4; ++k) w.turns[k] = static_cast<int16_t>(1 + next_random(seed) % 8);
        w.beaten_fav = next_random(seed) % 4 ? "N" : "Y";
        w.top_kennel = next_random(seed) % 3 ? "N" : "Y";
        w.last_raced = "08/1" + std::to_string(next_random(seed) % 10) + "/93";
        w.shipper = "N";
        for (int k = 1; k <= 3; ++k) {
            w.custom_yn[k] = next_random(seed) % 2 ? "Y" : "N";
            w.custom_num[k] = static_cast<int16_t>(next_random(seed) % 40);
        }
    }
    return dogs;
}

// A race file of n dogs with the engine's own ratings.
std::vector<std::string> race_file(const std::vector<WorkingDog>& dogs, int n) {
    // The lines follow the order in which the reader takes them: 5 for the race and 29 for each
    // dog, so 8 dogs give 237 lines and 16 give 469, as the benchmark labels say. Adding a field
    // here changes those labels too.
    auto num = [](double v) { return num_text(v) + " "; };
    std::vector<std::string> L = {fixed_text("Bench Park", 34) + "\x81" + formula.formula_stamp, "08/23/93", num(5),
                                  "a comment, with commas", num(n)};
    for (int i = 0; i < n; ++i) {
        // RATEDOG takes no arguments and works on the global work_dog, so each dog is copied in
        // first and its ratings are read back from there. The caller's dogs stay unrated.
        work_dog = dogs[i];
        RATEDOG();
        const WorkingDog& w = work_dog;
        L.push_back("\"" + w.dog_name + "\"");
        L.push_back(w.sex);
        L.push_back(num(w.weight));
        for (int k = 1; k <= 4; ++k) L.push_back(num(w.times[k]));
        for (double v : {double(w.high_class), double(w.race_class), double(w.box), double(w.inside_count),
                         double(w.outside_count)})
            L.push_back(num(v));
        for (int k = 1; k <= 4; ++k) L.push_back(num(w.turns[k]));
        for (const std::string* s : {&w.beaten_fav, &w.top_kennel, &w.last_raced, &w.shipper}) L.push_back(*s);
        L.push_back(num(w.rating1));
        L.push_back(num(w.rating2));
        L.push_back("3-1");
        for (int k = 1; k <= 3; ++k) L.push_back(w.custom_yn[k]);
        for (int k = 1; k <= 3; ++k) L.push_back(num(w.custom_num[k]));
    }
    return L;
}

}  // namespace

int main() {
    records_reset();
    // The global formula has to be set before anything is rated, and race_file also writes its
    // stamp into the files.
    formula = default_formula_set();
    std::vector<WorkingDog> dogs = make_dogs(4096);
    long checksum = 0;
    std::size_t at = 0;

    // The 4,096 dogs are a power of two, so the mask wraps the index without a division. The time
    // includes copying the dog in, and adding the ratings to the checksum keeps the work from
    // being optimised away.
    bench("RATEDOG, default formula set", [&] {
        work_dog = dogs[at++ & 4095];
        RATEDOG();
        checksum += work_dog.rating1 + work_dog.rating2;
    });

    FormulaSet custom = formula;
    custom.time_weighting = "Y";
    for (int k = 1; k <= 3; ++k) {
        custom.yesno_in_use[k] = custom.numeric_in_use[k] = 1;
        custom.yesno_add[k] = 3, custom.yesno_sub[k] = 2, custom.yesno_mult_yes[k] = 1.05f;
        // Row 0 is left empty because the ranges are numbered from 1, while the three columns
        // count from 0.
        const float ranges[4][3] = {{}, {0, 10, 1}, {11, 20, 2}, {21, 30, 3}};
        for (int r = 1; r <= 3; ++r)
            for (int j = 0; j < 3; ++j) custom.numeric_range[k][r][j] = ranges[r][j];
    }
    // Three yes/no variables and three numeric ones make the six.
    custom.custom_total = 6;
    formula = custom;
    bench("RATEDOG, time weighting and 6 custom variables", [&] {
        work_dog = dogs[at++ & 4095];
        RATEDOG();
        checksum += work_dog.rating1 + work_dog.rating2;
    });
    // The default set comes back here so that the race files below are rated and stamped with it
    // and not with the custom one.
    formula = default_formula_set();

    bench("default formula set (WRITEDEF + reader)", [&] {
        FormulaSet f = default_formula_set();
        checksum += f.base_points;
    });

    // Files in a scratch folder of their own.
    std::string folder = (std::filesystem::temp_directory_path() / "bench-rating-XXXXXX").string();
    // mkdtemp overwrites the six X's in place, so it needs the string's own writable buffer, and
    // folder holds the real name afterwards.
    if (!::mkdtemp(folder.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    // The files are written and read by bare name, so the scratch folder becomes the working
    // directory; the old one is kept to go back to.
    std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(folder);
    write_text_lines("BENCH8.RA2", race_file(dogs, 8));
    write_text_lines("BENCH16.RA2", race_file(dogs, 16));
    write_text_lines("BENCH.DML", WRITEDEF());

    bench("READFORM, 257-line formula file", [&] {
        READFORM("BENCH.DML");
        checksum += formula.turn_baseline;
    });
    bench("READRACE, 8 dogs (237 lines)", [&] {
        READRACE("BENCH8");
        checksum += race.dog_count;
    });
    // The file was written as BENCH16.RA2 and is asked for in lower case, so on a case-sensitive
    // file system this also times finding the name in another case.
    bench("READRACE, 16 dogs (469 lines)", [&] {
        READRACE("bench16");
        checksum += race.dog_count;
    });
    // This works on the race and dog_table left by the 16-dog READRACE just above, so it must stay
    // after it.
    bench("re-score, SORTDOGS and BUILDRNK, 16 dogs", [&] {
        for (int k = 1; k <= race.dog_count; ++k) {
            // LOADDOG takes no argument, so current_dog has to be set before each call. Only the
            // two ratings are copied back to the table.
            race.current_dog = static_cast<int16_t>(k);
            LOADDOG();
            RATEDOG();
            dog_table[k].rating1 = work_dog.rating1;
            dog_table[k].rating2 = work_dog.rating2;
        }
        SORTDOGS();
        BUILDRNK();
        checksum += static_cast<long>(rank_line[1].size());
        std::swap(dog_table[1], dog_table[16]);  // unsort a little for the next run
    });

    // The process leaves the scratch folder before deleting it, so it does not stay in a directory
    // that no longer exists.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
    std::printf("checksum %ld\n", checksum);
    return 0;
}
