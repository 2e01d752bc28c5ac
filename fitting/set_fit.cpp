/*
 * Fits the formula's points to past races by a ridge-weighted logit and compares the fitted set
 * with the starting one on later races. Each race is reduced once to features and a starting
 * rating; the features feed the solver, and whole-number ratings from the same features feed the
 * records. Throughout, a parameter vector holds beta at index 0 and point p at 1 + p. The races
 * are kept in date order, so one index parts training from test. The solver sees the test races
 * only to be scored on them, never to fit. The report and the file writer work from the finished
 * result.
 */
#include "set_fit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "../engine/formula.h"
#include "../engine/rating.h"
#include "../runtime/numtext.h"

namespace fitting {

namespace {

// A dead heat for first gives two winners, so such a race is left out as one without a winner is.
bool counts(const FitRace& race) {
    int winners = 0;
    for (const FitRunner& r : race.runners) winners += r.finish == 1;
    return race.runners.size() >= 2 && winners == 1;
}

// The races from `from` to `to` as the solver's choice sets (choice_sets of
// conditional_logit.h, built without the FieldSet between).
stats::ChoiceSets fields_of(const std::vector<FitRace>& races, std::size_t from, std::size_t to) {
    stats::ChoiceSets sets;
    sets.parameters = parameter_count;
    // Large enough for a dog's features, of which DogFeatures holds at most 9.
    stats::Entry row[10];
    for (std::size_t r = from; r < to; ++r) {
        sets.begin_set();
        for (const FitRunner& runner : races[r].runners) {
            const DogFeatures& d = runner.features;
            // Shifted by one because parameter 0 is beta.
            for (int k = 0; k < d.count; ++k) row[k] = {static_cast<uint32_t>(1 + d.index[k]), d.value[k]};
            // The fixed points belong to no parameter, so they go in beside the row.
            sets.add(row, d.count, d.fixed, runner.finish == 1);
        }
    }
    return sets;
}

// The races as the record counts them, rated with the starting set as it
// is (no points given) or with a plain sum of these points.
std::vector<RaceOutcome> outcomes(const std::vector<FitRace>& races, std::size_t from, std::size_t to,
                                  const std::vector<double>* points) {
    std::vector<RaceOutcome> out;
    out.reserve(to - from);
    for (std::size_t r = from; r < to; ++r) {
        RaceOutcome o;
        for (const FitRunner& runner : races[r].runners) {
            RunnerOutcome d;
            // The starting rating comes from the set with its multipliers and custom variables, if
            // it has them; the other is the rounded plain sum, as a saved set would rate.
            d.rating = points ? plain_rating(runner.features, *points) : runner.start_rating;
            d.finish = runner.finish;
            d.price = runner.price;
            o.runners.push_back(d);
        }
        out.push_back(std::move(o));
    }
    return out;
}

// The formula's problem with beta kept from 0 (beta_floor).
LogitProblem scaled_problem(const std::vector<double>& centre, double weight) {
    LogitProblem pr = formula_problem(centre, weight);
    pr.low[0] = beta_floor;
    return pr;
}

// The index of the first race dated on or after `date` (races in date order).
std::size_t first_on_or_after(const std::vector<FitRace>& races, std::size_t from, std::size_t to,
                              const std::string& date) {
    // Dates are YYYY-MM-DD, so comparing them as text orders them by day: "2024-09-30" comes
    // before "2024-10-01". Gives `to` when no race is that late.
    return std::lower_bound(races.begin() + from, races.begin() + to, date,
                            [](const FitRace& r, const std::string& d) { return r.date < d; }) -
           races.begin();
}

// The records of a set on the training and the test races, the beta fitted
// on the training races (the default beta when the fit finds none).
std::pair<SetRecord, SetRecord> records(const std::vector<FitRace>& races, std::size_t split,
                                        const std::vector<double>* points) {
    std::vector<RaceOutcome> training = outcomes(races, 0, split, points);
    std::vector<RaceOutcome> test = outcomes(races, split, races.size(), points);
    // Only the training races set beta; the test record reuses it, so the test stays a forecast.
    const BetaFit b = fit_beta(training);
    const double beta = b.status == FitStatus::converged ? b.beta : default_beta;
    // 0 marks a default beta, and the report then leaves the field empty.
    const double se = b.status == FitStatus::converged ? b.beta_se : 0;
    return {set_record(training, beta, se), set_record(test, beta, se)};
}

// The test races' log-likelihood per race with the starting set and the
// fitted one (each at its training beta): the gain and its standard error.
std::pair<double, double> test_gain(const std::vector<FitRace>& races, std::size_t split, const SetFit& f) {
    const std::vector<RaceOutcome> before = outcomes(races, split, races.size(), nullptr);
    const std::vector<RaceOutcome> after = outcomes(races, split, races.size(), &f.rounded_points);
    std::vector<double> d;
    for (std::size_t r = 0; r < before.size(); ++r) {
        // Both lists hold the same races and finishes in the same order, so one winner's index
        // serves both.
        const int w = winner_of(before[r]);
        if (w < 0) continue;
        d.push_back(std::log(fair_probabilities(after[r], f.fitted_training.beta)[w]) -
                    std::log(fair_probabilities(before[r], f.start_training.beta)[w]));
    }
    double sum = 0, squares = 0;
    for (double v : d) sum += v;
    const double mean = d.empty() ? 0 : sum / double(d.size());
    for (double v : d) squares += (v - mean) * (v - mean);
    // The standard error of the sum, not of the mean: the sample variance times the number of
    // races, under the root. Gains of 0.1 and 0.3 sum to 0.4 with squares 0.02, so the error is
    // sqrt(0.02 / 1 * 2) = 0.2. A single race has no spread to measure and gives 0.
    const double se = d.size() > 1 ? std::sqrt(squares / double(d.size() - 1) * double(d.size())) : 0;
    return {sum, se};
}

std::string number(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    // A small negative can round to zero: -0.04 at one decimal prints "-0.0" and is told as "0.0".
    if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string significant(double v) {
    char buf[64];
    // Six significant digits, so small betas keep their figures: 0.0123456789 gives 0.0123457.
    std::snprintf(buf, sizeof buf, "%.6g", v);
    return std::string(buf) == "-0" ? "0" : buf;
}

}  // namespace

// Scores a set's ratings at a given beta; the beta is taken as it is, not fitted here. Races
// without a winner by winner_of add nothing.
SetRecord set_record(const std::vector<RaceOutcome>& races, double beta, double beta_se) {
    SetRecord rec;
    rec.beta = beta;
    rec.beta_se = beta_se;
    double returned = 0;
    for (const RaceOutcome& race : races) {
        const int w = winner_of(race);
        if (w < 0) continue;
        ++rec.races;
        rec.log_likelihood += std::log(fair_probabilities(race, beta)[w]);
        // The yardstick is an equal chance for each runner: with six left, ln(1/6) = -1.792.
        rec.null_log_likelihood += std::log(1.0 / runners_left(race));
        const RunnerOutcome& pick = race.runners[top_pick(race)];
        rec.top_pick_wins += pick.finish == 1;
        // A pick without a usable price still counts in the win rate but is no bet, so the return
        // rests on fewer races than the rate may.
        if (pick.price > 1) {
            ++rec.roi_bets;
            if (pick.finish == 1) returned += pick.price;
        }
    }
    // 0 means no better than equal chances: a log-likelihood of -150 against -179.2 gives 1 -
    // 0.837 = 0.163.
    if (rec.races > 0) rec.pseudo_r2 = 1.0 - rec.log_likelihood / rec.null_log_likelihood;
    // Decimal odds include the stake, hence the minus 1: four bets with one winner at 3.5 give 3.5
    // / 4 - 1 = -0.125.
    if (rec.roi_bets > 0) rec.top_pick_roi = returned / rec.roi_bets - 1.0;
    return rec;
}

// The features follow the plain form of the set, which the solver can express as a sum, while the
// starting rating follows the set as given. The starting record is therefore that of the real set.
FitRace fit_race(const PastRace& race, const FormulaSet& start) {
    const FormulaSet plain = as_plain_sum(start);
    FitRace out;
    out.date = race.date;
    for (const PastRunner& r : race.runners) {
        FitRunner f;
        f.features = dog_features(r.form, plain);
        f.start_rating = rate_dog(r.form, start).rating1;
        f.finish = static_cast<int16_t>(r.finish);
        f.price = static_cast<float>(r.price);
        out.runners.push_back(f);
    }
    return out;
}

// Reduces each race to its features first, then fits as the overload below does.
SetFit fit_formula_set(const std::vector<PastRace>& races, const FormulaSet& start, const SetFitOptions& options) {
    std::vector<FitRace> kept;
    kept.reserve(races.size());
    for (const PastRace& r : races) kept.push_back(fit_race(r, start));
    return fit_formula_set(std::move(kept), start, options);
}

// Works in a fixed order: filter and sort, split by date, choose the ridge's weight inside the
// training races, fit on all of them, fit again without ranges, then round and compare. An error
// or a stop returns early with the later fields unset, so check those before reading the result.
SetFit fit_formula_set(std::vector<FitRace> races, const FormulaSet& start, const SetFitOptions& options) {
    SetFit out;
    // Done before the split, so that its shares and minimum counts are of usable races only.
    races.erase(std::remove_if(races.begin(), races.end(), [](const FitRace& r) { return !counts(r); }), races.end());
    std::stable_sort(races.begin(), races.end(), [](const FitRace& a, const FitRace& b) { return a.date < b.date; });
    if (races.empty()) {
        out.error = "no race to fit: none has at least 2 runners and one winner";
        return out;
    }
    // With 1000 races the default is the date of the one at index 700. Because the split is a
    // date, that whole day goes to the test side and training may hold fewer than 700.
    out.split = options.split.empty() ? races[races.size() * 7 / 10].date : options.split;
    const std::size_t split = first_on_or_after(races, 0, races.size(), out.split);
    out.training = static_cast<int>(split);
    out.test = static_cast<int>(races.size() - split);
    if (out.training < min_training_races || out.test < min_test_races) {
        out.error = "too few races to fit: " + std::to_string(out.training) + " before " + out.split + " and " +
                    std::to_string(out.test) + " on or after it (at least " + std::to_string(min_training_races) +
                    " and " + std::to_string(min_test_races) + " are needed)";
        return out;
    }

    // The points are fitted from the plain form, so the fitted set never has the custom variables
    // or multipliers back.
    const FormulaSet plain = as_plain_sum(start);
    out.start_made_plain = !(plain == start);
    out.start_points = points_of(plain);

    // Progress: the ridge's trials, the fit, the free fit, each counted as
    // up to 12 iterations.
    const int phases = static_cast<int>(std::size(ridge_weights)) + 2;
    int phase = 0;
    // The phase is copied when the callback is made, so ask for it before raising `phase`.
    // Iteration 6 of phase 2 tells 2.5 / phases, and iterations past 12 add nothing.
    auto progress_of = [&](int) -> FitProgress {
        if (!options.progress) return {};
        return
            [&, at = phase](int iteration) { return options.progress((at + std::min(iteration, 12) / 12.0) / phases); };
    };

    // The ridge's weight, on the training races' own split.
    const std::size_t inner =
        split * 8 / 10 < split ? first_on_or_after(races, 0, split, races[split * 8 / 10].date) : split;
    std::vector<double> x(parameter_count);
    x[0] = default_beta;
    for (int p = 0; p < point_count; ++p) x[1 + p] = out.start_points[p];
    {
        // beta of the starting points, the start of every fit
        LogitProblem held = formula_problem(out.start_points, 0);
        held.low[0] = beta_floor;
        // Equal bounds pin the points where they start, which leaves beta as the only parameter to
        // move; with no distance from the centre there is nothing for a ridge to weigh.
        for (int p = 0; p < point_count; ++p) held.low[1 + p] = held.high[1 + p] = out.start_points[p];
        const stats::ChoiceSets all = fields_of(races, 0, split);
        x = fit_logit(all, held, x).x;
    }
    std::vector<double> chosen = x;
    // Stands when the training races cannot be parted by date, for instance when they all fall on
    // one day.
    out.ridge_weight = 1;
    if (inner > 0 && inner < split) {
        out.ridge_split = races[inner].date;
        const stats::ChoiceSets fit_on = fields_of(races, 0, inner), judge_on = fields_of(races, inner, split);
        double best = -INFINITY;
        // Each weight starts from the solution of the one before, which is nearer than the
        // starting points.
        std::vector<double> path = x;
        for (double weight : ridge_weights) {
            LogitFit f = fit_logit(fit_on, scaled_problem(out.start_points, weight), path, progress_of(0),
                                   options.max_iterations);
            ++phase;
            if (f.stopped) {
                out.stopped = true;
                return out;
            }
            path = f.x;
            // Judged on the later training races, which this trial's fit did not see; the test
            // races take no part in the choice.
            const double judged = log_likelihood(judge_on, f.x);
            out.ridge_trials.emplace_back(weight, judged);
            // Strictly greater, so of equal trials the earlier weight stays. The winner's solution
            // also becomes the start of the main fit.
            if (judged > best) best = judged, out.ridge_weight = weight, chosen = f.x;
        }
    } else {
        // The skipped trials still count as phases, so the progress keeps its scale.
        phase += static_cast<int>(std::size(ridge_weights));
    }

    // The main fit takes the whole training side, including the races the trials were judged on.
    const stats::ChoiceSets training = fields_of(races, 0, split), test = fields_of(races, split, races.size());
    out.fit = fit_logit(training, scaled_problem(out.start_points, out.ridge_weight), chosen, progress_of(0),
                        options.max_iterations);
    ++phase;
    if (out.fit.stopped) {
        out.stopped = true;
        return out;
    }
    out.fit_test_log_likelihood = log_likelihood(test, out.fit.x);

    // The free fit: no ranges, the turns' weight free, beta held.
    LogitProblem free = formula_problem(out.start_points, out.ridge_weight);
    // The turns' weight of 1 normally sets the scale of the points. Once it is free, doubling beta
    // and halving the points would give the same chances, so beta is held. A beta near 0 would
    // leave the points without effect, hence the default then.
    const double held_beta = out.fit.x[0] > 1e-6 ? out.fit.x[0] : default_beta;
    free.low[0] = free.high[0] = held_beta;
    // Bounds this wide stand for no range; the loop covers the turns' weight too.
    for (int p = 0; p < point_count; ++p) free.low[1 + p] = -1e6, free.high[1 + p] = 1e6;
    std::vector<double> from = out.fit.x;
    from[0] = held_beta;
    out.free_fit = fit_logit(training, free, from, progress_of(0), options.max_iterations);
    ++phase;
    if (out.free_fit.stopped) {
        out.stopped = true;
        return out;
    }
    out.free_test_log_likelihood = log_likelihood(test, out.free_fit.x);

    std::vector<double> fitted_points(out.fit.x.begin() + 1, out.fit.x.end());
    out.fitted = with_points(plain, fitted_points);
    // Read back from the set, so the records rate with the points after rounding and range limits,
    // not with the solver's figures.
    out.rounded_points = points_of(out.fitted);

    std::tie(out.start_training, out.start_test) = records(races, split, nullptr);
    std::tie(out.fitted_training, out.fitted_test) = records(races, split, &out.rounded_points);
    // Positive when the rounded set, with its own beta, does worse on the test races than the
    // exact solution.
    out.rounding_cost = out.fit_test_log_likelihood - out.fitted_test.log_likelihood;

    for (int p = 0; p < point_count; ++p) {
        if (p == turn_weight) continue;
        const double moved = std::fabs(out.fit.x[1 + p] - out.start_points[p]);
        // Both tests must hold. A point going from 3 to 3.4 with an error of 0.3 has moved enough,
        // but rounds back to 3 and is not counted.
        out.points_moved += moved > out.fit.se[1 + p] && out.rounded_points[p] != out.start_points[p];
    }
    out.changed = out.points_moved > 0;
    // Needs both training records and the rounded points, so it comes after them.
    std::tie(out.test_gain, out.test_gain_se) = test_gain(races, split, out);
    if (!out.converged())
        out.verdict = std::string("the fit did not converge (") + stats::status_text(out.fit.status) +
                      "): the set is not saved unless asked again";
    else if (!out.changed)
        out.verdict = "the history gives no reason to change the set: no point moved by more than its standard error";
    else
        out.verdict = std::to_string(out.points_moved) + (out.points_moved == 1 ? " point" : " points") +
                      " moved; test log-likelihood " + (out.test_gain >= 0 ? "+" : "") + number(out.test_gain, 1) +
                      ", se " + number(out.test_gain_se, 1);
    if (options.progress) options.progress(1.0);
    return out;
}

// A standard error as the report prints it: "at bound" or "no information"
// where the fit gives none.
std::string se_of(const LogitFit& fit, int parameter, int decimals) {
    // Falls through to the number when the fit has no estimate kind for the parameter; negative
    // `decimals` asks for significant digits instead.
    const std::size_t k = static_cast<std::size_t>(parameter);
    if (k < fit.estimate.size() && (fit.estimate[k] == stats::Estimate::at_bound ||
                                    fit.estimate[k] == stats::Estimate::no_information))
        return stats::estimate_text(fit.estimate[k]);
    return decimals < 0 ? significant(fit.se[k]) : number(fit.se[k], decimals);
}

// Takes only a fit that ran to its end, as it indexes the solutions and point lists without
// checking their size.
std::vector<std::string> fit_report_lines(const SetFit& f) {
    std::vector<std::string> out;
    out.push_back("verdict: " + f.verdict);
    out.push_back(std::string("fit_status: ") + stats::status_text(f.fit.status));
    out.push_back("points_moved: " + std::to_string(f.points_moved));
    out.push_back("test_gain: " + number(f.test_gain, 1));
    out.push_back("test_gain_se: " + number(f.test_gain_se, 1));
    out.push_back("races: " + std::to_string(f.training + f.test));
    out.push_back("split: " + f.split);
    out.push_back("training_races: " + std::to_string(f.training));
    out.push_back("test_races: " + std::to_string(f.test));
    out.push_back("ridge_weight: " + significant(f.ridge_weight));
    if (!f.ridge_split.empty()) {
        out.push_back("ridge_split: " + f.ridge_split);
        out.push_back("ridge,log_likelihood");
        for (const auto& [weight, ll] : f.ridge_trials) out.push_back(significant(weight) + "," + number(ll, 1));
    }
    if (f.start_made_plain) out.push_back("note: the fitted set has no custom variable in use and every multiplier 1");
    // The order must match the column names of the measure line below.
    const SetRecord* cols[4] = {&f.start_training, &f.fitted_training, &f.start_test, &f.fitted_test};
    auto row = [&](const std::string& name, auto value) {
        std::string line = name;
        for (const SetRecord* c : cols) line += "," + value(*c);
        out.push_back(line);
    };
    out.push_back("measure,start_training,fitted_training,start_test,fitted_test");
    row("races", [](const SetRecord& c) { return std::to_string(c.races); });
    row("log_likelihood", [](const SetRecord& c) { return number(c.log_likelihood, 1); });
    row("pseudo_r2", [](const SetRecord& c) { return number(c.pseudo_r2, 4); });
    row("top_pick_win_rate", [](const SetRecord& c) { return number(double(c.top_pick_wins) / c.races, 4); });
    // Without a priced pick the field stays empty, since 0 would read as breaking even.
    row("top_pick_roi", [](const SetRecord& c) { return c.roi_bets ? number(c.top_pick_roi, 4) : std::string(); });
    row("beta", [](const SetRecord& c) { return significant(c.beta); });
    row("beta_se", [](const SetRecord& c) { return c.beta_se > 0 ? significant(c.beta_se) : std::string(); });
    out.push_back("fit_beta: " + significant(f.fit.x[0]));
    out.push_back("fit_beta_se: " + se_of(f.fit, 0, -1));
    out.push_back("fit_test_log_likelihood: " + number(f.fit_test_log_likelihood, 1));
    out.push_back("rounding_cost: " + number(f.rounding_cost, 1));
    out.push_back("free_test_log_likelihood: " + number(f.free_test_log_likelihood, 1));
    out.push_back("free_beta: " + significant(f.free_fit.x[0]));
    out.push_back("turn_weight: " + number(f.free_fit.x[1 + turn_weight], 3));
    out.push_back("turn_weight_se: " + se_of(f.free_fit, 1 + turn_weight, 3));
    if (f.free_fit.status != stats::Status::converged)
        out.push_back(std::string("free_fit_status: ") + stats::status_text(f.free_fit.status));
    out.push_back("point,start,fitted,se,rounded");
    for (int p = 0; p < point_count; ++p) {
        if (p == turn_weight) continue;
        // The decimals follow each member's grain, while the fitted value keeps three so that the
        // effect of rounding shows.
        const int decimals = p == speed_mult ? 2 : 0;
        out.push_back(point_name(p) + "," + number(f.start_points[p], decimals) + "," + number(f.fit.x[1 + p], 3) +
                      "," + se_of(f.fit, 1 + p, 3) + "," + number(f.rounded_points[p], decimals));
    }
    return out;
}

// The set is taken by value, so the stamp goes on the copy written and the caller's set keeps its
// own.
bool write_fitted_set(const std::string& path, const std::string& file_name, FormulaSet formula_set,
                      const std::string& stamp, std::string& error) {
    formula_set.formula_stamp = stamp;
    return write_formula_file(path, formula_set, fixed_text(file_name, 27), error);
}

}  // namespace fitting
