/*
 * Finds the table rows that are on the dog form, and moves one working dog's value in and out as
 * text.
 */
#include "dog_fields.h"

#include <array>

#include "../runtime/numtext.h"

std::span<const DogField* const> dog_form_rows() {
    // Built on the first call and static, so the span stays valid afterwards.
    static const auto rows = [] {
        std::array<const DogField*, dog_form_field_count()> a{};
        std::size_t k = 0;
        for (const DogField& f : dog_fields)
            if (f.form) a[k++] = &f;
        return a;
    }();
    return rows;
}

void set_working_value(WorkingDog& dog, const DogField& field, std::string_view text) {
    if (!field.in_working) return;
    const DogSlot s = field.in_working(dog);
    if (s.text)
        *s.text = std::string(text);
    else if (s.real)
        *s.real = sng(num_value(text));
    else
        *s.whole = cint(num_value(text));
}

std::string working_value_text(WorkingDog& dog, const DogField& field) {
    // The row must be one the working dog carries.
    const DogSlot s = field.in_working(dog);
    if (s.text) return *s.text;
    return num_text(s.real ? *s.real : *s.whole);
}
