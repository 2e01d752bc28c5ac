// bench_market: the record against the market over a generated folder of
// race files with prices and first-three results.  `make bench-market` runs it.
//
//   bench_market [--files N] [--folder DIR]
//
// Writes N race files (default 20,000; fields of 6 and 8 dogs, 40 races a
// day from 01/01/2024) drawn by tools/market_races.h from a known beta,
// gamma, l2 and l3 into DIR (default a new folder under /tmp, removed
// afterwards; a DIR given is kept).  Then it times the whole report over
// the folder (reading every file as stored included), the stakes replay, and
// `racecard --report --stored` itself, and prints each coefficient fitted
// against the one the races were drawn from, in standard errors.
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/bench_args.h"
#include "engine/formula.h"
#include "market/market_report.h"
#include "runtime/numtext.h"
#include "engine/folder_record.h"
#include "racefile/racefile.h"
#include "tools/market_races.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// MM/DD/YY of the day `offset` days after 01/01/2024.
std::string date_after(int offset) {
    static const int month_days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int y = 2024, m = 0;
    for (;;) {
        const bool leap = y % 4 == 0;
        const int n = month_days[m] + (m == 1 && leap);
        if (offset < n) break;
        offset -= n;
        if (++m == 12) m = 0, ++y;
    }
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", m + 1, offset + 1, y % 100);
    return text;
}

RaceData race_file(const RaceOutcome& outcome, int number) {
    RaceData r;
    r.track_name = "Bench Park";
    r.race_stamp = "01-01-199400:00:00";
    r.race_date = date_after(number / 40);
    r.race_no = static_cast<int16_t>(1 + number % 15);
    r.comments = "Generated race " + std::to_string(number);
    r.has_result = true;
    for (std::size_t k = 0; k < outcome.runners.size(); ++k) {
        const RunnerOutcome& o = outcome.runners[k];
        DogRecord d;
        d.dog_name = fixed_text(std::to_string(k + 1) + " Market Dog " + std::to_string(number % 97), 29);
        d.sex = k % 2 ? "F" : "M";
        d.weight = 66;
        for (int t = 1; t <= 4; ++t) d.times[t] = 30.5f;
        d.high_class = d.race_class = 4;
        d.box = static_cast<int16_t>(k + 1);
        for (int t = 1; t <= 4; ++t) d.turns[t] = 4;
        d.beaten_fav = "N", d.top_kennel = "Y", d.shipper = "N";
        d.last_raced = "12/24/23";
        d.rating1 = static_cast<float>(o.rating);
        d.rating2 = d.rating1 - 8;
        d.odds_text = "3-1 ";
        d.result = DogResult{static_cast<int16_t>(o.finish), o.price, false};
        r.dogs.push_back(d);
    }
    return r;
}

void write_folder(const std::string& folder, const std::vector<RaceOutcome>& races) {
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < races.size(); ++i) {
        const std::string text = race_file_text(race_file(races[i], static_cast<int>(i)));
        char name[32];
        std::snprintf(name, sizeof name, "/M%07zu.RA2", i);
        std::FILE* f = std::fopen((folder + name).c_str(), "wb");
        if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "bench_market: cannot write %s%s\n", folder.c_str(), name);
            std::exit(1);
        }
    }
}

void recovered(const char* name, double truth, double fitted, double se) {
    std::printf("  %-6s drawn %-7.4g fitted %-9.6g se %-9.3g off by %5.2f se\n", name, truth, fitted, se,
                std::fabs(fitted - truth) / se);
}

}  // namespace

int main(int argc, char** argv) {
    const std::optional<BenchFolderArgs> args = bench_folder_args(argc, argv, "bench_market", 20000);
    if (!args) return 1;
    const int files = args->files;
    std::string folder = args->folder;
    const bool keep = args->keep;

    const market_races::TrueLine truth;
    auto start = Clock::now();
    write_folder(folder, market_races::generated_races(truth, files, 2026));
    std::printf("%-44s %8.3f s  (%d files)\n", "writing the folder", seconds_since(start), files);

    const FormulaSet set = default_formula_set();
    market::FolderFigures figures;
    for (int run = 0; run < 3; ++run) {
        start = Clock::now();
        const FolderRecord r = folder_record(folder, set, true);
        const std::vector<std::string> lines =
            market::report_lines(r.races, static_cast<int>(r.damaged.size()), market::ReportOptions{});
        std::printf("%-44s %8.3f s  (%zu lines)\n",
                    run == 0 ? "read + every record figure, stored ratings" : "again (the races kept for the session)",
                    seconds_since(start), lines.size());
        if (run == 0) figures = market::folder_figures(r.races, static_cast<int>(r.damaged.size()));
    }
    {
        const FolderRecord r = folder_record(folder, set, true);
        start = Clock::now();
        const std::vector<std::string> lines =
            market::report_lines(r.races, static_cast<int>(r.damaged.size()), market::ReportOptions{});
        std::printf("%-44s %8.3f s  (%zu lines)\n", "every record figure of the races read", seconds_since(start),
                    lines.size());
    }
    {
        const FolderRecord r = folder_record(folder, set, true);
        start = Clock::now();
        const market::ReplayFigures replay = market::replay_stakes(r.races, market::StakeSettings{});
        std::printf("%-44s %8.3f s  (%d races, %d bets, %d fits)\n", "the stakes replay", seconds_since(start),
                    replay.races, replay.bets, replay.refits);
    }

    const std::string racecard = std::filesystem::path(argv[0]).parent_path().parent_path() / "racecard";
    if (std::filesystem::exists(racecard)) {
        for (const char* extra : {"", " --stakes"}) {
            const std::string cmd = "'" + racecard + "' --report --stored" + extra + " '" + folder + "' > /dev/null";
            start = Clock::now();
            const int rc = std::system(cmd.c_str());
            std::printf("%-44s %8.3f s  (status %d)\n", (std::string("racecard --report --stored") + extra).c_str(),
                        seconds_since(start), rc);
        }
    }
    const market::MarketFits& f = figures.fits;
    std::printf("recovered over %d priced races, %d with a first three:\n", f.blend.races, f.harville.races);
    recovered("beta", truth.beta, f.blend.beta, f.blend.beta_se);
    recovered("gamma", truth.gamma, f.blend.gamma, f.blend.gamma_se);
    recovered("l2", truth.l2, f.harville.l2, f.harville.l2_se);
    recovered("l3", truth.l3, f.harville.l3, f.harville.l3_se);
    // One folder may fall outside two standard errors by chance (1 in 20
    // per coefficient): over many generated sets the errors in standard
    // errors should have mean 0, spread 1, and 95% of them within 2.
    const int sets = 200, per_set = 2000;
    // l2 and l3 are fitted on the fitted blend, whose own error their
    // standard errors leave out; on the line the races were drawn from they
    // are fitted as well (l2*, l3*).
    double z[6][3] = {};  // sum, sum of squares, count within 2
    for (int k = 0; k < sets; ++k) {
        const std::vector<RaceOutcome> races = market_races::generated_races(truth, per_set, 5000 + k);
        const market::MarketFits fit = market::fit_market(races, default_beta);
        std::vector<market::PlacedField> drawn;
        for (const RaceOutcome& race : races) {
            market::PlacedField f;
            market::first_three_of(race, f.placed);
            f.p = market::blend_probabilities(race, truth.beta, truth.gamma);
            drawn.push_back(f);
        }
        const market::HarvilleFit on_truth = market::fit_discounts(drawn);
        const double e[6] = {(fit.blend.beta - truth.beta) / fit.blend.beta_se,
                             (fit.blend.gamma - truth.gamma) / fit.blend.gamma_se,
                             (fit.harville.l2 - truth.l2) / fit.harville.l2_se,
                             (fit.harville.l3 - truth.l3) / fit.harville.l3_se,
                             (on_truth.l2 - truth.l2) / on_truth.l2_se,
                             (on_truth.l3 - truth.l3) / on_truth.l3_se};
        for (int c = 0; c < 6; ++c) z[c][0] += e[c], z[c][1] += e[c] * e[c], z[c][2] += std::fabs(e[c]) < 2;
    }
    std::printf("over %d generated sets of %d races, the error in standard errors:\n", sets, per_set);
    const char* names[6] = {"beta", "gamma", "l2", "l3", "l2*", "l3*"};
    for (int c = 0; c < 6; ++c) {
        const double mean = z[c][0] / sets;
        std::printf("  %-6s mean %+6.3f  spread %5.3f  within 2 se %5.1f%%\n", names[c], mean,
                    std::sqrt(z[c][1] / sets - mean * mean), 100 * z[c][2] / sets);
    }
    if (!keep) std::filesystem::remove_all(folder);
    return 0;
}
