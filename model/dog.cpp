#include "dog.h"

#include "../runtime/numtext.h"

WorkingDog working_copy(const DogRecord& r) {
    WorkingDog w;
    w.dog_name = r.dog_name;
    w.sex = r.sex;
    w.weight = cint(r.weight);
    for (int k = 1; k <= 4; ++k) w.times[k] = r.times[k];
    w.high_class = cint(r.high_class);
    w.box = r.box;
    w.inside_count = r.inside_count;
    w.outside_count = r.outside_count;
    w.race_class = cint(r.race_class);
    for (int k = 1; k <= 4; ++k) w.turns[k] = r.turns[k];
    w.beaten_fav = r.beaten_fav;
    w.top_kennel = r.top_kennel;
    w.last_raced = r.last_raced;
    w.shipper = r.shipper;
    w.rating1 = cint(r.rating1);
    w.rating2 = cint(r.rating2);
    for (int k = 1; k <= 3; ++k) {
        w.custom_yn[k] = r.custom_yn[k];
        w.custom_num[k] = r.custom_num[k];
    }
    return w;
}

DogRecord stored_record(const WorkingDog& w) {
    DogRecord r;
    r.dog_name = fixed_text(w.dog_name, 29);
    r.sex = fixed_text(w.sex, 1);
    r.weight = w.weight;
    for (int k = 1; k <= 4; ++k) r.times[k] = w.times[k];
    r.high_class = w.high_class;
    r.box = w.box;
    r.inside_count = w.inside_count;
    r.outside_count = w.outside_count;
    r.race_class = w.race_class;
    for (int k = 1; k <= 4; ++k) r.turns[k] = w.turns[k];
    r.beaten_fav = fixed_text(w.beaten_fav, 1);
    r.top_kennel = fixed_text(w.top_kennel, 1);
    r.last_raced = fixed_text(w.last_raced, 8);
    r.shipper = fixed_text(w.shipper, 1);
    r.rating1 = w.rating1;
    r.rating2 = w.rating2;
    r.odds_text = "3-1 ";
    for (int k = 1; k <= 3; ++k) {
        r.custom_yn[k] = fixed_text(w.custom_yn[k], 1);
        r.custom_num[k] = w.custom_num[k];
    }
    r.scored_flag = 1;
    return r;
}
