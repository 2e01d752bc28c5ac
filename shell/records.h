// The race data model: one race in memory, its dog table and the working
// dog being edited, the date keys and day numbers.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "../platform/dates.h"  // the century window, date_entered

constexpr int MAX_DOGS = 16;    // the program accepts at most 16 dogs
constexpr int TABLE_SIZE = 31;  // dog_table positions 0..30 (0 unused)

// One entry of dog_table, fields in record order.
struct DogRecord {
    std::string dog_name = std::string(29, ' ');  // text(29)
    std::string sex = " ";                        // text(1)
    float weight = 0;
    float times[5] = {0, 0, 0, 0, 0};  // [1..4], [1] most recent
    float high_class = 0;
    int16_t box = 0;
    int16_t inside_count = 0;
    int16_t outside_count = 0;
    float race_class = 0;
    int16_t turns[5] = {0, 0, 0, 0, 0};            // [1..4], [1] last race
    std::string beaten_fav = " ";                  // text(1)
    std::string top_kennel = " ";                  // text(1)
    std::string last_raced = std::string(8, ' ');  // text(8), MM/DD/YY
    std::string shipper = " ";                     // text(1)
    float rating1 = 0;
    float rating2 = 0;
    std::string odds_text = std::string(4, ' ');      // text(4)
    std::string custom_yn[4] = {" ", " ", " ", " "};  // [1..3], text(1)
    int16_t custom_num[4] = {0, 0, 0, 0};             // [1..3]
    // 1 = this dog was scored with the formula set now loaded.  Kept with
    // the dog so that sorting and deleting carry it along.
    int16_t scored_flag = 0;

    bool operator==(const DogRecord&) const = default;
};

// The working dog: the dog form's and the rating's copy of one dog.
struct WorkingDog {
    std::string dog_name;
    std::string sex;
    int16_t weight = 0;
    float times[5] = {0, 0, 0, 0, 0};
    int16_t high_class = 0;
    int16_t box = 0;
    int16_t inside_count = 0;
    int16_t outside_count = 0;
    int16_t race_class = 0;
    int16_t turns[5] = {0, 0, 0, 0, 0};
    std::string beaten_fav, top_kennel, last_raced, shipper;
    int16_t rating1 = 0;
    int16_t rating2 = 0;
    std::string odds_text;
    std::string custom_yn[4];
    int16_t custom_num[4] = {0, 0, 0, 0};
};

struct Race {
    std::string track_name;
    std::string race_date;
    int16_t race_no = 0;
    std::string comments;
    int16_t dog_count = 0;
    std::string race_label = "None";
    std::string race_file_name = "Not Saved";
    std::string race_stamp;
    int16_t demo_loaded = 0;
    int16_t race_day = 0;
    int16_t current_dog = 0;

    bool operator==(const Race&) const = default;
};

extern Race race;
extern DogRecord dog_table[TABLE_SIZE];
extern WorkingDog work_dog;
extern int16_t days_before[14];  // [0..13]: 0, then cumulative days before month m

// Program-start state of the race, the dog table, the working dog and days_before.
void records_reset();

// Day number of a date key MMDDYY (or MMDDYYYY); 1 January 1980 is day 1.
// Two-digit years 00-79 mean 2000-2079, 80-99 mean 1980-1999; a year with no
// digits (a blank date) counts as 1900, far in the past.  Day numbers beyond
// the 16-bit range (dates after mid-September 2069) stay at its end.
int16_t DAYNUM(std::string_view key);

// Keys of an MM/DD/YY date.
std::string key_mmddyy(std::string_view date);  // characters 1-2, 4-5, 7-8
std::string key_yymmdd(std::string_view date);  // characters 7-8, 1-2, 4-5

// A text that is one number and nothing else (blanks around it allowed):
// decimal with an optional sign, point and exponent, as the data files of
// the program write numbers.  False for an empty text or any other text.
bool number_text(std::string_view text, double& value);

void LOADDOG();                   // dog_table[race.current_dog] -> work_dog
void STOREDOG(int16_t position);  // work_dog -> dog_table[position], scored
