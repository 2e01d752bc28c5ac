/*
 * Checks the size and byte order of cell_dump using the first and last screen cells.
 */
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "terminal/celldump.h"
#include "test_support.h"

TEST(CellDump, IsCharacterAttributePairsRowByRow) {
    use_script_backend();
    set_colour(14, 1);
    locate(1, 1);
    print_text("A");
    locate(25, 80);
    print_text("Z");
    std::string d = cell_dump();
    // 25 * 80 cells * 2 bytes; attribute 0x1E is 1 * 16 + 14.
    ASSERT_EQ(d.size(), 4000u);
    EXPECT_EQ(d.substr(0, 4), std::string("A\x1E \x07", 4));
    EXPECT_EQ(d.substr(3998), "Z\x1E");
}
