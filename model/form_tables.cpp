// The field tables of the race header form and the dog form.
#include "form_tables.h"

namespace {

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
