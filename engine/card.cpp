/*
 * Turns a race into ranked text for the screen and the printer, and into the plain values the
 * fair-odds code takes. Scoring has to come first where it is wanted, since the card functions
 * here never rate a dog themselves. The printed card is the screen's lines with a footer. Win
 * chances are worked out over the dogs in ranked order, so that each lands on its own dog's line.
 */
#include "card.h"

#include <cstdio>
#include <string_view>

#include "../model/days.h"
#include "../platform/dosfile.h"
#include "../runtime/numtext.h"
#include "ranking.h"
#include "rating.h"

RaceData scored_race(RaceData race, const FormulaSet& set, bool stored) {
    for (DogRecord& dog : race.dogs) {
        if (stored) {
            // Stored ratings stay untouched and only the flag is set anew; a race without a stamp
            // is compared as an empty text.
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

std::string card_title(const RaceView& race) {
    return "Dog Rankings for " + rtrim(race.track_name) + " " + rtrim(race.race_date) + " No." + num_text(race.race_no);
}

std::string shown_name(const DogRecord& dog) {
    std::string name = rtrim(dog.dog_name);
    // The blank is part of the prefix: for box 1, "1 Star" becomes "Star" but "10 Star" keeps its
    // number.
    const std::string box = std::to_string(dog.box) + " ";
    if (name.size() > box.size() && name.compare(0, box.size(), box) == 0) name = ltrim(name.substr(box.size()));
    return name;
}

std::string fair_columns(double p) {
    if (p == no_probability) return std::string();
    char buf[64];
    const double price = fair_price(p);
    // A price of 0 (no chance at all) or of a million and more shows as a dash: p = 0.0000001
    // prints as 0.000 and "-".
    if (price > 0 && price < 1e6)
        std::snprintf(buf, sizeof buf, "  %5.3f  %6.2f", p, price);
    else
        std::snprintf(buf, sizeof buf, "  %5.3f  %6s", p, "-");
    return buf;
}

std::vector<std::string> card_lines(const RaceView& race, const CardOptions& options) {
    const RankedRace ranked = rank_race(race);
    std::vector<std::string> lines{card_title(race), rank_header};
    lines.insert(lines.end(), ranked.lines.begin(), ranked.lines.end());
    if (options.fair) {
        lines[1] += fair_header;
        // Worked out on ranked.dogs, not race.dogs: entry i belongs to lines[i + 2], below the
        // title and the header.
        const std::vector<double> p = dog_probabilities(ranked.dogs, options.beta);
        // The columns start after the header's last column, under their titles.
        const std::size_t start = std::string_view(rank_header).size();
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (p[i] == no_probability) continue;
            std::string& line = lines[i + 2];
            // Short lines are padded so the columns align; a longer one is never cut.
            if (line.size() < start) line.resize(start, ' ');
            line += fair_columns(p[i]);
        }
    }
    return lines;
}

std::vector<std::string> printed_card_lines(const RaceView& race, std::string_view stamp, std::string_view when,
                                            const CardOptions& options) {
    std::vector<std::string> lines = card_lines(race, options);
    lines.emplace_back();
    lines.push_back("Formula Set: " + std::string(stamp));
    lines.push_back("Printed: " + std::string(when));
    return lines;
}

std::string printed_card_job(const std::vector<std::string>& lines) {
    return text_file_bytes(lines) + "\f";
}

RaceOutcome race_outcome(const RaceView& race) {
    RaceOutcome outcome;
    outcome.runners.reserve(race.dogs.size());
    for (const DogRecord& d : race.dogs)
        outcome.runners.push_back({d.rating1, d.result.finish, d.result.price, d.result.scratched});
    outcome.day = DAYNUM(key_mmddyy(race.race_date));
    return outcome;
}

std::vector<double> dog_probabilities(std::span<const DogRecord> dogs, double beta) {
    std::vector<double> ratings;
    std::vector<bool> scratched;
    // Both vectors grow together, one entry per dog, so an index means the same dog in each.
    for (const DogRecord& d : dogs) {
        ratings.push_back(d.rating1);
        scratched.push_back(d.result.scratched);
    }
    return fair_probabilities(ratings, scratched, beta);
}
