#include "card.h"

#include "../platform/numtext.h"
#include "ranking.h"
#include "rating.h"

RaceData scored_race(RaceData race, const FormulaSet& set, bool stored) {
    for (DogRecord& dog : race.dogs) {
        if (stored) {
            dog.scored_flag = race.race_stamp.value_or("") == set.formula_stamp ? 1 : 0;
            continue;
        }
        const DogRatings r = rate_dog(working_copy(dog), set);
        dog.rating1 = r.rating1;
        dog.rating2 = r.rating2;
        dog.scored_flag = 1;
    }
    return race;
}

std::string card_title(const RaceData& race) {
    return "Dog Rankings for " + rtrim(race.track_name) + " " + rtrim(race.race_date) + " No." + num_text(race.race_no);
}

std::vector<std::string> card_lines(const RaceData& race) {
    const RankedRace ranked = rank_race(race);
    std::vector<std::string> lines{card_title(race), rank_header};
    lines.insert(lines.end(), ranked.lines.begin(), ranked.lines.end());
    return lines;
}
