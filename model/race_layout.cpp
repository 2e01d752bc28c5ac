#include "race_layout.h"

namespace {

RaceItem text_item(ItemKind kind, const char* field, std::string& s, std::size_t width, int number = 0,
                   bool quoted = false) {
    return RaceItem{.kind = kind, .field = field, .number = number, .width = width, .quoted = quoted, .text = &s};
}

RaceItem real_item(const char* field, float& v, double low, double high, int number = 0) {
    return RaceItem{.kind = ItemKind::Real, .field = field, .number = number, .real = &v, .low = low, .high = high};
}

RaceItem whole_item(const char* field, int16_t& v, double low, double high, int number = 0) {
    return RaceItem{.kind = ItemKind::Whole, .field = field, .number = number, .whole = &v, .low = low, .high = high};
}

// What a 16-bit integer holds: the ratings.
constexpr double int16_low = -32768, int16_high = 32767;

}  // namespace

std::vector<RaceItem> header_items(RaceData& r) {
    return {
        text_item(ItemKind::Track, "the track name", r.track_name, 34),
        text_item(ItemKind::Line, "the race date", r.race_date, 8),
        whole_item("the race number", r.race_no, -9, 99),
        text_item(ItemKind::Line, "the comment", r.comments, 56),
    };
}

std::vector<RaceItem> dog_items(DogRecord& d) {
    std::vector<RaceItem> L;
    L.reserve(DOG_ITEMS);
    auto text = [&](const char* what, std::string& s, std::size_t width, int number = 0, bool quoted = false) {
        L.push_back(text_item(ItemKind::Text, what, s, width, number, quoted));
    };
    auto real = [&](const char* what, float& v, double low, double high, int number = 0) {
        L.push_back(real_item(what, v, low, high, number));
    };
    auto whole = [&](const char* what, int16_t& v, double low, double high, int number = 0) {
        L.push_back(whole_item(what, v, low, high, number));
    };
    text("the name", d.dog_name, 29, 0, true);
    text("the sex", d.sex, 1);
    real("the weight", d.weight, -9, 99);
    for (int t = 1; t <= 4; ++t) real("time", d.times[t], -9.99, 99.99, t);
    real("the high class", d.high_class, 0, 9);
    real("the race class", d.race_class, 0, 9);
    whole("the box", d.box, 0, 9);
    whole("the inside count", d.inside_count, 0, 9);
    whole("the outside count", d.outside_count, 0, 9);
    for (int t = 1; t <= 4; ++t) whole("turn", d.turns[t], 0, 9, t);
    text("the beaten favourite answer", d.beaten_fav, 1);
    text("the top kennel answer", d.top_kennel, 1);
    text("the last race date", d.last_raced, 8);
    text("the shipper answer", d.shipper, 1);
    real("rating", d.rating1, int16_low, int16_high, 1);
    real("rating", d.rating2, int16_low, int16_high, 2);
    text("the odds", d.odds_text, 4);
    for (int c = 1; c <= 3; ++c) text("custom answer", d.custom_yn[c], 1, c);
    for (int c = 1; c <= 3; ++c) whole("custom number", d.custom_num[c], -99, 999, c);
    return L;
}
