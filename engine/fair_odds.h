// The fair-odds line and the formula's record: ratings turned into win
// probabilities by a conditional logit, p_i = exp(beta r_i) / sum_j exp(beta r_j)
// over the dogs not scratched, the maximum-likelihood beta of past races,
// overlays against entered prices, and the record report.
//
// Everything here works on plain values (a rating, a finishing position, a
// price and a scratch mark per dog), so it does not depend on the race tables.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../stats/choice.h"

struct RunnerOutcome {
    double rating = 0;       // rating 1
    int finish = 0;          // finishing position 1-16; 0 = not known or did not finish
    double price = 0;        // decimal odds (returned per 1 staked); 0 = not known
    bool scratched = false;  // a scratched dog gets no probability and is never the top pick
};

struct RaceOutcome {
    std::vector<RunnerOutcome> runners;  // in the file's dog order
    int32_t day = 0;                     // the day number of the race date (model/days.h); 0 = not known
};

// The beta used when fewer than min_fit_races races count.  It brings the
// line close to the fixed odds the ranked list gives by place (" 7-5" ..
// "10-1", by the gap between the first two and by rank after them): each
// field's odds a-b read as b / (a + b) and scaled to sum to 1 (the table
// holds about 50% over-round), then the beta of least squares between those
// and the line's probabilities (tools/default_beta.py):
//   - the demonstration race (ratings 126 118 114 89 85 84 81 58):  0.0205
//     (RMS gap 0.0168 per dog; 0.057 at beta 0);
//   - 1,000 fields (500 of 6, 500 of 8 dogs) of whole ratings drawn from a
//     normal law with the demonstration race's spread (SD 22.9): 0.0178
//     (RMS gap 0.0239; 0.0249 at 0.02).
// Between the two, 0.02 per rating point: a 10-point edge is a factor 1.22.
inline constexpr double default_beta = 0.02;
inline constexpr int min_fit_races = 30;

// |beta| never passes this bound while fitting (per rating point: at 100 a
// gap of one point is a factor e^100).  A fit that runs into it is diverging.
inline constexpr double beta_cap = 100;

// The probability of a scratched dog, which has none.
inline constexpr double no_probability = -1;

// Each dog's probability on the line with this beta, in the order given;
// scratched dogs get no_probability and the rest share 1.  An infinite beta
// gives the dogs with the highest rating (lowest for -inf) equal shares and
// the others 0.  With every dog scratched, every entry is no_probability.
std::vector<double> fair_probabilities(const std::vector<double>& ratings, const std::vector<bool>& scratched,
                                       double beta);
std::vector<double> fair_probabilities(const RaceOutcome& race, double beta);

// The fair price of a probability as decimal odds, 1 / p; 0 when p is not a
// probability above 0 (a scratched dog, or a dog the line gives nothing).
double fair_price(double p);

// The edge of a price against the line, price * p - 1 (0.25 = 25%), when a
// price is entered (above 0) and the dog has a probability; else none.
std::optional<double> overlay_edge(double price, double p);
inline bool is_overlay(const std::optional<double>& edge) {
    return edge && *edge > 0;
}

// A race counts for the record when exactly one dog not scratched finished
// first and at least 2 dogs are not scratched.
bool counted(const RaceOutcome& race);
int runners_left(const RaceOutcome& race);  // dogs not scratched
// The dogs not scratched in position 1: more than one in a dead heat for first.
int winners(const RaceOutcome& race);
// A race with a dead heat for first and at least 2 dogs not scratched: it
// does not count, but its top pick's bet is settled (price / winners).
bool dead_heat_for_first(const RaceOutcome& race);
// The index of the winner of a counted race (the dog not scratched in position 1), else -1.
int winner_of(const RaceOutcome& race);
// The dog not scratched with the highest rating; a tie goes to the first in
// order.  -1 when every dog is scratched.
int top_pick(const RaceOutcome& race);

// How a fit ended: the solver's status (stats/choice.h).  no_races: no
// counted race, there is no beta; diverging: the likelihood keeps rising
// toward beta = +inf or -inf (the winner always had the highest, or always
// the lowest, rating); flat: every counted race had all its dogs rated
// alike, beta tells nothing; not_converged (iteration limit) and stalled:
// the solver stopped short of the maximum.
using FitStatus = stats::Status;

struct BetaFit {
    FitStatus status = FitStatus::no_races;
    double beta = 0;            // +inf / -inf when diverging, 0 when flat or no races
    double beta_se = 0;         // 1 / sqrt(Fisher information); inf when diverging or flat
    double log_likelihood = 0;  // sum of ln p(winner) at beta (the limit when diverging)
    int iterations = 0;
};

// The maximum-likelihood beta over the counted races of the list (others are
// ignored), by the solver of stats/ from beta = 0, with |beta| held within
// beta_cap (reaching it is diverging).
BetaFit fit_beta(const std::vector<RaceOutcome>& races);

// The beta of the line shown for a folder: the fitted one when at least
// min_fit_races races count and the fit converged, else default_beta.
double line_beta(int races, const BetaFit& fit);

struct ProbabilityBin {
    double low = 0, high = 0;  // [low, high); the last bin is [0.5, 1]
    int dogs = 0;              // dogs not scratched of the counted races
    double expected = 0;       // the sum of their p on the line
    int wins = 0;              // how many of them finished first
};

struct RecordReport {
    int races = 0;    // counted races
    int skipped = 0;  // race files read but not counted
    int dead_heats = 0;  // of the skipped: races with a dead heat for first
    int top_pick_wins = 0;
    double top_pick_win_rate = 0;
    double chance_win_rate = 0;  // mean of 1 / (dogs not scratched)
    int roi_bets = 0;            // counted and dead-heat races whose top pick has a price above 1
    double top_pick_roi = 0;     // a top pick in a dead heat returns its price / the dogs that dead-heated
    BetaFit fit;
    double null_log_likelihood = 0;  // sum of ln(1 / dogs not scratched)
    double pseudo_r2 = 0;
    double bin_beta = 0;  // the beta the bins were worked out with: line_beta()
    std::array<ProbabilityBin, 6> bins{};
};

// The record of a list of races.  Races of the list that do not count add to
// skipped, on top of unread_files (files the caller could not read, e.g.
// damaged ones).  The bins use line_beta(), the line the user is shown.
RecordReport record_report(const std::vector<RaceOutcome>& races, int unread_files = 0);

// The record of a list of races on a line fitted elsewhere (on other races,
// `fit_races` of them counted): the fit's beta and standard error are kept,
// its log-likelihood is that of these races at its beta, and the bins use
// line_beta(fit_races, fit).
RecordReport record_report_on(const std::vector<RaceOutcome>& races, const BetaFit& fit, int fit_races,
                              int unread_files = 0);

// The report as the lines of `racecard --report`, each "key: value" (the bins
// as CSV lines under "bin,dogs,expected,actual"), without line ends.  A line
// whose value would divide by zero is left out: with no counted race the
// rates, top_pick_roi and the four fit lines; with no roi bet top_pick_roi.
// A diverging fit prints "beta: inf" (or "-inf") and "beta_se: inf", with the
// log-likelihood and pseudo_r2 of the limit; a flat one "beta: 0" and "beta_se: inf".
// A fit that did not converge adds "fit_status: " and how it ended after them.
std::vector<std::string> record_lines(const RecordReport& report);

// Number formats of the reports: "%.Nf" and "%.Ng", never "-0" (a value
// that rounds to zero has no minus sign); infinities as "inf" and "-inf".
std::string fixed_figure(double v, int decimals);
std::string significant_figure(double v, int digits);
