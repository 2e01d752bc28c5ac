// Forms: the form descriptor with its field table and field values, the
// reader of field tables, and value normalisation.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "../runtime/field_rules.h"

constexpr int MAX_FORM_FIELDS = 32;

// The form descriptor and its field table, parallel arrays [1..field_count].
struct Form {
    int16_t form_no = 0;  // the owning program's number of the form shown
    int16_t field_count = 0;
    std::string screen_name;
    std::string exit_keys;
    std::string exit_scans;  // scan codes of extended keys that also end the form (none unless a form sets them)
    int16_t column[MAX_FORM_FIELDS + 1] = {};
    int16_t row[MAX_FORM_FIELDS + 1] = {};
    int16_t length[MAX_FORM_FIELDS + 1] = {};
    std::string type_code[MAX_FORM_FIELDS + 1];
    std::string picture[MAX_FORM_FIELDS + 1];
    float minimum[MAX_FORM_FIELDS + 1] = {};
    float maximum[MAX_FORM_FIELDS + 1] = {};
    int16_t fore_color[MAX_FORM_FIELDS + 1] = {};
    int16_t back_color[MAX_FORM_FIELDS + 1] = {};
    int16_t literal_count[MAX_FORM_FIELDS + 1] = {};
    std::string field_value[MAX_FORM_FIELDS + 1];
};

extern Form form;

void form_reset_all();  // empty descriptor (tests)

// A program's field table into the descriptor: one record per field
// (column, row, length, type code, picture, minimum, maximum, fore colour,
// back colour, literal count; texts in double quotes, an empty item is 0),
// the screen image behind the form ("" for none), ESC the exit key.  The
// records are read by READFLDS; they must outlive the form.
void use_field_table(std::span<const char* const> records, std::string_view screen_name);

void READFLDS();  // read field_count records of the table in use
void FMTFLDS();   // normalise every field_value and draw each field

