/*
 * Binds lines of a race file to the members that hold them. Each RaceItem points into the caller's
 * RaceData or DogRecord, so a write through it changes that record, which must outlive the items.
 * Three small builders set the one pointer that fits the item's kind.
 */
#include "race_layout.h"

#include "dog_fields.h"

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

}  // namespace

std::array<RaceItem, 4> header_items(RaceData& r) {
    return {
        text_item(ItemKind::Track, "the track name", r.track_name, 34),
        text_item(ItemKind::Line, "the race date", r.race_date, 8),
        whole_item("the race number", r.race_no, -9, 99),
        text_item(ItemKind::Line, "the comment", r.comments, 56),
    };
}

std::array<RaceItem, DOG_ITEMS> dog_items(DogRecord& d) {
    std::array<RaceItem, DOG_ITEMS> L{};
    for (std::size_t k = 0; k < L.size(); ++k) {
        // Row k of dog_fields makes item k, so reordering the table's rows reorders the file's
        // lines.
        const DogField& f = dog_fields[k];
        const DogSlot s = f.in_record(d);
        // Only the slot pointer matching f.kind is dereferenced; a kind other than Text or Real is
        // taken as Whole.
        if (f.kind == ItemKind::Text)
            L[k] = text_item(ItemKind::Text, f.what, *s.text, f.width, f.number, f.quoted);
        else if (f.kind == ItemKind::Real)
            L[k] = real_item(f.what, *s.real, f.low, f.high, f.number);
        else
            L[k] = whole_item(f.what, *s.whole, f.low, f.high, f.number);
    }
    return L;
}
