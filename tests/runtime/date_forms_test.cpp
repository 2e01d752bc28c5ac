// The one date rule of every CSV file: the forms of a date, and the order
// of a file's slash dates decided by the file.
#include "runtime/date_forms.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

constexpr auto D = DateOrder::day_first;
constexpr auto M = DateOrder::month_first;

}  // namespace

TEST(DateForms, EveryFormInEitherOrder) {
    struct Case {
        const char* text;
        DateOrder order;
        std::optional<CalendarDate> date;
    };
    // The order bears on slash dates alone: "1/7/25" is 1 July day first and 7 January month
    // first, while "2025-07-01" reads the same in both. A slash date's year has four digits or
    // two, 25 giving 2025 and 99 giving 1999; three digits are refused. A date that cannot exist
    // in the given order is refused, not tried in the other, as "13/01/2025" month first shows.
    // 1979-12-31 and 2080-01-01 are real days but lie outside the years accepted.
    const Case cases[] = {
        {"2025-07-01", D, CalendarDate{2025, 7, 1}},
        {"2025-07-01", M, CalendarDate{2025, 7, 1}},  // ISO is ISO in any file
        {"2025-7-1", M, CalendarDate{2025, 7, 1}},
        {"2025-07-01T19:30:00", D, CalendarDate{2025, 7, 1}},
        {" 2025-07-01 ", D, CalendarDate{2025, 7, 1}},
        {"Tuesday 1st July 2025", M, CalendarDate{2025, 7, 1}},
        {"1 Jul 2025", D, CalendarDate{2025, 7, 1}},
        {"1st July, 2025", D, CalendarDate{2025, 7, 1}},
        {"01/07/2025", D, CalendarDate{2025, 7, 1}},
        {"01/07/2025", M, CalendarDate{2025, 1, 7}},
        {"1/7/25", D, CalendarDate{2025, 7, 1}},
        {"1/7/25", M, CalendarDate{2025, 1, 7}},
        {"31/12/99", D, CalendarDate{1999, 12, 31}},  // the century window
        {"29/02/2024", D, CalendarDate{2024, 2, 29}},
        {"29/02/2023", D, std::nullopt},
        {"13/01/2025", M, std::nullopt},  // no thirteenth month
        {"01/13/2025", D, std::nullopt},
        {"1/7/025", D, std::nullopt},
        {"2025/07/01", D, std::nullopt},
        {"01-07-2025", D, std::nullopt},
        {"1979-12-31", D, std::nullopt},
        {"2080-01-01", D, std::nullopt},
        {"1st Julember 2025", D, std::nullopt},
        {"", D, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(read_date(c.text, c.order), c.date) << c.text << " " << order_name(c.order);
}

// An order given wins over all else, even over dates that contradict it; then a number over 12
// decides; the usual order serves only when neither settles it.
TEST(DateForms, TheFileDecidesItsOrder) {
    struct Case {
        const char* what;
        std::string dates;  // one a line
        DateOrder usual;
        std::optional<DateOrder> given;
        std::optional<DateOrder> order;  // nullopt: refused
        std::string note_or_refusal;
    };
    const Case cases[] = {
        {"a first number over 12", "01/07/2025\n13/07/2025\n", M, std::nullopt, D, ""},
        {"a second number over 12", "01/07/2025\n07/13/2025\n", D, std::nullopt, M, ""},
        {"every one could be either: a run file's usual order", "01/07/2025\n02/07/2025\n", D, std::nullopt, D,
         "slash dates read day first: each could be either"},
        {"every one could be either: a card's usual order", "01/07/2025\n2025-07-13\n", M, std::nullopt, M,
         "slash dates read month first: each could be either"},
        {"no slash date: nothing to say", "2025-07-13\nTuesday 1st July 2025\n", D, std::nullopt, D, ""},
        {"both orders refuse the file, naming a line of each", "01/07/2025\n13/07/2025\n14/07/2025\n07/13/2025\n", D,
         std::nullopt, std::nullopt,
         "the slash dates are written in both orders: day first on line 3 (\"13/07/2025\"), month first on line 5 "
         "(\"07/13/2025\")"},
        {"an order given decides", "01/07/2025\n13/07/2025\n07/13/2025\n", D, M, M, ""},
        {"an order given is not noted", "01/07/2025\n", D, M, M, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<CsvTable> table = csv_read("date\n" + c.dates);
        ASSERT_TRUE(table) << table.error;
        const Result<FileDateOrder> order = file_date_order(*table, 0, c.usual, c.given);
        if (!c.order) {
            ASSERT_FALSE(order);
            EXPECT_EQ(order.error, c.note_or_refusal);
            continue;
        }
        ASSERT_TRUE(order) << order.error;
        EXPECT_EQ(order->order, *c.order);
        // The note is empty unless slash dates were read in the usual order for want of evidence.
        EXPECT_EQ(date_order_note(*order), c.note_or_refusal);
    }
}
