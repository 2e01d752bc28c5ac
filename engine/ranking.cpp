#include "ranking.h"

#include <algorithm>
#include <utility>

#include "../model/records.h"
#include "../runtime/dates.h"
#include "../runtime/numtext.h"

const char* const odds_table[21] = {"",     " 7-5", " 9-5", " 2-1", " 5-2", " 3-1", " 4-1",
                                    " 5-1", " 8-1", "10-1", "10-1", "10-1", "10-1", "10-1",
                                    "10-1", "10-1", "10-1", "10-1", "10-1", "10-1", "10-1"};
const char* const rank_header = "   DOG                            RATING  SX WT  CL   LAY   ODDS BF KN SH";


// Adjacent swaps of strictly smaller ratings: the order of equal (and of
// incomparable) ratings stays as entered.
static void rank_by_rating(std::vector<DogRecord>::iterator first, std::vector<DogRecord>::iterator last) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        // Testing j against last first lets an empty group through, since j + 1 is formed only
        // when j is a real element.
        for (auto j = first; j != last && j + 1 != last; ++j) {
            if (j->rating1 < (j + 1)->rating1) {
                std::swap(*j, *(j + 1));  // the whole record, scored flag included
                swapped = true;
            }
        }
    }
}

std::vector<DogRecord> ranked_order(std::vector<DogRecord> dogs) {
    // The partition is stable, so entered order survives inside both groups. They are then ranked
    // apart, which keeps a highly rated scratched dog below the runners.
    const auto scratched =
        std::stable_partition(dogs.begin(), dogs.end(), [](const DogRecord& d) { return !d.result.scratched; });
    rank_by_rating(dogs.begin(), scratched);
    rank_by_rating(scratched, dogs.end());
    return dogs;
}

// The estimates of a field of dogs none of which is scratched.
static std::vector<std::string> field_odds(const std::vector<const DogRecord*>& ranked) {
    const std::size_t n = ranked.size();
    float d = n >= 2 ? ranked[0]->rating1 - ranked[1]->rating1 : 0.0f;
    int first = 3, second = 4, k = 5;
    // The gap tests run from small to large and a later match overwrites an earlier one, so their
    // order matters. A gap of 12 gives 2-1, 3-1 and then 4-1 for third place; a gap of 20 gives
    // 7-5, 5-2 and 3-1.
    if (d == 0) first = 3, second = 3, k = 5;
    if (d >= 10) first = 3, second = 5, k = 6;
    if (d >= 15) first = 2, second = 4, k = 5;
    if (d >= 20) first = 1, second = 4, k = 5;
    std::vector<std::string> odds(n < 2 ? 2 : n);
    odds[0] = odds_table[first];
    odds[1] = odds_table[second];
    for (std::size_t i = 2; i < n; ++i) {
        odds[i] = odds_table[k];
        // The index moves on only when the next rating differs, so tied dogs from third place down
        // share an estimate. The limit of 20 keeps it inside odds_table.
        if (i + 1 < n && ranked[i]->rating1 != ranked[i + 1]->rating1 && k < 20) ++k;
    }
    return odds;
}

std::vector<std::string> odds_estimates(const std::vector<DogRecord>& ranked) {
    std::vector<const DogRecord*> running;
    for (const DogRecord& d : ranked)
        if (!d.result.scratched) running.push_back(&d);
    const std::vector<std::string> running_odds = field_odds(running);
    if (running.size() == ranked.size()) return running_odds;
    // Each dog not scratched takes the next estimate of the field without
    // the scratched ones; past the last dog the field's own entries stay.
    std::vector<std::string> odds = running_odds;
    odds.resize(std::max<std::size_t>(ranked.size(), 2));
    std::size_t next = 0;
    for (std::size_t i = 0; i < ranked.size(); ++i)
        odds[i] = ranked[i].result.scratched ? scratched_odds : running_odds[next++];
    return odds;
}

// A number right-aligned in n columns with its sign.  A positive number
// with more than n digits keeps its last n; a negative one that does not fit
// shows the most negative value that does ("-99" in three columns).
static std::string right(long v, std::size_t n) {
    std::string s = std::to_string(v);
    // This comes before the cut below, which would turn -1234 into "234" and lose the sign.
    if (v < 0 && s.size() > n) s = "-" + std::string(n - 1, '9');
    if (s.size() > n) s = s.substr(s.size() - n);
    return std::string(n - s.size(), ' ') + s;
}

const char* class_letter(const DogRecord& d) {
    if (d.race_class == d.high_class) return "S";
    return d.high_class < d.race_class ? "D" : "U";
}

std::string layoff_text(const DogRecord& d, std::string_view race_date, int32_t race_day) {
    if (!date_entered(d.last_raced) || !date_entered(race_date)) return "     ";
    long layoff = long(race_day) - DAYNUM(key_mmddyy(d.last_raced));
    // The clamp keeps the number within four columns, so the text is five characters, as the blank
    // result is. A layoff of 20 days has no star, 21 has one.
    return right(layoff > 9999 ? 9999 : (layoff < -999 ? -999 : layoff), 4) + (layoff > 20 ? "*" : " ");
}

std::string ranked_line(const DogRecord& d, std::string_view odds, std::string_view race_date, int32_t race_day) {
    std::string s;
    s += right(d.box, 2) + (d.result.scratched ? scratch_mark : ' ');
    s += fixed_text(d.dog_name, 29) + " ";
    s += right(cint(d.rating1), 3) + "-" + right(cint(d.rating2), 3);
    s += d.scored_flag == 0 ? "x " : "  ";
    s += fixed_text(d.sex, 1);
    // A dog without form has weight 0: it takes the column of a two-digit
    // weight so the columns after it stay under their headings.
    s += d.weight == 0 ? "  0" : num_text(d.weight);
    s += std::string("   ") + class_letter(d) + "  ";
    s += layoff_text(d, race_date, race_day);
    s += "  " + fixed_text(odds, 4);
    s += "  " + fixed_text(d.beaten_fav, 1) + "  " + fixed_text(d.top_kennel, 1) + "  " + fixed_text(d.shipper, 1);
    return s;
}

RankedRace rank_race(const RaceView& race_value) {
    RankedRace r;
    r.dogs = ranked_order(std::vector<DogRecord>(race_value.dogs.begin(), race_value.dogs.end()));
    // The odds list is at least as long as the dog list, so indexing it by dog position in the
    // loop below stays in range.
    r.odds = odds_estimates(r.dogs);
    r.race_day = DAYNUM(key_mmddyy(race_value.race_date));
    for (std::size_t i = 0; i < r.dogs.size(); ++i)
        r.lines.push_back(ranked_line(r.dogs[i], r.odds[i], race_value.race_date, r.race_day));
    return r;
}

// --- the race in memory ----------------------------------------------------

static std::vector<DogRecord> dogs_in_memory() {
    return std::vector<DogRecord>(dog_table + 1, dog_table + 1 + race.dog_count);
}

void SORTDOGS() {
    std::vector<DogRecord> ranked = ranked_order(dogs_in_memory());
    for (std::size_t i = 0; i < ranked.size(); ++i) dog_table[i + 1] = std::move(ranked[i]);
}

void SETODDS() {
    // The table must already be ranked. At least two entries come back, so dog_odds[2] is written
    // even for a single dog.
    std::vector<std::string> odds = odds_estimates(dogs_in_memory());
    for (std::size_t i = 0; i < odds.size(); ++i) dog_odds[i + 1] = odds[i];
}

std::string rank_line_of(int i) {
    return ranked_line(dog_table[i], dog_odds[i], race.race_date, race.race_day);
}

void BUILDRNK() {
    // Odds and race_day both come before the loop, because rank_line_of reads them from memory.
    SETODDS();
    race.race_day = DAYNUM(key_mmddyy(race.race_date));
    for (int i = 1; i <= race.dog_count; ++i) rank_line[i] = rank_line_of(i);
}

void DELDOG(int16_t position) {
    // Ranked order is lost: deleting place 2 of 6 puts the sixth dog in slot 2.
    std::swap(dog_table[position], dog_table[race.dog_count]);
}
