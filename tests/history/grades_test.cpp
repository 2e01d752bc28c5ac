// The class of a grade: the table's as written, then with the series words
// taken off, then the numbered and named grades of the Australian guides.
#include <gtest/gtest.h>

#include "history/history.h"
#include "test_support.h"

TEST(Grades, EveryLookupRuleInTurn) {
    Result<history::Tables> t =
        history::read_tables(source_data_folder() + "/GRADES.CSV", source_data_folder() + "/COMMENTS.CSV");
    ASSERT_EQ(t.error, "");
    // A table entry that the rules below would read otherwise wins as written.
    t->grade_class["grade 5 final"] = 1;
    t->grade_class["gr7"] = 6;
    struct Case {
        const char* grade;
        int race_class;
    };
    for (const Case& c : {
             // 1. as written, any case and spacing
             Case{"A3", 3}, {" a3 ", 3}, {"Grade 5 Final", 1}, {"Maiden", 7},
             // 2. the series words, again while one is left
             {"Maiden Heat", 7}, {"Maiden Final", 7}, {"Maiden Semi Final", 7}, {"Tier 2 - Maiden", 7},
             {"Tier 3 - A3 Heat", 3}, {"Maiden T3", 7}, {"Maiden Tier 3", 7}, {"Maiden No Penalty", 7},
             {"Maiden Non Penalty", 7}, {"Tier 1 - Maiden Non Penalty Heat", 7}, {"Maiden  heat", 7},
             {"Heat", 0}, {"MaidenHeat", 0}, {"Tier - Maiden", 0},
             // 3. numbered grades take GrN's class (as the table has it)
             {"Grade 4", 4}, {"Gr 5", 5}, {"Gr6", 6}, {"5", 5}, {"7", 6}, {"Grade 7 Heat", 7}, {"Gr 7 Heat", 6}, {"Gr 1", 2},
             {"4/5", 4}, {"Mixed 4/5", 4}, {"3/4/5", 3}, {"Mixed 6/7 Final", 6}, {"Tier 3 - Grade 5 Heat", 5},
             {"8", 0}, {"0", 0}, {"Grade 8", 0}, {"4/8", 0}, {"4/", 0}, {"/4", 0}, {"Mixed", 0}, {"12", 0},
             // 4. the named grades
             {"Free For All", 1}, {"OPEN", 1}, {"Open Final", 1}, {"Group Listed", 1}, {"Group 1", 1}, {"Group 3", 1},
             {"S/E Group 2", 1}, {"INV", 1}, {"Invitation", 1}, {"NOV", 7}, {"Novice Heat", 7},
             {"Group 4", 0}, {"Restricted Win", 0}, {"", 0},
         })
        EXPECT_EQ(history::grade_class(*t, c.grade), c.race_class) << '"' << c.grade << '"';
    // With no GrN in the table a numbered grade has no class.
    t->grade_class.erase("gr4");
    EXPECT_EQ(history::grade_class(*t, "Grade 4"), 4) << "\"Grade 4\" is in the table itself";
    EXPECT_EQ(history::grade_class(*t, "Gr 4"), 0);
}
