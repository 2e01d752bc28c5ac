// The options that decide the order of a file's slash dates, --day-first
// and --month-first, and the advice about them.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "../runtime/date_forms.h"

// The order given by the two flags (nullopt for neither; the caller
// refuses both).
std::optional<DateOrder> given_date_order(bool day_first, bool month_first);

// The advice after a refusal of a file whose slash dates are written in
// both orders (" (--day-first or --month-first reads them in one order)"),
// empty for any other refusal.
std::string both_orders_advice(std::string_view refusal);

// The note of a file whose slash dates could be read either way, with the
// option that reads them the other way: "slash dates read day first: each
// could be either (--month-first reads them month first)".
std::string date_note_with_option(const FileDateOrder& order);
std::string date_note_with_option(std::string_view note);
