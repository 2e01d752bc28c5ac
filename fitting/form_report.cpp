/*
 * Rates races by the model's chance and turns the result into report lines. model_report gathers
 * the outcomes, either under one given model or month by month with a refit on the earlier races;
 * model_figures splits them by day and fits the market's figures; model_report_lines puts the text
 * in order. The three share RaceOutcome, whose rating here holds ln of the model's chance, so the
 * functions written for the formula's ratings take it as it is. The races must come in day order,
 * because the dates are found by a forward scan and a binary search.
 */
#include "form_report.h"

#include <algorithm>
#include <cmath>

#include "../market/market_record.h"
#include "../market/stakes_replay.h"

namespace fitting {

namespace {

// The race's outcome with each runner's rating the ln of its model chance.
RaceOutcome rated(const ModelRace& race, const FormModel& m) {
    // The finishes and prices of the outcome stay, only the ratings are replaced. The chances come
    // back in field order, so index k must mean the same runner in race.runners, p and o.runners.
    // A runner with chance 0.25 gets the rating ln 0.25 = -1.386.
    RaceOutcome o = race.outcome();
    std::vector<std::array<float, feature_count>> field;
    for (const ModelRunner& r : race.runners) field.push_back(r.x);
    const std::vector<double> p = model_chances(m, field);
    for (std::size_t k = 0; k < p.size(); ++k) o.runners[k].rating = std::log(p[k]);
    return o;
}

int counted_races(std::span<const ModelRace> races) {
    int n = 0;
    for (const ModelRace& r : races) n += counted(r.outcome());
    return n;
}

// The first day of the month of a day, and of the month after.
int32_t month_start(int32_t day) {
    // The date reads YYYY-MM-DD, so 2025-07-18 gives 2025 from position 0 and 7 from position 5,
    // and the result is the day of 2025-07-01.
    const std::string iso = history::iso_date(day);
    return *history::day_of(std::stoi(iso.substr(0, 4)), std::stoi(iso.substr(5, 2)), 1);
}
int32_t next_month(int32_t day) {
    // December rolls over: 2024-12-15 gives month 13, which becomes month 1 of 2025. If day_of has
    // no day for the result, INT32_MAX leaves the month without an end and only last_day closes
    // it.
    const std::string iso = history::iso_date(day);
    int year = std::stoi(iso.substr(0, 4)), month = std::stoi(iso.substr(5, 2)) + 1;
    if (month == 13) month = 1, ++year;
    const std::optional<int32_t> d = history::day_of(year, month, 1);
    return d ? *d : INT32_MAX;
}

}  // namespace

ModelReport model_report(std::span<const ModelRace> races, int unclassed, const ModelReportOptions& options) {
    ModelReport out;
    out.unclassed = unclassed;
    std::size_t k = 0;
    while (k < races.size() && races[k].day < options.first_day) ++k;
    // last_day is included. As the days never go down, the first race past it ends the loops.
    auto in_dates = [&](std::size_t at) { return at < races.size() && races[at].day <= options.last_day; };
    // Each race taken is kept, counted or not, but its runners without form are added only when it
    // is counted. The outcome is moved away last, after counted() has read it.
    auto take = [&](const ModelRace& race, const FormModel& m) {
        RaceOutcome o = rated(race, m);
        if (counted(o))
            for (const ModelRunner& r : race.runners) out.no_form_dogs += r.no_form;
        out.races.push_back(std::move(o));
    };
    const std::size_t first = k;
    // True when the progress asks to stop; without a progress it is never true. The max keeps the
    // divisor at 1 when no race is left from first_day on.
    auto stop = [&] {
        return options.progress && !options.progress(double(k - first) / double(std::max<std::size_t>(1, races.size() - first)));
    };
    if (options.model) {
        for (; in_dates(k); ++k) {
            // The test is on the index in the whole list, so a range starting at race 5000 first
            // reports at 8192. A stopped report keeps the races rated so far.
            if (k % 4096 == 0 && stop()) return out.stopped = true, out;
            take(races[k], *options.model);
        }
        return out;
    }
    // The walk-forward: at the start of each month a fit on every earlier
    // race, warm from the month before; the ridge's weight chosen on the
    // first fit and again every twelfth.
    FormModel current;
    // Empty at the first fit, which therefore starts from zeros; afterwards it carries each
    // month's solution into the next fit.
    std::vector<double> theta;
    double ridge = 0;
    while (in_dates(k)) {
        if (stop()) return out.stopped = true, out;
        const int32_t start = month_start(races[k].day), end = next_month(races[k].day);
        // Training ends at the first of the month, not at the race being rated, so no race helps
        // to fit the model that rates it. With first_day on 15 July the first fit uses the races
        // up to 30 June, those before first_day included.
        const std::size_t before = static_cast<std::size_t>(
            std::lower_bound(races.begin(), races.end(), start, [](const ModelRace& r, int32_t d) { return r.day < d; }) -
            races.begin());
        const std::span<const ModelRace> training = races.subspan(0, before);
        // Below 50 counted races the month is not fitted and its races go to unrated. The training
        // list only grows, so once a month can be fitted the later ones can too.
        const bool can_fit = counted_races(training) >= 50;
        if (can_fit) {
            // refits counts the fits made, not calendar months, so the weight is chosen before
            // fits 1, 13, 25 and so on; months too thin to fit do not move the count.
            if (out.refits % 12 == 0) {
                std::string ridge_split;
                std::vector<std::pair<double, double>> trials;
                bool stopped = false;
                ridge = choose_ridge(training, ridge_split, trials, stopped);
                if (stopped) return out.stopped = true, out;
            }
            const PlainFit f = fit_on(training, ridge, theta);
            current = f.model;
            // A fit that did not converge still rates its month and starts the next fit; it is
            // only counted below.
            theta = f.fit.theta;
            ++out.refits;
            out.not_converged += f.fit.status != stats::Status::converged;
        }
        // races[k] lies in this month, so at least one race is consumed and the outer loop moves
        // on.
        for (; in_dates(k) && races[k].day < end; ++k) {
            if (can_fit) take(races[k], current);
            else ++out.unrated;
        }
    }
    if (options.progress) options.progress(1.0);
    return out;
}

ModelFigures model_figures(const ModelReport& report, const market::ReportOptions& options) {
    // The model's chance is the line: beta held at 1 on ln p_model.
    BetaFit held;
    held.status = FitStatus::converged;
    held.beta = 1;
    std::vector<RaceOutcome> before, after;
    // A race on the split day itself goes to the second part. Without a split all races go there
    // and the first part stays empty.
    for (const RaceOutcome& race : report.races)
        (options.split_day && race.day < *options.split_day ? before : after).push_back(race);
    int counted_after = 0;
    for (const RaceOutcome& race : after) counted_after += counted(race);
    ModelFigures out;
    // Beta is held and not estimated from these races, so the number of races passed is raised to
    // min_fit_races when fewer are counted.
    out.record = record_report_on(after, held, std::max(min_fit_races, counted_after), report.unclassed + report.unrated);
    // With a split the coefficients come from the earlier races and are judged on the later ones;
    // without one the same races serve for both. The 1.0 is the same held beta as in the record.
    out.fits = market::fit_market(options.split_day ? before : after, 1.0);
    out.figures = market::market_figures(after, out.fits);
    out.before = static_cast<int>(before.size());
    out.after = static_cast<int>(after.size());
    return out;
}

std::vector<std::string> model_report_lines(const ModelReport& report, const market::ReportOptions& options) {
    const ModelFigures f = model_figures(report, options);
    const RecordReport& record = f.record;
    const market::MarketFits& fits = f.fits;
    const market::MarketFigures& figures = f.figures;
    std::vector<std::string> out;
    if (options.split_day)
        out.push_back("split: " + options.split_date + " (coefficients fitted on the " +
                      std::to_string(f.before) + " races before it; figures over the " +
                      std::to_string(f.after) + " races from it on)");
    std::vector<std::string> bins;
    // From the first line beginning "bin," on, every remaining line is held back, so the table is
    // printed after the market and stakes lines.
    for (const std::string& line : record_lines(record)) {
        if (line.rfind("beta:", 0) == 0 || line.rfind("beta_se:", 0) == 0) continue;  // no beta: the model's own chance
        if (line.rfind("bin,", 0) == 0 || !bins.empty()) bins.push_back(line);
        else out.push_back(line);
    }
    const std::vector<std::string> market = market::market_lines(fits, figures);
    out.insert(out.end(), market.begin(), market.end());
    // The replay gets all rated races with the split day, or 0 without a split, rather than the
    // later part alone.
    if (options.stakes) {
        const std::vector<std::string> stakes = market::replay_lines(
            options.settings, market::replay_stakes(report.races, options.settings, options.split_day.value_or(0)));
        out.insert(out.end(), stakes.begin(), stakes.end());
    }
    out.insert(out.end(), bins.begin(), bins.end());
    out.push_back("no_form_dogs: " + std::to_string(report.no_form_dogs));
    out.push_back("model_refits: " + std::to_string(report.refits));
    if (report.not_converged) out.push_back("model_refits_not_converged: " + std::to_string(report.not_converged));
    out.push_back("unrated_races: " + std::to_string(report.unrated));
    return out;
}

}  // namespace fitting
