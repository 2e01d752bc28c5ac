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

std::vector<std::string> printed_card_lines(const RaceData& race, std::string_view stamp, std::string_view when) {
    std::vector<std::string> lines = card_lines(race);
    lines.emplace_back();
    lines.push_back("Formula Set: " + std::string(stamp));
    lines.push_back("Printed: " + std::string(when));
    return lines;
}

std::string printed_card_job(const std::vector<std::string>& lines) {
    std::string job;
    for (const std::string& line : lines) job += line + "\r\n";
    return job + "\f";
}
