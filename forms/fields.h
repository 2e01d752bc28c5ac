// Forms: the field tables of the three forms, the form descriptor with the
// field values, and value normalisation.
#pragma once
#include <cstdint>
#include <string>

constexpr int MAX_FORM_FIELDS = 32;

// The form descriptor and its field table, parallel arrays [1..field_count].
struct Form {
    int16_t form_no = 0;
    int16_t field_count = 0;
    std::string screen_name;
    std::string exit_keys;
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

// Set-up of the race header form and the dog form (screen name chosen by
// the colour mode: 0 monochrome) and of the order form.
void SETRACEF(int16_t color_mode);
void SETDOGF(int16_t color_mode);
void SETORDF();

void READFLDS();  // read field_count records of the positioned table
void FMTFLDS();   // normalise every field_value and draw each field

bool is_placeholder(char picture_char);  // one of "ULX#89"
