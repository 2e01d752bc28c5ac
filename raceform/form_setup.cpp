// The set-up of the race header form and the dog form in the form
// descriptor: their field tables and the screen image of the monitor type.
#include "../forms/fields.h"
#include "forms.h"

void SETRACEF(int16_t color_mode) {
    use_field_table(race_field_table(), color_mode == 0 ? "RCDATEM" : "RCDATEC");
}

void SETDOGF(int16_t color_mode) {
    use_field_table(dog_field_table(), color_mode != 0 ? "DGDATAC3" : "DGDATAM3");
}
