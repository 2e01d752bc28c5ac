/*
 * Turns a view into a RaceData owning its strings and dogs, so it can outlive what was viewed.
 */
#include "race.h"

RaceData race_copy(const RaceView& race) {
    RaceData r;
    r.track_name = race.track_name;
    if (race.race_stamp) r.race_stamp = std::string(*race.race_stamp);
    r.race_date = race.race_date;
    r.race_no = race.race_no;
    r.comments = race.comments;
    r.dogs.assign(race.dogs.begin(), race.dogs.end());
    r.has_result = race.has_result;
    return r;
}
