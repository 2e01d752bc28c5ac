#include "fields.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "editor.h"
#include "platform/fatal.h"
#include "platform/numtext.h"

Form form;

constexpr char ESC_KEY = 27;  // the exit key of every form

namespace {

// Each field record: column, row, length, type code, picture, minimum,
// maximum, fore colour, back colour, literal count.  Texts in double quotes,
// an empty item is 0.

// The race header form: track, date, race number, comments.  The date's
// bounds are windowed dates: 01/01/1987 to 12/31/2079.
const char* const race_table[] = {
    R"(21,9,34,"C","UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU",,,0,7,)",                         // 1
    R"(21,11,8,"D","88/88/88",870101,791231,0,7,2)",                                      // 2
    R"(41,11,2,"N","##",0,99,0,7,0)",                                                     // 3
    R"(16,13,56,"C","UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU",,,0,7,)",  // 4
};

// The dog form: name, sex, weight, four times, classes, box, inside and
// outside counts, four turn positions, the yes/no facts, the date of the
// last race and the custom answers.
const char* const dog_records[] = {
    R"(50,2,29,"C","UUUUUUUUUUUUUUUUUUUUUUUUUUUUU",,,0,7,)",  // 1
    R"(7,4,1,"M","U",,,0,7,)",                                // 2
    R"(19,4,2,"N","##",0,99,0,7,)",                           // 3
    R"(38,4,5,"N","##.##",28.00,59.99,0,7,1)",                // 4
    R"(49,4,5,"N","##.##",28.00,59.99,0,7,1)",                // 5
    R"(60,4,5,"N","##.##",28.00,59.99,0,7,1)",                // 6
    R"(71,4,5,"N","##.##",28.00,59.99,0,7,1)",                // 7
    R"(52,6,1,"N","#",1,7,0,7,)",                             // 8
    R"(23,8,1,"N","#",1,7,0,7,)",                             // 9
    R"(65,8,1,"N","#",1,8,0,7,)",                             // 10
    R"(69,10,1,"N","#",0,6,0,7,)",                            // 11
    R"(69,12,1,"N","#",0,6,0,7,)",                            // 12
    R"(31,14,1,"N","#",1,8,0,7,)",                            // 13
    R"(45,14,1,"N","#",1,8,0,7,)",                            // 14
    R"(59,14,1,"N","#",1,8,0,7,)",                            // 15
    R"(73,14,1,"N","#",1,8,0,7,)",                            // 16
    R"(18,16,1,"Y","U",,,0,7,)",                              // 17
    R"(39,16,1,"Y","U",,,0,7,)",                              // 18
    R"(52,16,8,"D","88/88/88",870101,      ,0,7,2)",          // 19
    R"(77,16,1,"Y","U",,,0,7,)",                              // 20
    R"(25,19,1,"Y","U",,,0,7,)",                              // 21
    R"(25,20,1,"Y","U",,,0,7,)",                              // 22
    R"(25,21,1,"Y","U",,,0,7,)",                              // 23
    R"(47,19,3,"N","###",-99,999,0,7,)",                      // 24
    R"(47,20,3,"N","###",-99,999,0,7,)",                      // 25
    R"(47,21,3,"N","###",-99,999,0,7,)",                      // 26
};

// The order form: name and address, disk size, payment, card number and
// expiry, product boxes.
const char* const order_table[] = {
    R"(9,7,34,"C","UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU",,,0,7,)",  // 1
    R"(9,8,34,"C","UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU",,,0,7,)",  // 2
    R"(9,9,34,"C","UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU",,,0,7,)",  // 3
    R"(10,10,3,"C","UUU",,,0,7,)",                                // 4
    R"(9,11,7,"C","UUUUUUU",,,0,7,)",                             // 5
    R"(28,11,14,"C","UUUUUUUUUUUUUU",,,0,7,)",                    // 6
    R"(19,13,1,"C","U",,,0,7,)",                                  // 7
    R"(30,13,1,"C","U",,,0,7,)",                                  // 8
    R"(15,15,1,"C","U",,,0,7,)",                                  // 9
    R"(28,15,1,"C","U",,,0,7,)",                                  // 10
    R"(37,15,1,"C","U",,,0,7,)",                                  // 11
    R"(12,17,19,"C","9999-9999-9999-9999",,,0,7,3)",              // 12
    R"(20,19,5,"C","99/99",,,0,7,1)",                             // 13
    R"(46,10,1,"C","U",,,0,7,)",                                  // 14
    R"(46,11,1,"C","U",,,0,7,)",                                  // 15
    R"(46,12,1,"C","U",,,0,7,)",                                  // 16
    R"(46,13,1,"C","U",,,0,7,)",                                  // 17
    R"(46,14,1,"C","U",,,0,7,)",                                  // 18
    R"(46,15,1,"C","U",,,0,7,)",                                  // 19
    R"(46,16,1,"C","U",,,0,7,)",                                  // 20
};

// The table reader: the next record to read and the end of its table.
struct TableReader {
    const char* const* next = nullptr;
    const char* const* end = nullptr;
};

TableReader reader;

template <std::size_t N>
void position_reader(const char* const (&table)[N]) {
    reader.next = table;
    reader.end = table + N;
}

// The items of one record: texts without their quotes, numbers as written.
std::vector<std::string> record_items(std::string_view record) {
    std::vector<std::string> items;
    std::size_t i = 0, n = record.size();
    for (;;) {
        std::string item;
        while (i < n && record[i] == ' ') ++i;
        if (i < n && record[i] == '"') {
            ++i;
            while (i < n && record[i] != '"') item += record[i++];
            if (i < n) ++i;  // closing quote
            while (i < n && record[i] != ',') ++i;
        } else {
            while (i < n && record[i] != ',') item += record[i++];
        }
        items.push_back(item);
        if (i >= n) break;
        ++i;  // the comma
    }
    return items;
}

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

void SETRACEF(int16_t color_mode) {
    form.field_count = 4;
    form.screen_name = color_mode == 0 ? "RCDATEM" : "RCDATEC";
    form.exit_keys.assign(1, ESC_KEY);
    position_reader(race_table);
}

void SETDOGF(int16_t color_mode) {
    form.field_count = 26;
    form.screen_name = color_mode != 0 ? "DGDATAC3" : "DGDATAM3";
    form.exit_keys.assign(1, ESC_KEY);
    position_reader(dog_records);
}

void SETORDF() {
    form.field_count = 20;
    form.exit_keys.assign(1, ESC_KEY);
    position_reader(order_table);
}

void READFLDS() {
    if (form.field_count < 0 || form.field_count > MAX_FORM_FIELDS) fatal("Subscript out of range");
    for (int16_t k = 1; k <= form.field_count; ++k) {
        if (reader.next == nullptr || reader.next == reader.end) fatal("Out of DATA");
        std::vector<std::string> item = record_items(*reader.next++);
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
