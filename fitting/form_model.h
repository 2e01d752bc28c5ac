// The form model: a conditional logit on the features of form_features.h,
// beside the formula's rating.
//
// A runner's score is sum_f coefficient_f x z_f, z_f its feature
// standardised on the training races ((x - mean) / sd; 0 when missing), and
// its chance exp(score) / the sum over the field (Bolton and Chapman 1986;
// Benter 1994).  The fit maximises the winners' log-likelihood less a ridge
// 1/2 x weight x races x sum coefficient^2 with the one solver of stats/;
// the weight is the one of model_ridge_weights whose fit on the training
// races before their own 80% split date predicts the training races after
// it best.  Standard errors come from the information matrix.
#pragma once
#include <array>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "../engine/fair_odds.h"
#include "../model/formula_set.h"
#include "../platform/result.h"
#include "../stats/choice.h"
#include "form_features.h"

namespace fitting {

inline constexpr double model_ridge_weights[] = {1, 0.1, 0.01, 1e-3, 1e-4};

struct FormModel {
    std::array<double, feature_count> mean{}, sd{}, coefficient{}, se{};
    // Per feature, how its standard error reads: "" a number, else "at
    // bound", "no information", "fixed" (left out of the fit).
    std::array<std::string, feature_count> se_note{};
};

// The standardised value of a feature; 0 when missing.
double standardised(const FormModel& m, int feature, double raw);
// A runner's score and a field's chances (in the order given).
double model_score(const FormModel& m, const std::array<float, feature_count>& raw);
std::vector<double> model_chances(const FormModel& m, std::span<const std::array<float, feature_count>> field);
// Every figure a model rates with (means, sds, coefficients): what a cache
// of the model's results compares.
std::vector<double> model_key(const FormModel& m);

// ---- the races of the history, with each runner's features ----------------

struct ModelRunner {
    std::array<float, feature_count> x{};  // NaN: missing
    int box = 0;
    std::string dog;
    int finish = 0;    // 0: ran and did not finish
    double price = 0;  // decimal odds; 0 none
    int rating = 0;    // the formula's rating 1 from the form Build a Race from History gives
    bool no_form = false;
};

struct ModelRace {
    int32_t day = 0;
    std::string track, race_key;
    int race_no = 0;
    std::vector<ModelRunner> runners;  // in box order
    RaceOutcome outcome() const;       // the formula's ratings, finishes and prices
};

struct ModelRaces {
    std::vector<ModelRace> races;  // every race with a class from first_day to last_day, in date order
    int unclassed = 0;             // races of the dates whose grade has no class
    int partial = 0;               // races of the dates held in part (form guides' rows only), left out
    bool stopped = false;
    std::string error;  // the history could not be read
};

// The races from first_day to last_day of a snapshot holding at least their
// days, each runner's features from its runs before the race's day and its
// formula rating under the set (0 without one).
ModelRaces model_races(const history::RunsSnapshot& h, const FormulaSet* formula, int32_t first_day,
                       int32_t last_day, const std::function<bool(double)>& progress = {});

// ---- the fit ----------------------------------------------------------------

// A fit's figures on a list of races: the counted ones (engine's counted()).
struct ModelRecord {
    int races = 0;
    double log_likelihood = 0, null_log_likelihood = 0, pseudo_r2 = 0;
    int top_pick_wins = 0;
    double top_pick_win_rate = 0;
};
ModelRecord model_record(const FormModel& m, std::span<const ModelRace> races);

struct ModelFitOptions {
    std::string split;  // YYYY-MM-DD; empty: the date after the first 70% of the counted races
    std::function<bool(double)> progress;
    bool leave_out = true;  // the test log-likelihood lost without each feature (one refit each)
};

struct ModelFit {
    std::string error;  // too few races, ...
    bool stopped = false;
    std::string split;
    int training = 0, test = 0;
    double ridge_weight = 0;
    std::string ridge_split;
    std::vector<std::pair<double, double>> ridge_trials;  // weight, inner test log-likelihood
    FormModel model;
    stats::Status status = stats::Status::no_data;
    int iterations = 0;
    ModelRecord model_training, model_test;
    RecordReport formula_test;  // the formula's rating on the test races, its beta fitted on the training races
    std::array<double, feature_count> lost{};  // test log-likelihood lost without the feature
};

// The model fitted on the counted races before the split and judged on
// those on or after it.
ModelFit fit_form_model(std::span<const ModelRace> races, const ModelFitOptions& options);

// The fit of a model on races [a, b) of a list in date order with a ridge
// weight (per race), from a start (empty: zeros); `model` gets the means,
// sds and coefficients.
struct PlainFit {
    FormModel model;
    stats::Fit fit;
};
FormModel standards_of(std::span<const ModelRace> races);  // the means and sds of the counted races' runners
stats::ChoiceSets choice_sets(std::span<const ModelRace> races, const FormModel& standards);
PlainFit fit_sets(const stats::ChoiceSets& sets, const FormModel& standards, double ridge_weight,
                  const std::vector<double>& start = {}, const std::vector<int>& left_out = {},
                  const stats::Progress& progress = {});
PlainFit fit_on(std::span<const ModelRace> races, double ridge_weight, const std::vector<double>& start = {},
                const std::vector<int>& left_out = {}, const FormModel* standards = nullptr,
                const stats::Progress& progress = {});
// The ridge weight chosen on the races' own time-ordered 80% split: the
// trials, and the weight.
double choose_ridge(std::span<const ModelRace> races, std::string& ridge_split,
                    std::vector<std::pair<double, double>>& trials, bool& stopped,
                    const std::function<bool(double)>& progress = {});

// The lines of `racecard --model-fit`, "key: value" and CSV tables.
std::vector<std::string> model_fit_lines(const ModelFit& fit);

// ---- the model file -------------------------------------------------------

// CSV: feature,mean,sd,coefficient,se (the se a number or its note).
std::string model_file_text(const FormModel& m);
Result<FormModel> parse_model_file(std::string_view text);
Result<FormModel> read_model_file(const std::string& path);
Result<> write_model_file(const std::string& path, const FormModel& m);

// The model chosen for a folder, as its active formula set is: the file
// named by the folder's model.cfg (one line).  "" when none is chosen.
inline constexpr const char* model_choice_file = "model.cfg";
std::string chosen_model_file(const std::string& folder);
Result<> choose_model_file(const std::string& folder, const std::string& file);
Result<> clear_model_choice(const std::string& folder);

}  // namespace fitting
