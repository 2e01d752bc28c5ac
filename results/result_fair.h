// The fair-odds screen: the race in memory's dogs in ranked order with their
// chance on the line, the fair price, the price entered, the edge and the
// overlay mark; and the beta of the line with where it comes from.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "../engine/card.h"
#include "../engine/fair_odds.h"
#include "../market/kelly.h"
#include "../market/market_record.h"
#include "../model/dog.h"

extern const char* const fair_screen_header;  // the window's title bar: the column names
// The same with the form model's chance in the chance column ("Model").
extern const char* const fair_model_header;

// One line per dog of a ranked field under fair_screen_header: box, name, rating 1,
// chance, fair price, price (blank when not known), edge and "OVERLAY" where
// the edge is above 0; a scratched dog shows SCRATCHED and no chance.  With
// `model` (each dog's chance under the form model, in the order of `ranked`;
// no_probability for a scratched dog) the chance is the model's; rating 1
// stays the formula's.
std::vector<std::string> fair_lines(std::span<const DogRecord> ranked, double beta,
                                    std::span<const double> model = {});

// The beta of the folder's line and where it comes from, e.g. "Beta 0.02 per
// rating point: the default (12 counted races in this folder, 30 needed)."
std::string beta_text(const RecordReport& report);


// A percentage as "%+N.1f" without a minus sign on a value that rounds to 0.
std::string signed_percent(double share, int width);

// The layout of a race with a price for every dog not scratched: the board's
// and the blended chance beside the rating-only one, and each dog's stake.
extern const char* const market_screen_header;
// The same with the form model's chance in place of the rating-only line ("Mdl %").
extern const char* const market_model_header;

struct MarketFairLines {
    std::vector<std::string> lines;  // one per ranked dog, under market_screen_header
    bool blend = false;              // the edges, overlays and stakes are on the blend
    std::string no_bet;              // why the line is not staked on (market::no_bet_reason), or ""
    int bets = 0;
    double staked = 0;
};

// Box, name, rating 1, chance and fair price on the rating-only line, the
// board's chance, the blended chance and fair price ("-" without a blend),
// the price, the edge (price x chance - 1 on the blend when in use, else on
// the rating-only line) with "*" above 0 (an overlay), and the stake of the
// Kelly rule (blank for none, and for every dog when the line cannot be
// staked on: no_bet says why).  A scratched dog shows SCRATCHED.  The name
// is shown_name's.  With `model` (as fair_lines takes it) and the form
// model's fits (fitting/model_line), the chance and fair price are the
// model's, the blend and the stakes on its line.
MarketFairLines market_fair_lines(std::span<const DogRecord> ranked, const market::MarketFits& fits,
                                  const market::StakeSettings& settings, std::span<const double> model = {});

// What row 22 says of the stakes: "No bet: the line is not fitted: 0
// races, 30 needed.", "No bet: no dog has value at these prices." or "Stakes: 2 bets, 7.50 of a bank of 100.00 (Kelly x 0.25,
// cap 5%)."
std::string stakes_text(const MarketFairLines& lines, const market::StakeSettings& settings);

// The screen over the race in memory (with dogs); a key goes back.  A race
// with a price for every dog not scratched gets the market layout, any other
// the rating-only one.  The lines are fits (their rating-only beta and blend);
// `source` names them when they are the run history's (results/race_lines.h),
// else folder_report tells of the folder's beta.  With `model` (each dog's
// chance under the form model `model_file`, the race in memory ranked:
// rank_race's order) and the model's fits, the chances are the model's and
// row 2 names it.
void show_fair_odds(const RecordReport& folder_report, const market::MarketFits& fits,
                    const market::StakeSettings& settings, const std::string& source = "",
                    std::span<const double> model = {}, const std::string& model_file = "");
