/*
 * Copies a dog between the table's record and the form's working copy by walking dog_fields,
 * converting where the two hold a value in different types.
 */
#include "dog.h"

#include "../runtime/numtext.h"
#include "dog_fields.h"

// The table's slots are read only here: the record is not changed.
WorkingDog working_copy(const DogRecord& record) {
    DogRecord& r = const_cast<DogRecord&>(record);
    WorkingDog w;
    for (const DogField& f : dog_fields) {
        if (!f.in_working) continue;
        // The destination's type decides: a weight is real in the record and whole here, so 62.6
        // becomes 63.
        const DogSlot from = f.in_record(r), to = f.in_working(w);
        if (to.text)
            *to.text = *from.text;
        else if (to.real)
            *to.real = *from.real;
        else
            *to.whole = from.real ? cint(*from.real) : *from.whole;
    }
    w.no_form = r.no_form;
    return w;
}

DogRecord stored_record(const WorkingDog& dog) {
    WorkingDog& w = const_cast<WorkingDog&>(dog);  // read only
    // The result is no row of the table, so it leaves here at its defaults.
    DogRecord r;
    for (const DogField& f : dog_fields) {
        if (!f.in_working) continue;
        const DogSlot from = f.in_working(w), to = f.in_record(r);
        if (to.text)
            *to.text = fixed_text(*from.text, f.width);
        else if (to.real)
            *to.real = from.real ? *from.real : *from.whole;
        else
            *to.whole = *from.whole;
    }
    r.odds_text = "3-1 ";
    r.scored_flag = 1;
    r.no_form = w.no_form;
    return r;
}
