// A race's card against the market: the blended columns of the fair card,
// and the race's places, forecasts and tricasts with their fair prices, on
// the lines fitted over its folder's races (market/).
#pragma once
#include <span>
#include <string>
#include <vector>

#include "../engine/card.h"
#include "../market/harville.h"
#include "../market/kelly.h"
#include "../market/market_record.h"

// With the form model's line (fitting/model_line: fits with form_model set),
// each function below that takes `model` is given the model's chance of each
// dog of the race ranked (rank_race's order; no_probability for a scratched
// dog), and its line is the model's: the rating-only chance is the model's,
// the blend is on ln p_model.  An empty `model` is the formula's rating.

// The race's outcome with each runner's rating ln p_model, `model` in the
// outcome's order (a scratched dog keeps rating 0; a chance that underflows
// is held at the smallest ln a double gives); with no `model`, the outcome
// as it is.
RaceOutcome model_outcome(RaceOutcome race, std::span<const double> model);

// The header of the form model's columns, after the card's others.
inline constexpr const char* model_header = "  MODEL   PRICE";

// The form model's columns closing a card's lines (the title, the header,
// a ranked line per dog, then what follows): model_header after the header
// and each dog's chance and fair price (fair_columns of `model`, in ranked
// order; nothing for no_probability) after the longest of those lines.
void append_model_columns(std::vector<std::string>& lines, std::span<const double> model);

// The header of the blended columns, appended after fair_header.
inline constexpr const char* blend_header = "   BOARD   BLEND   BFAIR";

// Whether the card of this scored race shows the blended columns: the blend
// is in use for the folder and every dog not scratched has a price.
bool card_has_blend(const RaceView& race, const market::MarketFits& fits);

// card_lines with the fair columns on the folder's line; with a blend each
// dog not scratched also gets its board chance, blended chance and blended
// fair price ("  %6.3f  %6.3f  %6.2f", "-" for a price over 999,999).
// Without a blend the lines are exactly card_lines(race, {true, rating_beta}).
// With `model` (the form model's chances, `fits` its line's), the fair
// columns stay the formula's line of `formula_beta`, the blend columns are
// the model's blend, and model_header with each dog's chance under the
// model and its fair price (fair_columns) close the lines after the longest
// of them, as the plain card has them.
std::vector<std::string> market_card_lines(const RaceView& race, const market::MarketFits& fits,
                                           std::span<const double> model = {}, double formula_beta = default_beta);

// A race's stakes on its line in force, as the Fair Odds Line shows them:
// none on a race with a dog not scratched without a price, none on a line
// that cannot be staked on (market::no_bet_reason), else the Kelly stakes
// of the settings (with their commission).
struct RaceStakes {
    bool blend = false;
    std::vector<double> line;    // the line in force
    std::string no_bet;          // why nothing is staked ("" when the stakes are the Kelly rule's)
    std::vector<double> stakes;  // in money, per dog in the race's order
    int bets = 0;
    double staked = 0;
};
RaceStakes race_stakes(const RaceOutcome& race, const market::MarketFits& fits, const market::StakeSettings& settings);

// The lines of `racecard --fair --stakes` after the card: a blank line, the
// settings, then each ranked dog's box, name and stake ("-" for none), or
// "No bet: REASON." when nothing may be staked; the reason "no dog has
// value at these prices" when no stake comes out.
std::vector<std::string> stake_lines(const RaceView& race, const market::MarketFits& fits,
                                     const market::StakeSettings& settings, std::span<const double> model = {});

// A race's places and exotic bets.  Indexes are places in `ranked`.
struct RaceExotics {
    std::vector<DogRecord> ranked;  // the race's dogs in ranked order
    bool blend = false;             // the win line is the blend (else the rating-only line)
    std::vector<double> win;        // the win line, no_probability for a scratched dog
    market::Discounts discounts;
    market::PlaceChances places;
    std::vector<market::Exotic> forecasts, tricasts;  // the likeliest, likeliest first
};
RaceExotics race_exotics(const RaceView& race, const market::MarketFits& fits, int count = 10);
RaceExotics race_exotics(const RaceView& race, const market::MarketFits& fits, std::span<const double> model,
                         int count = 10);

// Each ranked runner's name in a bet (entry i for place i + 1 of `ranked`):
// its box; where other dogs of the race have the same box (more than eight
// dogs), the box and the initials of its name ("8RR", "8IH") when they
// tell the dogs of that box apart, else as many first letters of the name
// as do ("8SwiftR", "8SwiftI"); dogs whose names have the same letters, the
// box and the place in the ranked list ("8#3").
std::vector<std::string> runner_labels(const std::vector<DogRecord>& ranked);

// "1-8" or "1-8-3": the runners of an exotic bet in order, by runner_labels.
std::string exotic_label(const RaceExotics& exotics, const market::Exotic& bet);

// The widest of a list's labels, at least `least` columns.
int exotic_label_width(const RaceExotics& exotics, const std::vector<market::Exotic>& bets, int least);

// Where the win line and the places come from, one line each; on a form
// model's fits "Model only: a dog of this race has no price." and the like.
std::string win_line_source(const market::MarketFits& fits, bool blend, const std::string& plus_minus = "+-");
std::string places_source(const market::MarketFits& fits, const std::string& plus_minus = "+-");

// The lines of `racecard --exotics`: the title, the two sources, each dog's
// win, top-two and top-three chance, then the forecasts and the tricasts
// with chance and fair price.
std::vector<std::string> exotics_lines(const RaceView& race, const market::MarketFits& fits,
                                       std::span<const double> model = {});

// A fair price as the screens and cards print it in `width` columns with 2
// decimals, "-" when there is none or it does not fit.
std::string fair_price_text(double chance, int width);
