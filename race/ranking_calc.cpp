// The computing half of the ranked list: the sort, the odds estimate, the
// rankings lines and deleting a dog.
#include <string>
#include <utility>

#include "../model/records.h"
#include "../platform/dates.h"
#include "../platform/numtext.h"
#include "rankings.h"

const char* const odds_table[21] = {"",     " 7-5", " 9-5", " 2-1", " 5-2", " 3-1", " 4-1",
                                    " 5-1", " 8-1", "10-1", "10-1", "10-1", "10-1", "10-1",
                                    "10-1", "10-1", "10-1", "10-1", "10-1", "10-1", "10-1"};
const char* const rank_header = "   DOG                            RATING  SX WT  CL   LAY   ODDS BF KN SH";
const char* const dog_menu_text[4] = {"", "View/Update Entry", "Delete Entry", "Return to Menu"};

std::string rank_line[31];
std::string dog_odds[31];
int16_t rank_sel = 0;

void SORTDOGS() {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int j = 1; j < race.dog_count; ++j) {
            if (dog_table[j].rating1 < dog_table[j + 1].rating1) {
                std::swap(dog_table[j], dog_table[j + 1]);  // the whole record, scored flag included
                swapped = true;
            }
        }
    }
}

void SETODDS() {
    int n = race.dog_count;
    // A single dog has no rival: the missing second rating counts as a gap
    // of 0, so the dog gets " 2-1" whatever lies past the last position.
    float d = n >= 2 ? dog_table[1].rating1 - dog_table[2].rating1 : 0.0f;
    int first = 3, second = 4, k = 5;
    if (d == 0) first = 3, second = 3, k = 5;
    if (d >= 10) first = 3, second = 5, k = 6;
    if (d >= 15) first = 2, second = 4, k = 5;
    if (d >= 20) first = 1, second = 4, k = 5;
    dog_odds[1] = odds_table[first];
    dog_odds[2] = odds_table[second];
    for (int i = 3; i <= n; ++i) {
        dog_odds[i] = odds_table[k];
        if (i < n && dog_table[i].rating1 != dog_table[i + 1].rating1 && k < 20) ++k;
    }
}

// A number right-aligned in n columns with its sign.  A positive number
// with more than n digits keeps its last n; a negative one that does not fit
// shows the most negative value that does ("-99" in three columns).
static std::string right(long v, std::size_t n) {
    std::string s = std::to_string(v);
    if (v < 0 && s.size() > n) s = "-" + std::string(n - 1, '9');
    if (s.size() > n) s = s.substr(s.size() - n);
    return std::string(n - s.size(), ' ') + s;
}

static const char* class_move(const DogRecord& d) {
    if (d.race_class == d.high_class) return "S";
    return d.high_class < d.race_class ? "D" : "U";
}

// The layoff in four columns and its mark: "*" after more than 20 days.  A
// dog whose last race (or a race whose date) is not entered has no layoff:
// the columns stay blank.
static std::string layoff_text(const DogRecord& d) {
    if (!date_entered(d.last_raced) || !date_entered(race.race_date)) return "     ";
    long layoff = long(race.race_day) - DAYNUM(key_mmddyy(d.last_raced));
    return right(layoff > 9999 ? 9999 : (layoff < -999 ? -999 : layoff), 4) + (layoff > 20 ? "*" : " ");
}

std::string rank_line_of(int i) {
    const DogRecord& d = dog_table[i];
    std::string s;
    s += right(d.box, 2) + " ";
    s += fixed_text(d.dog_name, 29) + " ";
    s += right(cint(d.rating1), 3) + "-" + right(cint(d.rating2), 3);
    s += d.scored_flag == 0 ? "x " : "  ";
    s += fixed_text(d.sex, 1);
    s += num_text(d.weight);
    s += std::string("   ") + class_move(d) + "  ";
    s += layoff_text(d);
    s += "  " + fixed_text(dog_odds[i], 4);
    s += "  " + fixed_text(d.beaten_fav, 1) + "  " + fixed_text(d.top_kennel, 1) + "  " + fixed_text(d.shipper, 1);
    return s;
}

void BUILDRNK() {
    SETODDS();
    race.race_day = DAYNUM(key_mmddyy(race.race_date));
    for (int i = 1; i <= race.dog_count; ++i) rank_line[i] = rank_line_of(i);
}

void DELDOG(int16_t position) {
    std::swap(dog_table[position], dog_table[race.dog_count]);
}
