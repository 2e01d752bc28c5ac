// The dog record of the race's dog table and the working dog, the copy of
// one dog that the dog form edits and the rating scores.
#pragma once
#include <cstdint>
#include <string>

constexpr int MAX_DOGS = 16;    // the program accepts at most 16 dogs
constexpr int TABLE_SIZE = 31;  // dog_table positions 0..30 (0 unused)

// A dog's result as the results block of a race file carries it.  Prices
// may be known before the race (board or tote), finishes only after it.
struct DogResult {
    int16_t finish = 0;  // finishing position 1-16; 0 = not known or did not finish
    double price = 0;    // decimal odds: the total returned per 1 staked; 0 = not known
    bool scratched = false;

    bool operator==(const DogResult&) const = default;
};

// One entry of the dog table, fields in record order.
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
    // the dog so that sorting and deleting carry it along; race files do
    // not carry it.
    int16_t scored_flag = 0;
    // Built from the run history with no earlier run of the dog there: its
    // form is a new dog's.  Carried like scored_flag; race files do not
    // carry it.
    bool no_form = false;
    // The dog's result; it moves with the dog through sorting and deleting.
    DogResult result;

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
    bool no_form = false;  // as DogRecord::no_form

    bool operator==(const WorkingDog&) const = default;
};

// The working copy of a dog record: reals rounded to whole numbers.  The
// odds text is not carried.
WorkingDog working_copy(const DogRecord& record);

// The dog record of a working dog as the dog form stores it: texts cut or
// padded to their widths, the odds text "3-1 ", scored with the formula set
// now loaded.
DogRecord stored_record(const WorkingDog& dog);
