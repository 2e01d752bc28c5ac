/*
 * Maps the two date flags to an order and adds the matching option to refusals and notes about
 * dates.
 */
#include "date_options.h"

std::optional<DateOrder> given_date_order(bool day_first, bool month_first) {
    if (day_first) return DateOrder::day_first;
    if (month_first) return DateOrder::month_first;
    return std::nullopt;
}

std::string both_orders_advice(std::string_view refusal) {
    // Recognised by its wording: the text of the refusal and this phrase must change together.
    return refusal.find("slash dates are written in both orders") != std::string_view::npos
               ? " (--day-first or --month-first reads them in one order)"
               : "";
}

std::string date_note_with_option(std::string_view note) {
    if (note.empty()) return "";
    // The advice names the opposite order: a note with "day first" gets --month-first.
    const bool day_first = note.find("day first") != std::string_view::npos;
    return std::string(note) + (day_first ? " (--month-first reads them month first)"
                                          : " (--day-first reads them day first)");
}

std::string date_note_with_option(const FileDateOrder& order) {
    return date_note_with_option(date_order_note(order));
}
