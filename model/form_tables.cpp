// The field tables of the race header form and the dog form.
#include "form_tables.h"

#include <array>

namespace {

// The race header form: track, date, race number, comments.  The date's
// bounds are windowed dates: 01/01/1987 to 12/31/2079.
const char* const race_table[] = {
    R"(21,9,34,"C","UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU",,,0,7,)",                         // 1
    R"(21,11,8,"D","88/88/88",870101,791231,0,7,2)",                                      // 2
    R"(41,11,2,"N","##",0,99,0,7,0)",                                                     // 3
    R"(16,13,56,"C","UUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUUU",,,0,7,)",  // 4
};

// The dog form: the records of the dog's table, in field order.
constexpr auto dog_records = [] {
    std::array<const char*, dog_field::COUNT> records{};
    std::size_t k = 0;
    for (const DogField& f : dog_fields)
        if (f.form) records[k++] = f.form;
    return records;
}();

}  // namespace

std::span<const char* const> race_field_table() {
    return race_table;
}

std::span<const char* const> dog_field_table() {
    return dog_records;
}

namespace {

// The result form: one dog a row, every other row from row 5: finish,
// price, scratched.  Dog k of the page is on row 5 + 2 (k - 1).
const char* const result_records[] = {
    R"(45,5,2,"N","##",0,16,0,7,)",  R"(54,5,7,"N","####.##",0,9999,0,7,)",  R"(70,5,1,"Y","U",,,0,7,)",
    R"(45,7,2,"N","##",0,16,0,7,)",  R"(54,7,7,"N","####.##",0,9999,0,7,)",  R"(70,7,1,"Y","U",,,0,7,)",
    R"(45,9,2,"N","##",0,16,0,7,)",  R"(54,9,7,"N","####.##",0,9999,0,7,)",  R"(70,9,1,"Y","U",,,0,7,)",
    R"(45,11,2,"N","##",0,16,0,7,)", R"(54,11,7,"N","####.##",0,9999,0,7,)", R"(70,11,1,"Y","U",,,0,7,)",
    R"(45,13,2,"N","##",0,16,0,7,)", R"(54,13,7,"N","####.##",0,9999,0,7,)", R"(70,13,1,"Y","U",,,0,7,)",
    R"(45,15,2,"N","##",0,16,0,7,)", R"(54,15,7,"N","####.##",0,9999,0,7,)", R"(70,15,1,"Y","U",,,0,7,)",
    R"(45,17,2,"N","##",0,16,0,7,)", R"(54,17,7,"N","####.##",0,9999,0,7,)", R"(70,17,1,"Y","U",,,0,7,)",
    R"(45,19,2,"N","##",0,16,0,7,)", R"(54,19,7,"N","####.##",0,9999,0,7,)", R"(70,19,1,"Y","U",,,0,7,)",
};
static_assert(std::size(result_records) == 3 * 8);

}  // namespace

std::span<const char* const> result_field_table() {
    return result_records;
}
