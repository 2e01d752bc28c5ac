// Race cards as CSV: the value rules shared with the forms, the import of a
// card of several races, and the round trip of the exported card.
#include "cards/card_csv.h"

#include <random>
#include <set>

#include "cards/card_fields.h"
#include "engine/card.h"
#include "engine/fair_odds.h"
#include "race_fixture.h"
#include "racefile/race_names.h"
#include "racefile/racefile.h"
#include "runtime/field_rules.h"

namespace {

// The texts are compared to the letter, spaces included. This one ends in a space and the cases
// add " 99", so two spaces stand before a positive number, while a negative bound such as "-99" is
// added without one.
const std::string MAX_IS = " The maximum value allowed in this field is ";
const std::string MIN_IS = " The minimum value allowed in this field is ";
const std::string ONLY_NUMERIC = " Only numeric values can be entered here. Please re-enter. ";
const std::string ONLY_M_F = " Only 'M' or 'F' can be entered here. Please re-enter. ";
const std::string ONLY_Y_N = " Only 'Y' or 'N' can be entered here. Please re-enter. ";
// A two-digit year of 80 or more belongs to the 1900s and a lower one to the 2000s, so 12/31/79 is
// the last day taken, while 01/01/80 means 1980 and falls before the range.
const std::string RACE_DATES = "The date should be between 01/01/1987 and 12/31/2079";
// Only a lower bound is named here: 12/31/79, read as 2079, is still taken for a last-raced date.
const std::string LAST_DATES = "The date should be on or after 01/01/1987";
const std::string LONGEST = " The longest entry allowed in this field is ";

// One value tried in one column. An empty message means that the value must be accepted.
struct RuleCase {
    std::string column, value, message;
};

// The form field a card column follows (0 for the result columns).
struct FormField {
    // Tells which form the index in field belongs to, so the two must be read together:
    // form_message sets up the race form when this is true and the dog form otherwise.
    bool race_form;
    int16_t field;
};
// Looks the column up by name in a fixed table. The caller must test for field 0 before using the
// result, since that is what a name outside the table gives.
FormField form_field_of(const std::string& column) {
    using namespace dog_field;
    // The numbered columns count up from the first field of their group, so time3 is TIME_1 + 2.
    // This holds only as long as the fields of a group are numbered in one run.
    static const std::pair<const char*, FormField> fields[] = {
        {"track", {true, race_field::TRACK}},
        {"date", {true, race_field::DATE}},
        {"race_no", {true, race_field::RACE_NO}},
        {"comments", {true, race_field::COMMENTS}},
        {"name", {false, NAME}},
        {"sex", {false, SEX}},
        {"weight", {false, WEIGHT}},
        {"time1", {false, TIME_1}},
        {"time2", {false, TIME_1 + 1}},
        {"time3", {false, TIME_1 + 2}},
        {"time4", {false, TIME_1 + 3}},
        {"high_class", {false, HIGH_CLASS}},
        {"race_class", {false, RACE_CLASS}},
        {"box", {false, BOX}},
        {"inside", {false, INSIDE}},
        {"outside", {false, OUTSIDE}},
        {"turn1", {false, TURN_1}},
        {"turn2", {false, TURN_1 + 1}},
        {"turn3", {false, TURN_1 + 2}},
        {"turn4", {false, TURN_1 + 3}},
        {"beaten_fav", {false, BEATEN_FAV}},
        {"top_kennel", {false, TOP_KENNEL}},
        {"last_raced", {false, LAST_RACED}},
        {"shipper", {false, SHIPPER}},
        {"custom_yn1", {false, CUSTOM_YN_1}},
        {"custom_yn2", {false, CUSTOM_YN_1 + 1}},
        {"custom_yn3", {false, CUSTOM_YN_1 + 2}},
        {"custom_num1", {false, CUSTOM_NUM_1}},
        {"custom_num2", {false, CUSTOM_NUM_1 + 1}},
        {"custom_num3", {false, CUSTOM_NUM_1 + 2}},
    };
    for (const auto& [name, f] : fields)
        if (column == name) return f;
    // With field 0 the race_form value carries no meaning.
    return {false, 0};
}

// What the form itself says of a value in the field (the field check on
// leaving it, or the key check of a one-letter answer).
std::string form_message(const FormField& f, const std::string& value) {
    // The form has to be set up before anything else, because the type codes and field values used
    // below are those of the form now in place.
    if (f.race_form)
        SETRACEF(0);
    else
        SETDOGF(0);
    READFLDS();
    // The editor is shared by all calls, so the flag and the text are cleared here. Otherwise the
    // message of an earlier refused value would be reported for a later good one.
    editor.cur_field = f.field;
    editor.cursor_pos = 1;
    editor.error_flag = 0;
    editor.message_text.clear();
    // A one-letter field is judged by its first character alone, as a key press would be, so a
    // longer text such as "MF" cannot be tested this way. Other fields take the whole value first
    // and are then checked as on leaving the field.
    if (form.type_code[f.field] == "M" || form.type_code[f.field] == "Y") {
        CHKCHAR(f.field, value[0]);
    } else {
        form.field_value[f.field] = value;
        VALIDFLD(f.field);
    }
    // The flag alone decides: with no error flagged the result is empty, which matches the empty
    // message of an accepted RuleCase.
    return editor.error_flag ? editor.message_text : std::string();
}

// The card's columns: the race's, the dog's in the order of its table, the
// result's.  Cards written before keep being read.
TEST(CardHeader, TheColumnsOfTheFormat) {
    // The whole list is compared, so a column added, dropped or moved in card_columns fails here,
    // not just a renamed one.
    const std::vector<std::string> expected = {
        "track",      "date",        "race_no",     "comments",   "name",       "sex",        "weight",
        "time1",      "time2",       "time3",       "time4",      "high_class", "race_class", "box",
        "inside",     "outside",     "turn1",       "turn2",      "turn3",      "turn4",      "beaten_fav",
        "top_kennel", "last_raced",  "shipper",     "custom_yn1", "custom_yn2", "custom_yn3", "custom_num1",
        "custom_num2", "custom_num3", "finish",     "price",      "scratched"};
    EXPECT_EQ(card_columns, expected);
}

// Each limit is tried on both sides, the last value taken and the first refused, and the card's
// answer is compared with the form's. A rule changed on one side only therefore shows up as a
// difference.
TEST_F(RaceFlow, CardValuesMeetTheFormsOwnRulesAndMessages) {
    std::vector<RuleCase> cases = {
        {"track", "", "You Must Enter a Track Name."},
        {"track", std::string(34, 'T'), ""},
        {"track", std::string(35, 'T'), LONGEST + " 34 characters. "},
        {"date", "01/01/87", ""},
        {"date", "12/31/86", RACE_DATES},
        {"date", "12/31/79", ""},
        {"date", "01/01/80", RACE_DATES},
        {"date", "13/01/93", "Invalid MONTH in date entered. Please re-enter."},
        {"date", "02/32/93", "Invalid DAY in date entered.  Please re-enter."},
        {"race_no", "0", ""},
        {"race_no", "-1", MIN_IS + " 0"},
        {"race_no", "99", ""},
        {"race_no", "100", MAX_IS + " 99"},
        {"comments", std::string(56, 'c'), ""},
        {"comments", std::string(57, 'c'), LONGEST + " 56 characters. "},
        {"name", std::string(29, 'N'), ""},
        {"name", std::string(30, 'N'), LONGEST + " 29 characters. "},
        {"sex", "M", ""},
        {"sex", "F", ""},
        {"sex", "X", ONLY_M_F},
        {"weight", "0", ""},
        {"weight", "-1", MIN_IS + " 0"},
        {"weight", "99", ""},
        {"weight", "100", MAX_IS + " 99"},
        {"last_raced", "01/01/87", ""},
        {"last_raced", "12/31/86", LAST_DATES},
        {"last_raced", "12/31/79", ""},
        {"last_raced", "13/01/93", "Invalid MONTH in date entered. Please re-enter."},
    };
    // Times run from 28.00 to 59.99, and the refused values lie one hundredth outside. The message
    // shows the lower bound as 28, without its decimals.
    for (const char* t : {"time1", "time2", "time3", "time4"}) {
        cases.push_back({t, "28.00", ""});
        cases.push_back({t, "27.99", MIN_IS + " 28"});
        cases.push_back({t, "59.99", ""});
        cases.push_back({t, "60.00", MAX_IS + " 59.99"});
    }
    // Classes are given here by their codes 1 to 7; the letters a card may use instead are tried
    // in the next test.
    for (const char* c : {"high_class", "race_class"}) {
        cases.push_back({c, "1", ""});
        cases.push_back({c, "0", MIN_IS + " 1"});
        cases.push_back({c, "7", ""});
        cases.push_back({c, "8", MAX_IS + " 7"});
    }
    for (const char* c : {"box", "turn1", "turn2", "turn3", "turn4"}) {
        cases.push_back({c, "1", ""});
        cases.push_back({c, "0", MIN_IS + " 1"});
        cases.push_back({c, "8", ""});
        cases.push_back({c, "9", MAX_IS + " 8"});
    }
    // Unlike the box and the turns, these counts may be 0.
    for (const char* c : {"inside", "outside"}) {
        cases.push_back({c, "0", ""});
        cases.push_back({c, "-1", MIN_IS + " 0"});
        cases.push_back({c, "6", ""});
        cases.push_back({c, "7", MAX_IS + " 6"});
    }
    for (const char* c : {"beaten_fav", "top_kennel", "shipper", "custom_yn1", "custom_yn2", "custom_yn3"}) {
        cases.push_back({c, "Y", ""});
        cases.push_back({c, "N", ""});
        cases.push_back({c, "X", ONLY_Y_N});
    }
    // The range reaches below zero, so the minus sign must be taken as part of a number: -99
    // passes and -100 is refused for its size, not as non-numeric.
    for (const char* c : {"custom_num1", "custom_num2", "custom_num3"}) {
        cases.push_back({c, "-99", ""});
        cases.push_back({c, "-100", MIN_IS + "-99"});
        cases.push_back({c, "999", ""});
        cases.push_back({c, "1000", MAX_IS + " 999"});
    }
    for (const RuleCase& c : cases) {
        EXPECT_EQ(card_value_message(c.column, c.value), c.message) << c.column << " '" << c.value << "'";
        const FormField f = form_field_of(c.column);
        // Stops the test for a column the table of form_field_of does not know, before field 0 is
        // used as an index into the form.
        ASSERT_NE(f.field, 0) << c.column;
        // What the form can hold, the form itself judges the same way.
        const bool form_holds = c.column != "track" && c.message.rfind(LONGEST, 0) == std::string::npos;
        // Searching backwards from position 0 can only match at the start, so the test above finds
        // messages that begin with LONGEST. Those values, and every track value, are judged by the
        // card rule alone; a comment of exactly 56 characters still goes to the form.
        if (form_holds) {
            EXPECT_EQ(form_message(f, c.value), c.message) << "form: " << c.column << " '" << c.value << "'";
        }
    }
}

// These values go through card_value_message only, with no comparison against the form. They
// include the result columns, for which form_field_of has no field.
TEST_F(RaceFlow, CardValuesTheKeyboardCouldNotGiveAreRefusedInTheFormsManner) {
    // Blanks around a number are dropped, yet a track with a leading blank counts as no name. An
    // empty cell is refused for sex but taken for dates, time2 and custom_yn1. A class may be
    // letters in either case, and "Z", being neither a class nor a number, gets the numeric
    // message. 1986-12-31 lies within 1980 to 2079 and fails on the race date range instead, while
    // 1979-12-31 fails on the year itself.
    const RuleCase cases[] = {
        {"weight", "62.5", " Only whole numbers can be entered here. Please re-enter. "},
        {"time1", "30.555", " Only 2 decimal places can be entered here. Please re-enter. "},
        {"time1", "30.5", ""},
        {"time1", " 30.50 ", ""},
        {"weight", "6x", ONLY_NUMERIC},
        {"weight", "6-", ONLY_NUMERIC},
        {"time1", "30.5.1", ONLY_NUMERIC},
        {"custom_num1", "-5", ""},
        {"sex", "", ONLY_M_F},
        {"sex", "m", ""},
        {"sex", "MF", ONLY_M_F},
        {"shipper", "yes", ONLY_Y_N},
        {"race_class", "AA", ""},
        {"race_class", "m", ""},
        {"race_class", "Z", ONLY_NUMERIC},
        {"date", "1993-08-23", ""},
        {"date", "1986-12-31", RACE_DATES},
        // Dates as a spreadsheet writes them, and the form's own messages.
        {"date", "8/23/93", ""},
        {"date", "8/23/1993", ""},
        {"date", "08/23/1993", ""},
        {"date", "02/30/93", "Invalid DAY in date entered.  Please re-enter."},
        {"date", "1998-13-01", "Invalid MONTH in date entered. Please re-enter."},
        {"date", "13/01/98", "Invalid MONTH in date entered. Please re-enter."},
        {"date", "9/32/1998", "Invalid DAY in date entered.  Please re-enter."},
        {"date", "1979-12-31", " The year of a date must be from 1980 to 2079. Please re-enter. "},
        {"date", "23.8.93", " Only a date as MM/DD/YY can be entered here. Please re-enter. "},
        {"date", std::string(1500, '9'), " Only a date as MM/DD/YY can be entered here. Please re-enter. "},
        {"last_raced", "9/1/98", ""},
        {"last_raced", "2/30/98", "Invalid DAY in date entered.  Please re-enter."},
        {"date", "", ""},
        {"last_raced", "", ""},
        {"track", " SUNSET", "You Must Enter a Track Name."},
        {"name", "JOS\xC3\x89", ""},  // É is in the PC character set
        {"name", "\xE2\x82\xAC", " Only printable characters can be entered here. Please re-enter. "},  // €
        {"track", "M\xC3\xBCNCHEN", " This character cannot be used in a track name. Please re-enter. "},
        {"name", "A\tB", " Only printable characters can be entered here. Please re-enter. "},
        {"time2", "", ""},
        {"custom_yn1", "", ""},
        {"finish", "16", ""},
        {"finish", "17", MAX_IS + " 16"},
        {"finish", "-1", MIN_IS + " 0"},
        {"price", "0", ""},
        {"price", "1", ""},
        // The price follows the result form's field; 0.5 is its form's fault
        // across the dogs (ACardsResultsMeetTheResultFormsRules).
        {"price", "5.35", ""},
        {"price", "5.355", " Only 2 decimal places can be entered here. Please re-enter. "},
        {"price", "9999", ""},
        {"price", "10000", MAX_IS + " 9999"},
        {"scratched", "", ""},
        {"scratched", "Q", ONLY_Y_N},
    };
    for (const RuleCase& c : cases)
        EXPECT_EQ(card_value_message(c.column, c.value), c.message) << c.column << " '" << c.value << "'";
}

// Has 25 columns and leaves out the comments, custom_yn1, custom_yn3, custom_num1, custom_num2 and
// the results, so cards built on it also show that those columns are optional. It ends in a line
// feed, which is why tests that add a column insert it at size() - 1.
const char* const HEADER =
    "track,date,race_no,name,sex,weight,time1,time2,time3,time4,high_class,race_class,box,inside,outside,"
    "turn1,turn2,turn3,turn4,beaten_fav,top_kennel,last_raced,shipper,custom_yn2,custom_num3\n";

// The race argument is three cells in one, such as "Sunset,08/23/93,5", so a row has the 25 cells
// of HEADER. Nothing is quoted here: a comma in the name would shift the cells after it. Rows
// differ only in what the caller passes, and so get equal ratings within a race.
std::string dog_row(const std::string& race, const std::string& name, const std::string& weight = "62") {
    return race + "," + name + ",M," + weight + ",30.50,30.80,31.00,30.90,3,4,1,2,0,2,3,1,5,Y,N,10/20/93,N,Y,-7\n";
}

// A refused row costs its whole race but no other: DELTA's weight of 120 takes CHARLIE out with
// it, while the races before and after are kept.
TEST_F(RaceFlow, ACardOfSeveralRacesTakesTheGoodOnesAndNamesTheRefusedRow) {
    std::string text = HEADER;
    text += dog_row("Sunset,08/23/93,5", "ALPHA");         // line 2
    text += dog_row("Sunset,08/23/93,5", "BRAVO");         // line 3
    text += dog_row("Sunset,08/23/93,6", "CHARLIE");       // line 4
    text += dog_row("Sunset,08/23/93,6", "DELTA", "120");  // line 5: refused
    text += dog_row("Sunset,1993-08-23,5", "ECHO");        // line 6: the first race again
    text += dog_row("Wembley,10/01/93,1", "FOXTROT");      // line 7
    const CardRead read = read_card(text, "CARD.CSV", formula);
    // The error is for a fault of the card as a whole and refused for faults of single races, so a
    // card with a refused race still has no error here.
    ASSERT_FALSE(read.error);
    ASSERT_EQ(read.refused.size(), 1u);
    EXPECT_EQ(read.refused[0], (CardRefusal{"CARD.CSV", 5, "weight", MAX_IS + " 99"}));
    EXPECT_EQ(refusal_text(read.refused[0]),
              "CARD.CSV: line 5: column weight: The maximum value allowed in this field is  99");
    ASSERT_EQ(read.races.size(), 2u);
    // The name is built from the track's initial, the date as year, month and day, and a letter
    // for the race number: Sunset, 08/23/93, race 5 gives S, 930823 and E, the fifth letter.
    EXPECT_EQ(read.races[0].name, "S930823E.RA2");
    EXPECT_EQ(read.races[0].line, 2);
    // ECHO counts here because 1993-08-23 and 08/23/93 are the same day: rows are grouped by the
    // date's meaning, not its spelling, and need not be adjacent.
    EXPECT_EQ(read.races[0].race.dogs.size(), 3u);
    EXPECT_EQ(read.races[1].name, "W931001A.RA2");
    // Only dogs of races taken are counted: three in the first and one in the last. CHARLIE's row
    // was good but is not among them.
    EXPECT_EQ(read.dogs, 4);

    // Every column lands in its place, as the dog form would store the dog.
    const RaceData& r = read.races[1].race;
    // Text is stored in capitals and at the fixed width of its field, so "Wembley" becomes WEMBLEY
    // at 34 characters. The comments, which the card has no column for, become 56 blanks.
    EXPECT_EQ(r.track_name, fixed_text("WEMBLEY", 34));
    EXPECT_EQ(r.race_date, "10/01/93");
    EXPECT_EQ(r.race_no, 1);
    EXPECT_EQ(r.comments, std::string(56, ' '));
    EXPECT_EQ(r.race_stamp, formula.formula_stamp);
    EXPECT_FALSE(r.has_result);
    // The expected dog is filled in by hand from the cells of dog_row. What is not set below keeps
    // the record's default, and the comparison covers that too. The arrays are used from index 1.
    DogRecord want;
    want.dog_name = fixed_text("FOXTROT", 29);
    want.sex = "M";
    want.weight = 62;
    want.times[1] = 30.5f, want.times[2] = 30.8f, want.times[3] = 31.0f, want.times[4] = 30.9f;
    want.high_class = 3, want.race_class = 4, want.box = 1, want.inside_count = 2, want.outside_count = 0;
    want.turns[1] = 2, want.turns[2] = 3, want.turns[3] = 1, want.turns[4] = 5;
    want.beaten_fav = "Y", want.top_kennel = "N", want.last_raced = "10/20/93", want.shipper = "N";
    // The card gives only the second of these answers; the first and third have no column and must
    // come out as "N".
    want.custom_yn[1] = "N", want.custom_yn[2] = "Y", want.custom_yn[3] = "N";
    want.custom_num[3] = -7;
    // No card column gives the odds, so this is the value an imported dog starts with.
    want.odds_text = "3-1 ";
    // The ratings are worked out from the expected values, not copied from the result, so every
    // input above must be set before this call. A cell that landed in the wrong field would then
    // give a different record.
    const DogRatings rated = rate_dog(working_copy(want), formula);
    want.rating1 = rated.rating1, want.rating2 = rated.rating2;
    want.scored_flag = 1;
    EXPECT_EQ(r.dogs[0], want);

    // The first race is ranked: highest first rating first.
    const RaceData& first = read.races[0].race;
    // Equal ratings must pass, since the three rows of this race differ only in name and in how
    // the date is written.
    for (std::size_t k = 1; k < first.dogs.size(); ++k) EXPECT_GE(first.dogs[k - 1].rating1, first.dogs[k].rating1);
}

// A card's slash dates are read in one order, the card's: month first as
// the program writes its cards, day first when a first number over 12 shows
// it (the last-raced dates count too), with the order named when every one
// could be either; both orders refuse the card.
TEST_F(RaceFlow, ACardsSlashDatesFollowTheCardsOrder) {
    // The last-raced date of dog_row is found by its text and overwritten, so no race date passed
    // in may be 10/20/93, or that one would be changed instead.
    auto row = [](const std::string& date, const std::string& name, const std::string& last) {
        std::string r = dog_row("Sunset," + date + ",5", name);
        r.replace(r.find("10/20/93"), 8, last);
        return r;
    };
    // Neither 01/07/25 nor 02/06/25 has a number over 12, so nothing shows the order: month first
    // applies and the note says so.
    CardRead read = read_card(std::string(HEADER) + row("01/07/25", "ALPHA", "02/06/25"), "C.CSV", formula);
    ASSERT_FALSE(read.error) << refusal_text(*read.error);
    ASSERT_EQ(read.races.size(), 1u);
    EXPECT_EQ(read.races[0].race.race_date, "01/07/25");  // 7 January
    EXPECT_EQ(read.date_note, "slash dates read month first: each could be either");

    // The 20 can only be a day, and that one cell settles the order for the whole card: 01/07/25
    // now means 1 July, stored month first as 07/01/25. With the order proved, the note stays
    // empty.
    read = read_card(std::string(HEADER) + row("01/07/25", "ALPHA", "20/06/25"), "C.CSV", formula);
    ASSERT_FALSE(read.error) << refusal_text(*read.error);
    ASSERT_EQ(read.races.size(), 1u);
    EXPECT_EQ(read.races[0].race.race_date, "07/01/25");  // 1 July: the last-raced date shows day first
    EXPECT_EQ(read.races[0].race.dogs[0].last_raced, "06/20/25");
    EXPECT_EQ(read.date_note, "");

    // The cells are those of the first card, but the caller names the order, which then replaces
    // the month-first reading. The file name follows the date as read: 250701, not 250107.
    read = read_card(std::string(HEADER) + row("01/07/25", "ALPHA", "02/06/25"), "C.CSV", formula,
                     DateOrder::day_first);
    ASSERT_EQ(read.races.size(), 1u);
    EXPECT_EQ(read.races[0].race.race_date, "07/01/25");
    EXPECT_EQ(read.races[0].name, "S250701E.RA2");

    // 13/07/25 can only be day first and 07/14/25 only month first. No single order fits both, so
    // this is an error of the card and not the refusal of one race.
    read = read_card(std::string(HEADER) + row("13/07/25", "ALPHA", "02/06/25") + row("07/14/25", "BRAVO", "02/06/25"),
                     "C.CSV", formula);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(refusal_text(*read.error),
              "C.CSV: the slash dates are written in both orders: day first on line 2 (\"13/07/25\"), month first on "
              "line 3 (\"07/14/25\")");
}

TEST_F(RaceFlow, ARaceIsRefusedWholeForAnyFaultOfItsRows) {
    std::string many = HEADER;
    for (int k = 1; k <= 17; ++k) many += dog_row("Sunset,08/23/93,5", "DOG " + std::to_string(k));
    many += dog_row("Sunset,08/23/93,6", "OTHER");
    CardRead read = read_card(many, "C.CSV", formula);
    ASSERT_EQ(read.refused.size(), 1u);
    EXPECT_EQ(refusal_text(read.refused[0]), "C.CSV: line 18: a race holds at most 16 dogs; this race has 17");
    ASSERT_EQ(read.races.size(), 1u);
    EXPECT_EQ(read.races[0].name, "S930823F.RA2");

    struct Case {
        std::string rows, refusal;
        // In the first case the short row belongs to the race of row A, so none is left. In the
        // second the clash refuses only the later race, and the earlier one stays.
        std::size_t races_taken;
    };
    const Case cases[] = {
        {dog_row("Sunset,08/23/93,5", "A") + "Sunset,08/23/93,5,B\n",
         "C.CSV: line 3: the row has 4 fields, the header 25 fields", 0},
        // Two tracks of one initial on one night: the second would overwrite the first.
        {dog_row("Sunset,08/23/93,5", "A") + dog_row("Shelbourne,08/23/93,5", "B"),
         "C.CSV: line 3: the race's file name S930823E.RA2 is that of the race of line 2", 1},
    };
    for (const Case& c : cases) {
        read = read_card(std::string(HEADER) + c.rows, "C.CSV", formula);
        ASSERT_EQ(read.refused.size(), 1u) << c.rows;
        EXPECT_EQ(refusal_text(read.refused[0]), c.refusal);
        EXPECT_EQ(read.races.size(), c.races_taken);
    }

    // The list of absent columns shows which ones a card must have. Of the times only time1 is
    // named; time2 to time4, the custom columns and the results may be left out.
    read = read_card("track,date,race_no,comments,name\nX,08/23/93,1,a,b\n", "C.CSV", formula);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(refusal_text(*read.error),
              "C.CSV: the card has no column sex, weight, time1, high_class, race_class, box, inside, outside, "
              "turn1, turn2, turn3, turn4, beaten_fav, top_kennel, last_raced, shipper");
    // A misspelt column: the unknown names the card has are named too.
    std::string misspelt = HEADER;
    // The commas are part of the search so that only a whole column name matches, and both texts
    // are 8 characters long, which leaves the rest of the header in place.
    misspelt.replace(misspelt.find(",weight,"), 8, ",wieght,");
    // The header now has 26 columns and the dog row still 25 cells. The error asked for is about
    // the columns, so the header must be judged before any row is.
    misspelt.insert(misspelt.size() - 1, ",notes");
    read = read_card(misspelt + dog_row("Sunset,08/23/93,5", "ALPHA"), "C.CSV", formula);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(refusal_text(*read.error), "C.CSV: the card has no column weight; unknown column wieght, notes");
    // A quote that is never closed leaves the end of the row unknown, so it is an error of the
    // card, placed at the line where the cell opens.
    read = read_card(std::string(HEADER) + "\"open", "C.CSV", formula);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(read.error->line, 2);

    // The comments belong to the race: rows of one race must agree.
    std::string header = std::string(HEADER);
    header.insert(header.size() - 1, ",comments");
    std::string a = dog_row("Sunset,08/23/93,5", "A"), b = dog_row("Sunset,08/23/93,5", "B");
    // Both cells go in before the line feed, to stand under the added comments column. The rows
    // agree in all but this cell and the name, so the comments alone cause the refusal.
    a.insert(a.size() - 1, ",fast"), b.insert(b.size() - 1, ",slow");
    read = read_card(header + a + b, "C.CSV", formula);
    ASSERT_EQ(read.refused.size(), 1u);
    EXPECT_EQ(refusal_text(read.refused[0]),
              "C.CSV: line 3: column comments: the comments differ from those of line 2");
}

// A card of CR LF lines whose quoted cells hold commas, quotes and a line
// break: each row is split when its race is read, the lines after a cell of
// two lines are counted right, and a fault of the text in the last row
// refuses the whole card, so that no race of it is taken.
TEST_F(RaceFlow, CellsAcrossLinesAndAFaultInTheLastRow) {
    std::string header = HEADER;
    header.insert(header.size() - 1, ",comments");
    // The comments are pasted in as given, so the caller writes the CSV quoting itself, with outer
    // quotes and inner quotes doubled.
    auto row = [](const std::string& race, const std::string& name, const std::string& comments,
                  const std::string& weight = "62") {
        std::string r = dog_row(race, name, weight);
        r.insert(r.size() - 1, "," + comments);
        return r;
    };
    std::string text = header;
    text += row("Sunset,08/23/93,5", "ALPHA", "\"Grade C, \"\"fast\"\"\"");         // line 2
    text += row("Sunset,08/23/93,5", "BRAVO", "\"Grade C, \"\"fast\"\"\"");         // line 3
    text += row("Sunset,08/23/93,6", "CHARLIE", "\"two\nlines\"");                   // lines 4-5: refused
    text += row("Sunset,08/23/93,7", "DELTA", "", "120");                           // line 6: refused
    text += row("Wembley,10/01/93,1", "ECHO", "\"\"");                               // line 7
    std::string crlf;
    // Every line feed becomes CR LF, including the one inside CHARLIE's quoted cell.
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Two characters go because the line end is now CR LF. The last row must be read in full
    // without one.
    crlf.resize(crlf.size() - 2);  // the last line without its end

    CardRead read = read_card(crlf, "C.CSV", formula);
    ASSERT_FALSE(read.error) << refusal_text(*read.error);
    ASSERT_EQ(read.refused.size(), 2u);
    EXPECT_EQ(read.refused[0], (CardRefusal{"C.CSV", 4, "comments", field_message::only_printable}));
    EXPECT_EQ(read.refused[1], (CardRefusal{"C.CSV", 6, "weight", MAX_IS + " 99"}));
    ASSERT_EQ(read.races.size(), 2u);
    EXPECT_EQ(read.races[0].name, "S930823E.RA2");
    // The outer quotes are gone, each doubled quote is a single one, and the comma stayed in the
    // cell. Both rows of the race carry the same comments, as they must.
    EXPECT_EQ(read.races[0].race.comments, fixed_text("GRADE C, \"FAST\"", 56));
    EXPECT_EQ(read.races[0].race.dogs.size(), 2u);
    EXPECT_EQ(read.races[1].name, "W931001A.RA2");
    EXPECT_EQ(read.races[1].line, 7);
    EXPECT_EQ(read.races[1].race.dogs[0].dog_name, fixed_text("ECHO", 29));

    // The same card with a last row whose quote is never closed, or with a
    // carriage return alone.
    for (const std::string& last : {std::string("\r\n") + row("Wembley,10/01/93,2", "FOX", "\"open"),
                                    std::string("\r\n") + row("Wembley,10/01/93,2", "FOX", "bare\rCR")}) {
        read = read_card(crlf + last, "C.CSV", formula);
        ASSERT_TRUE(read.error) << last;
        EXPECT_EQ(read.error->line, 8);
        EXPECT_TRUE(read.races.empty());
        EXPECT_TRUE(read.refused.empty());
        EXPECT_EQ(read.taken, 0);
    }
}

// The results of a race meet the result form's rules across its dogs: no
// position for a scratched dog.  A card cannot confirm a dead heat, so a
// finishing position given twice is taken as one.
TEST_F(RaceFlow, ACardsResultsMeetTheResultFormsRules) {
    std::string header = std::string(HEADER);
    header.insert(header.size() - 1, ",finish,scratched");
    // The result argument holds two cells, the finish and the scratched answer, to match the two
    // columns added to the header.
    auto row = [](const std::string& name, const std::string& result) {
        std::string r = dog_row("Sunset,08/23/93,5", name);
        r.insert(r.size() - 1, "," + result);
        return r;
    };
    struct Case {
        std::string rows, refusal, finishes;  // finishes: of the race taken, in the card's order
    };
    // Two dogs may share first place, and 1, 1, 1, 4, 4 passes as well. A scratched dog with
    // position 3 costs the whole race, but with 0 it is taken. In the last case both 0 and an
    // empty finish are stored as 0, which gives 2100.
    const Case cases[] = {
        {row("A", "1,N") + row("B", "2,N") + row("C", "1,N"), "", "121"},
        {row("A", "1,N") + row("B", "1,N") + row("C", "1,N") + row("D", "4,N") + row("E", "4,N"), "", "11144"},
        {row("A", "0,N") + row("B", "3,Y"),
         "C.CSV: line 3: column finish: A scratched dog has no finishing position. Please re-enter.", ""},
        {row("A", "2,N") + row("B", "1,N") + row("C", "0,Y") + row("D", ",N"), "", "2100"},
    };
    for (const Case& c : cases) {
        const CardRead read = read_card(header + c.rows, "C.CSV", formula);
        if (c.refusal.empty()) {
            EXPECT_TRUE(read.refused.empty()) << c.rows;
            ASSERT_EQ(read.races.size(), 1u);
            std::string finishes;
            // Positions are joined as plain digits, which is clear only because those used are
            // below 10. The dogs have equal ratings, so the expected order also needs the ranking
            // to leave ties in the card's order.
            for (const DogRecord& d : read.races[0].race.dogs) finishes += std::to_string(d.result.finish);
            EXPECT_EQ(finishes, c.finishes) << c.rows;
            // The accepted cases end here; what follows is for refused ones only.
            continue;
        }
        ASSERT_EQ(read.refused.size(), 1u) << c.rows;
        EXPECT_EQ(refusal_text(read.refused[0]), c.refusal);
        EXPECT_TRUE(read.races.empty());
    }
}

// A random race as the forms make it: every value within the forms' rules.
RaceData random_race(std::mt19937& rng, const FormulaSet& set) {
    // Both ends are included, so pick(0, 1) is an even choice and pick(0, 9) is false once in ten.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto date = [&] {
        char b[16];
        // Days stop at 28 so that every month has them. Years are 87 to 99 or 00 to 79, that is
        // 1987 to 2079, because 80 to 86 would fall before the earliest date allowed.
        std::snprintf(b, sizeof b, "%02d/%02d/%02d", pick(1, 12), pick(1, 28), pick(0, 1) ? pick(87, 99) : pick(0, 79));
        return std::string(b);
    };
    auto text = [&](int n) {
        static const std::string letters = "ABCXYZ 09,\"'.-\x90\x81";  // commas, quotes, É, ü
        std::string s;
        // The length is drawn once, as the loop starts, and is at least 1, so the text is never
        // empty though it may be all blanks.
        for (int i = pick(1, n); i > 0; --i) s += letters[static_cast<std::size_t>(pick(0, int(letters.size()) - 1))];
        return s;
    };
    RaceData r;
    // The first character is a plain letter because a track name may not start with a blank, as
    // the text that follows it may. With at most 21 characters the name fits its 34.
    std::string track = std::string(1, "ABSWY"[pick(0, 4)]) + text(20);
    std::replace(track.begin(), track.end(), '\x81', 'U');  // the stamp mark cannot be in it
    r.track_name = fixed_text(track, 34);
    // One race in ten has no date, written as the blank date field, so that the round trip covers
    // that too.
    r.race_date = pick(0, 9) ? date() : "  /  /  ";
    r.race_no = static_cast<int16_t>(pick(0, 99));
    r.comments = fixed_text(pick(0, 1) ? text(56) : "", 56);
    r.has_result = pick(0, 1);
    // Position 0 is in the set from the start. Drawing it again fails to insert and sets the
    // finish to 0, which it already was, so any number of dogs may be without a position.
    std::set<int16_t> used_finish{0};
    for (int k = pick(1, MAX_DOGS); k > 0; --k) {
        WorkingDog w;
        w.dog_name = text(29);
        w.sex = pick(0, 1) ? "M" : "F";
        w.weight = static_cast<int16_t>(pick(0, 99));
        // Whole hundredths from 28.00 to 59.99 are drawn and then rounded to single precision, so
        // no time has more decimals than a card may give.
        for (int t = 1; t <= 4; ++t) w.times[t] = sng(pick(2800, 5999) / 100.0);
        w.high_class = static_cast<int16_t>(pick(1, 7));
        w.race_class = static_cast<int16_t>(pick(1, 7));
        w.box = static_cast<int16_t>(pick(1, 8));
        w.inside_count = static_cast<int16_t>(pick(0, 6));
        w.outside_count = static_cast<int16_t>(pick(0, 6));
        for (int t = 1; t <= 4; ++t) w.turns[t] = static_cast<int16_t>(pick(1, 8));
        w.beaten_fav = pick(0, 1) ? "Y" : "N";
        w.top_kennel = pick(0, 1) ? "Y" : "N";
        w.last_raced = pick(0, 9) ? date() : "  /  /  ";
        w.shipper = pick(0, 1) ? "Y" : "N";
        for (int c = 1; c <= 3; ++c) {
            w.custom_yn[c] = pick(0, 1) ? "Y" : "N";
            w.custom_num[c] = static_cast<int16_t>(pick(-99, 999));
        }
        DogRecord d = stored_record(w);
        if (r.has_result) {
            // Three dogs in four get a price from 1.00 to 9999.00 and the others 0, and one in
            // five is scratched. Prices between 0 and 1 are left out because the result form
            // refuses them.
            d.result = DogResult{static_cast<int16_t>(pick(0, 16)), pick(0, 3) ? pick(100, 999900) / 100.0 : 0,
                                 pick(0, 4) == 0};
            // As the result form takes them: each position once, none for a scratched dog.
            if (d.result.scratched || !used_finish.insert(d.result.finish).second) d.result.finish = 0;
        }
        r.dogs.push_back(d);
    }
    // The ratings must be there before the dogs are ranked by them. An imported race is also
    // scored, stamped and ranked, so without these steps the two race files could not be equal.
    r = scored_race(std::move(r), set, false);
    r.race_stamp = set.formula_stamp;
    r.dogs = ranked_order(std::move(r.dogs));
    return r;
}

TEST_F(RaceFlow, AnExportedCardImportsAsTheSameRaceFile) {
    // The seed is fixed, so a failure comes back on the next run with the same library.
    std::mt19937 rng(1893);
    for (int round = 0; round < 300; ++round) {
        const RaceData a = random_race(rng, formula);
        const std::string a_file = race_file_text(a);
        // Through the race file and the card, as `racecard --csv` and `--import` go.
        const ParsedRace parsed = parse_race(a_file, "A.RA2");
        // The race is read back first, so the card is made only from what the race file holds.
        ASSERT_TRUE(parsed) << parsed.error;
        const RaceData read_back = *parsed.race;
        ASSERT_EQ(read_back.dogs.size(), a.dogs.size()) << a_file;
        const std::string card = card_csv_text(read_back, default_beta);
        const CardRead imported = read_card(card, "A.CSV", formula);
        ASSERT_FALSE(imported.error) << card;
        ASSERT_TRUE(imported.refused.empty()) << refusal_text(imported.refused[0]) << "\n" << card;
        ASSERT_EQ(imported.races.size(), 1u) << card;
        // The name comes from the race before it was written, so the track, date and number must
        // survive both the file and the card to give it again.
        EXPECT_EQ(imported.races[0].name, proposed_race_name(a) + ".RA2");
        // Comparing the texts of the race files checks all that is stored, ratings and order of
        // the dogs included, without naming each field here.
        ASSERT_EQ(race_file_text(imported.races[0].race), a_file) << card;
    }
}

}  // namespace

// A card of a million columns is read in one pass: taken with its unknown
// columns ignored, or refused for a missing column with the first ten of
// its unknown ones named and the rest counted.
TEST_F(RaceFlow, AMillionColumnsAreReadOrRefusedInOnePass) {
    constexpr int extra = 1000000;
    std::string header = HEADER, row = dog_row("Sunset,08/23/93,5", "ALPHA");
    // The line feeds come off both so that cells can be added at the end; they are put back when
    // the card is joined.
    header.pop_back(), row.pop_back();
    // The longest name added is ",c999999", 8 characters, so 9 for each column is enough, and the
    // row grows by one comma for each. The strings then need not be moved while they grow.
    header.reserve(header.size() + 9 * extra), row.reserve(row.size() + extra);
    // Each pass adds a name to the header and an empty cell to the row, which keeps their counts
    // equal; otherwise the race would be refused for its number of fields.
    for (int k = 0; k < extra; ++k) header += ",c" + std::to_string(k), row += ",";
    CardRead read = read_card(header + "\n" + row + "\n", "C.CSV", formula);
    ASSERT_FALSE(read.error) << refusal_text(*read.error);
    EXPECT_EQ(read.races.size(), 1u);
    // With weight misspelt there are 1,000,001 unknown columns. The message names ten, wieght and
    // c0 to c8, which leaves 999,991 to be counted.
    header.replace(header.find(",weight,"), 8, ",wieght,");
    read = read_card(header + "\n" + row + "\n", "C.CSV", formula);
    ASSERT_TRUE(read.error);
    EXPECT_EQ(refusal_text(*read.error),
              "C.CSV: the card has no column weight; unknown column wieght, c0, c1, c2, c3, c4, c5, c6, c7, c8 and "
              "999991 more");
}
