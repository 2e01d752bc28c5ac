// The maker's mailing address and order telephone numbers: shown on the
// order form and printed on the order sheet.  Change them here only.
#pragma once
#include <string_view>

// The name line; it also stands in the form's title and the sheet's closing text.
constexpr std::string_view MAKER_NAME = "Velmarsh Software";
constexpr std::string_view MAKER_STREET = "2217 Quarry Hill Road";
constexpr std::string_view MAKER_PO_BOX = "P.O. Box 5150";
constexpr std::string_view MAKER_TOWN = "Ashbury Falls, OR 97999";  // town, state, postal code
constexpr std::string_view MAKER_PHONE = "(541) 555-0148";          // the telephone line of the sheet
constexpr std::string_view MAKER_TOLL_FREE = "1-800-555-0175";      // the toll-free order number

// The form's right panel ends at column 79; the address lines start at
// columns 50, 52, 54 and 50, the toll-free line at column 7 of the left panel
// (which ends at column 43) after "TOLL FREE ORDERS ".
static_assert(MAKER_NAME.size() <= 30, "name line must fit the form");
static_assert(MAKER_STREET.size() <= 28, "street line must fit the form");
static_assert(MAKER_PO_BOX.size() <= 26, "post-office box line must fit the form");
static_assert(MAKER_TOWN.size() <= 30, "town line must fit the form");
static_assert(MAKER_TOLL_FREE.size() <= 20, "toll-free number must fit the form");
static_assert(MAKER_PHONE.size() <= 80, "telephone line must fit the sheet");
