// The pages of the formula editor: every member of a formula set as a field
// of one of nine forms, with its place on the page, its caption, its range
// and its help.  Pure layout and binding; the editor (formula_editor.cpp)
// draws the pages and runs them with the forms engine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "../model/formula_set.h"

// How a member is shown and taken back.
enum class ValueKind {
    Whole,   // an integer member in a number field
    Real,    // a real member in a number field (decimals by the picture)
    Text,    // a text member in a text field, kept blank-padded to the field's length
    Flag,    // a real member shown as a yes/no field: Y above 0, N otherwise
    Letter,  // a text member shown as a yes/no field: Y when it is "Y", N otherwise
};

struct PageField {
    int16_t col = 0, row = 0, len = 0;
    ValueKind kind = ValueKind::Whole;
    std::string picture;
    double minimum = 0, maximum = 0;  // the range of a number field
    int16_t* whole = nullptr;         // the member, by kind
    float* real = nullptr;
    std::string* text = nullptr;
    std::string help[2];  // what the value is and how the rating uses it
};

// A fixed text of a page; `live`, when set, is drawn instead of `text`
// (the current name of a variable), cut to `width`.
struct PageText {
    int16_t row = 0, col = 0;
    std::string text;  // UTF-8
    char role = 'c';   // 'c' caption, 'd' quiet text, 'h' heading
    const std::string* live = nullptr;
    int16_t width = 0;
};

struct FormulaPage {
    std::string title;     // on the top frame
    std::string subtitle;  // row 2
    std::vector<PageField> fields;
    std::vector<PageText> texts;
};

// The nine pages, their fields bound to the members of `set` (which must
// outlive them).
std::vector<FormulaPage> formula_pages(FormulaSet& set);

// The field table record of a field ("col,row,len,type,picture,min,max,0,7,literals").
std::string field_record(const PageField& field);

// The field's value as text for the form (before the form normalises it).
std::string field_text(const PageField& field);

// The text of the form back into the member.
void store_field(const PageField& field, const std::string& text);

// The three help lines of a field: its two lines and what it takes (the range).
std::vector<std::string> field_help(const PageField& field);
