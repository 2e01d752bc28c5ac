// Fitting a formula set to past races: the points of a starting set chosen
// by maximum likelihood on the earlier races, tried on the later ones.
//
// The races are taken in date order; the split date is the date of the
// first race after the first 70% of them (or the date given).  Races before
// it are the training races, races on or after it the test races, so a day
// never straddles the split.  On the training races beta and the points
// (conditional_logit.h) are fitted inside the formula editor's ranges with
// the turns held at one point per position, the ridge pulling towards the
// starting set.  The ridge's weight is the one of ridge_weights whose fit on
// the training races before their own 80% split date predicts the training
// races after it best.  The fitted points are rounded to whole points (the
// speed points to hundredths) and make the fitted set; the thresholds, the
// speed baseline, the class tables and the time weights stay the starting
// set's, its custom variables go out of use and its multipliers become 1.
//
// Beside it, the free fit: the same ridge, no ranges, and the turns' own
// weight in points per position at the fitted beta, which shows what the
// formula's fixed turn weight costs.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "conditional_logit.h"
#include "past_race.h"

namespace fitting {

inline constexpr int min_training_races = 50;
inline constexpr int min_test_races = 10;
inline constexpr double ridge_weights[] = {1000, 100, 10, 1, 0.1, 0.01, 1e-3, 1e-4};

// beta, the scale of the points in the logit, is kept at least this far
// from 0 (a tenth of the default beta).  At beta = 0 every point's slope
// vanishes and the fit could not leave a start whose rating says nothing;
// held here the points still feel the races, and beta rises from it as
// soon as the points they move make the rating predict.
inline constexpr double beta_floor = default_beta / 10;

// A race as the fit keeps it: each runner's features under the starting
// set's thresholds (rating_points.h), its rating under the starting set as
// it is, its finish and its price.
struct FitRunner {
    DogFeatures features;
    int16_t start_rating = 0;
    int16_t finish = 0;
    float price = 0;
};
struct FitRace {
    std::string date;  // YYYY-MM-DD
    std::vector<FitRunner> runners;
};

// The race of forms as the fit keeps it.
FitRace fit_race(const PastRace& race, const FormulaSet& start);

// A set's record on a list of races with the set's own ratings (rate_dog),
// the line's beta fitted on the training races.
struct SetRecord {
    int races = 0;
    double log_likelihood = 0;
    double null_log_likelihood = 0;  // sum of ln(1 / runners)
    double pseudo_r2 = 0;
    int top_pick_wins = 0;
    int roi_bets = 0;  // races whose top pick has a price above 1
    double top_pick_roi = 0;
    double beta = 0, beta_se = 0;
};

struct SetFitOptions {
    std::string split;                     // YYYY-MM-DD; empty: after the first 70% of the races
    std::function<bool(double)> progress;  // the fraction done; false stops the fit
    int max_iterations = 100;              // Newton steps in each of the fits, at most
};

struct SetFit {
    std::string error;  // why there is no fit; "" when there is one
    bool stopped = false;
    std::string split;
    int training = 0, test = 0;
    double ridge_weight = 0;
    std::string ridge_split;                              // "" when no later day was there to choose on
    std::vector<std::pair<double, double>> ridge_trials;  // weight, log-likelihood after the ridge split
    SetRecord start_training, start_test, fitted_training, fitted_test;
    LogitFit fit;  // beta and the points before rounding
    double fit_test_log_likelihood = 0;
    double rounding_cost = 0;  // fit_test_log_likelihood less the fitted set's test log-likelihood
    LogitFit free_fit;         // x[0] the beta it was held at, x[1 + turn_weight] the turns' weight
    double free_test_log_likelihood = 0;
    std::vector<double> start_points, rounded_points;
    bool start_made_plain = false;  // the starting set had custom variables in use or a multiplier not 1
    FormulaSet fitted;              // the fitted set, with the starting set's stamp

    // What the fit says, in one line: what changed ("12 points moved; test
    // log-likelihood +2.3, se 1.3"), that nothing did, or that it did not
    // converge.  `changed`: some point moved by more than its standard
    // error and rounds to another value than the start's.
    std::string verdict;
    bool changed = false;
    int points_moved = 0;
    double test_gain = 0, test_gain_se = 0;  // fitted less start test log-likelihood, its se over the test races
    bool converged() const { return fit.status == stats::Status::converged; }
};

// The fit; a race counts when at least 2 dogs ran and exactly one won.
// No races, too few on either side of the split: `error` says so.
SetFit fit_formula_set(std::vector<FitRace> races, const FormulaSet& start, const SetFitOptions& options = {});
SetFit fit_formula_set(const std::vector<PastRace>& races, const FormulaSet& start, const SetFitOptions& options = {});

// The report: "verdict: " and its line first, then "key: value" lines
// (fit_status among them) and, as CSV lines under their headers, the
// ridge's trials, the two sets side by side and every point (a point at its
// bound or with no information says so in place of its standard error).
std::vector<std::string> fit_report_lines(const SetFit& fit);

// The record of the set on the races at beta (the log-likelihood at beta;
// beta and beta_se as given).
SetRecord set_record(const std::vector<RaceOutcome>& races, double beta, double beta_se);

// Writes the set as the formula file at `path` with the stamp and, as the
// formula editor saves a set, the file's name ("NAME.DML") as its
// description, atomically.
bool write_fitted_set(const std::string& path, const std::string& file_name, FormulaSet formula_set,
                      const std::string& stamp, std::string& error);

}  // namespace fitting
