#include "fields.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "editor.h"
#include "platform/fatal.h"
#include "platform/items.h"
#include "platform/keyboard.h"
#include "platform/numtext.h"

Form form;

namespace {

// The table reader: the next record to read and the end of its table.
struct TableReader {
    const char* const* next = nullptr;
    const char* const* end = nullptr;
};

TableReader reader;

float number_item(const std::string& item) {
    return sng(num_value(item));
}
int16_t integer_item(const std::string& item) {
    return cint(num_value(item));
}

int point_position(const std::string& picture) {
    auto p = picture.find('.');
    return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

void format_number(int16_t k) {
    const int len = form.length[k];
    std::string value = form.field_value[k];
    const int point = point_position(form.picture[k]);
    const int d = len - point;
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    int decimals, width;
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
    form.exit_scans.clear();
    reader.next = records.data();
    reader.end = records.data() + records.size();
}

void use_exit_scans(std::string_view scan_codes) {
    form.exit_scans = std::string(scan_codes);
}

void READFLDS() {
    if (form.field_count < 0 || form.field_count > MAX_FORM_FIELDS) fatal("Subscript out of range");
    for (int16_t k = 1; k <= form.field_count; ++k) {
        if (reader.next == nullptr || reader.next == reader.end) fatal("Out of DATA");
        std::vector<std::string> item = line_items(*reader.next++);
        if (item.size() != 10) fatal("Syntax error in field table");
        form.column[k] = integer_item(item[0]);
        form.row[k] = integer_item(item[1]);
        form.length[k] = integer_item(item[2]);
        form.type_code[k] = item[3];
        form.picture[k] = item[4];
        form.minimum[k] = number_item(item[5]);
        form.maximum[k] = number_item(item[6]);
        form.fore_color[k] = integer_item(item[7]);
        form.back_color[k] = integer_item(item[8]);
        form.literal_count[k] = integer_item(item[9]);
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

bool is_placeholder(char picture_char) {
    return picture_char != '\0' && std::string_view("ULX#89").find(picture_char) != std::string_view::npos;
}
