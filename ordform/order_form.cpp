// The order form: its field table, its set-up in the form descriptor and
// its description for the field editor.
#include "../forms/editor.h"
#include "../forms/fields.h"
#include "ordform.h"

namespace {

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

}  // namespace

void SETORDF() {
    use_field_table(order_table, "");
}

const FormDescription order_form = {1, SETORDF, ORDDEF, ORDTOF, ORDTOTAL, ORDFRF, DRAWORD, ORDCHECK, order_final_check};
