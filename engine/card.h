// The ranked card of a race: its dogs scored (or taken as stored) and the
// lines of the rankings screen, as racecard prints them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "../model/formula_set.h"
#include "../model/race.h"

// The race with every dog scored again with the formula set, or, with
// `stored`, its ratings as the file holds them (scored when the race's stamp
// is the set's, as after loading a race).
RaceData scored_race(RaceData race, const FormulaSet& set, bool stored);

// "Dog Rankings for TRACK DATE No. N", the title of the ranked card.
std::string card_title(const RaceData& race);

// The card: the title, the rankings header, then one ranked line per dog.
std::vector<std::string> card_lines(const RaceData& race);

// The card as it is printed: the lines of card_lines, a blank line, the
// formula stamp the rankings were made with and when it was printed.
std::vector<std::string> printed_card_lines(const RaceData& race, std::string_view stamp, std::string_view when);

// The printed card as one printer job: CP437 lines with CR LF, then a form feed.
std::string printed_card_job(const std::vector<std::string>& lines);
