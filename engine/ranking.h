// The ranked list of a race: the order by rating, the odds estimate, the
// layoff, the class letter and the line of each dog; as functions of a
// race value, and as the procedures over the race in memory.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "../model/dog.h"
#include "../model/race.h"
#include "../model/session.h"

extern const char* const odds_table[21];  // [1..20]
extern const char* const rank_header;     // the rankings header line

// A scratched dog (its result says so) keeps its line in the ranked list:
// its odds columns read scratched_odds and the column between its box and
// its name holds scratch_mark (a blank for every other dog).
inline constexpr const char* scratched_odds = " SCR";
inline constexpr char scratch_mark = '*';

// The dogs by first rating, highest first; equal ratings keep their order.
// Scratched dogs come after every dog not scratched, ranked the same way
// among themselves.
std::vector<DogRecord> ranked_order(std::vector<DogRecord> dogs);

// The odds estimate of each place of a ranked field (entry 0 the first
// place), never fewer than two entries: a field of one dog has no rival,
// the missing second rating counts as a gap of 0.  The estimates are those
// of the field without its scratched dogs, which get scratched_odds.
std::vector<std::string> odds_estimates(const std::vector<DogRecord>& ranked);

// "S" same class, "D" down in class, "U" up in class.
const char* class_letter(const DogRecord& dog);

// The layoff in four columns and its mark ("*" after more than 20 days);
// blank when the dog's last race or the race date is not entered.
std::string layoff_text(const DogRecord& dog, std::string_view race_date, int32_t race_day);

// The line of one dog in the ranked list (with its scratch mark).
std::string ranked_line(const DogRecord& dog, std::string_view odds, std::string_view race_date, int32_t race_day);

// A race ranked: its dogs in ranked order, their odds and their lines
// (entry i of each for place i + 1), and the day number of the race date.
struct RankedRace {
    std::vector<DogRecord> dogs;
    std::vector<std::string> odds;
    std::vector<std::string> lines;
    int32_t race_day = 0;
};
RankedRace rank_race(const RaceView& race);

// --- the race in memory ----------------------------------------------------

inline std::string (&rank_line)[TABLE_SIZE] = session.rankings.rank_line;  // [1..30]
inline std::string (&dog_odds)[TABLE_SIZE] = session.rankings.dog_odds;    // [1..]

void SORTDOGS();                // dog_table[1..dog_count] into ranked order (scratched dogs last)
void SETODDS();                 // dog_odds of the ranked dog table (scratched_odds for a scratched dog)
void BUILDRNK();                // SETODDS, race_day, rank_line[1..dog_count]
void DELDOG(int16_t position);  // swaps with the last dog; the caller decrements dog_count

// The rankings line of position i (after SETODDS and with race_day set).
std::string rank_line_of(int i);
