// The ranked card of a race: its dogs scored (or taken as stored) and the
// lines of the rankings screen, as racecard prints them, with the fair-odds
// columns when asked for; and a race as the plain outcome the fair-odds line
// and the record work on.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../model/formula_set.h"
#include "../model/race.h"
#include "fair_odds.h"

// The race with every dog scored again with the formula set, or, with
// `stored`, its ratings as the file holds them (scored when the race's stamp
// is the set's, as after loading a race).
RaceData scored_race(RaceData race, const FormulaSet& set, bool stored);

// The dog's name as the fair-odds screens and the rankings' model layout
// show it, without the box that many names begin with ("1 Velvet Rocket" of
// box 1 is "Velvet Rocket").
std::string shown_name(const DogRecord& dog);

// "Dog Rankings for TRACK DATE No. N", the title of the ranked card.
std::string card_title(const RaceView& race);

// What the card shows besides the rankings lines.  The default is the card
// exactly as the rankings screen has it.
struct CardOptions {
    bool fair = false;           // the fair-odds columns after each ranked line
    double beta = default_beta;  // the line they are worked out on
};

// The header of the fair-odds columns, appended to rank_header.
inline constexpr const char* fair_header = "   PROB    FAIR";

// A dog's probability and fair price as the card appends them to its line:
// "  0.254    3.94" (probability 3 decimals, price 1/p 2 decimals, right
// aligned in 5 and 6 columns after two blanks each); a dog the line gives
// (almost) nothing shows "-" as its price.  Nothing for no_probability
// (a scratched dog).
std::string fair_columns(double p);

// The card: the title, the rankings header, then one ranked line per dog;
// with options.fair each dog not scratched gets fair_columns() of its
// probability on the line (after blanks up to the length of rank_header),
// and the header fair_header.
std::vector<std::string> card_lines(const RaceView& race, const CardOptions& options = {});

// The race as the fair-odds line and the record see it: each dog's rating 1
// and result, in the race's dog order.
RaceOutcome race_outcome(const RaceView& race);

// Each dog's probability on the line with this beta, in the order of `dogs`
// (the ranked order, say); no_probability for a scratched dog.
std::vector<double> dog_probabilities(std::span<const DogRecord> dogs, double beta);

// The card as it is printed: the lines of card_lines, a blank line, the
// formula stamp the rankings were made with and when it was printed.
std::vector<std::string> printed_card_lines(const RaceView& race, std::string_view stamp, std::string_view when,
                                            const CardOptions& options = {});

// The printed card as one printer job: CP437 lines with CR LF, then a form feed.
std::string printed_card_job(const std::vector<std::string>& lines);
