/*
 * Fills the form descriptor from a program's field table and brings the field values into the
 * shape the editor expects. The order matters: use_field_table names the records, READFLDS parses
 * them into the parallel arrays, the program loads field_value, and FMTFLDS pads, aligns and draws
 * it. The reader moves forward only, so a table has to be put in use again before it can be read
 * again.
 */
#include "fields.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "../runtime/field_rules.h"
#include "editor.h"
#include "platform/fatal.h"
#include "platform/keyboard.h"
#include "runtime/items.h"
#include "runtime/numtext.h"

Form form;

namespace {

// The table reader: the next record to read and the end of its table.
struct TableReader {
    const char* const* next = nullptr;
    const char* const* end = nullptr;
};

TableReader reader;

int point_position(const std::string& picture) {
    auto p = picture.find('.');
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

// Lines the number up on the picture's point and cuts, without rounding. With length 6 and the
// point fourth, "12.345" becomes " 12.34", and "1500" keeps its last three whole digits, "500.00".
void format_number(int16_t k) {
    const int len = form.length[k];
    std::string value = form.field_value[k];
    const int point = point_position(form.picture[k]);
    const int d = len - point;
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    int decimals, width;
    // No point in the picture: all positions hold whole digits, and the point added below falls
    // off in the final resize.
    if (d == len) {
        decimals = 0;
        width = len;
    } else {
        decimals = d;
        width = len - d - 1;
    }
    std::string result;
    if (num_value(value) == 0.0) {
        result = std::string(width > 1 ? width - 1 : 0, ' ') + "0." + std::string(decimals, '0');
    } else {
        auto dot = value.find('.');
        std::size_t p = dot == std::string::npos ? static_cast<std::size_t>(len) + 1 : dot + 1;
        std::string whole = value.substr(0, p - 1);
        if (static_cast<int>(whole.size()) > width)
            whole = whole.substr(whole.size() - width);
        else
            whole = std::string(width - whole.size(), ' ') + whole;
        std::string after = p < value.size() ? value.substr(p) : std::string();
        result = whole + "." + after + std::string(decimals, '0');
    }
    result.resize(len, ' ');
    form.field_value[k] = result;
}

void format_text(int16_t k) {
    const int len = form.length[k];
    std::string value = fixed_text(form.field_value[k], len);
    const std::string& type = form.type_code[k];
    if ((type == "C" || type == "D") && form.literal_count[k] > 0) {
        const std::string& picture = form.picture[k];
        int placed = 0;
        for (int p = 0; p < static_cast<int>(picture.size()) && p < len; ++p) {
            if (is_placeholder(picture[p])) continue;
            // The literal replaces what stands there and shifts nothing, so a loaded value must
            // leave room: "12 34" becomes "12/34", but "1234" becomes "12/4 ".
            value[p] = picture[p];
            if (++placed >= form.literal_count[k]) break;
        }
    }
    form.field_value[k] = value;
}

}  // namespace

void form_reset_all() {
    form = Form{};
    reader = TableReader{};
}

void use_field_table(std::span<const char* const> records, std::string_view screen_name) {
    form.field_count = static_cast<int16_t>(records.size());
    form.screen_name = std::string(screen_name);
    form.exit_keys.assign(1, static_cast<char>(key::ESC));
    // Further exit scans must be set after this call, which drops those of the previous form.
    form.exit_scans.clear();
    reader.next = records.data();
    reader.end = records.data() + records.size();
}

void READFLDS() {
    // Index 0 of the arrays is unused, so MAX_FORM_FIELDS itself is still a valid field number.
    if (form.field_count < 0 || form.field_count > MAX_FORM_FIELDS) fatal("Subscript out of range");
    for (int16_t k = 1; k <= form.field_count; ++k) {
        if (reader.next == nullptr || reader.next == reader.end) fatal("Out of DATA");
        const FieldRecord f = field_record(*reader.next++);
        form.column[k] = f.column;
        form.row[k] = f.row;
        form.length[k] = f.length;
        form.type_code[k] = f.type;
        form.picture[k] = f.picture;
        form.minimum[k] = f.minimum;
        form.maximum[k] = f.maximum;
        form.fore_color[k] = f.fore_color;
        form.back_color[k] = f.back_color;
        form.literal_count[k] = f.literal_count;
    }
}

void FMTFLDS() {
    for (int16_t k = 1; k <= form.field_count; ++k) {
        if (form.type_code[k] == "N")
            format_number(k);
        else
            format_text(k);
        SHOWFLD(k);
    }
}
