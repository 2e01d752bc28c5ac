#include "race_layout.h"

std::vector<RaceItem> header_items(RaceData& r) {
    std::vector<RaceItem> L;
    L.push_back({ItemKind::Track, "the track name", 0, 0, false, &r.track_name});
    L.push_back({ItemKind::Line, "the race date", 0, 0, false, &r.race_date});
    L.push_back({ItemKind::Whole, "the race number", 0, 0, false, nullptr, nullptr, &r.race_no});
    L.push_back({ItemKind::Line, "the comment", 0, 0, false, &r.comments});
    return L;
}

std::vector<RaceItem> dog_items(DogRecord& d) {
    std::vector<RaceItem> L;
    L.reserve(DOG_ITEMS);
    auto text = [&](const char* what, std::string& s, std::size_t width, int number = 0, bool quoted = false) {
        L.push_back({ItemKind::Text, what, number, width, quoted, &s});
    };
    auto real = [&](const char* what, float& v, int number = 0) {
        L.push_back({ItemKind::Real, what, number, 0, false, nullptr, &v});
    };
    auto whole = [&](const char* what, int16_t& v, int number = 0) {
        L.push_back({ItemKind::Whole, what, number, 0, false, nullptr, nullptr, &v});
    };
    text("the name", d.dog_name, 29, 0, true);
    text("the sex", d.sex, 1);
    real("the weight", d.weight);
    for (int t = 1; t <= 4; ++t) real("time", d.times[t], t);
    real("the high class", d.high_class);
    real("the race class", d.race_class);
    whole("the box", d.box);
    whole("the inside count", d.inside_count);
    whole("the outside count", d.outside_count);
    for (int t = 1; t <= 4; ++t) whole("turn", d.turns[t], t);
    text("the beaten favourite answer", d.beaten_fav, 1);
    text("the top kennel answer", d.top_kennel, 1);
    text("the last race date", d.last_raced, 8);
    text("the shipper answer", d.shipper, 1);
    real("rating", d.rating1, 1);
    real("rating", d.rating2, 2);
    text("the odds", d.odds_text, 4);
    for (int c = 1; c <= 3; ++c) text("custom answer", d.custom_yn[c], 1, c);
    for (int c = 1; c <= 3; ++c) whole("custom number", d.custom_num[c], c);
    return L;
}
