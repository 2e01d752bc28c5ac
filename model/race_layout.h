// The layout of a race file, bound to the members of one race value: the
// header lines, then the 29 items of each dog (the rows of the dog's table,
// model/dog_fields.h), in file order.  The reader
// and the writer of race files both walk it, so the two can never disagree
// about which line holds which member.
//
// Each text carries the width of the form field it is typed into (track
// 34, date 8, comment 56, the dog's texts as in the dog form) and is cut to
// it as it is read.  Each number carries the bounds of what its field can
// show: "##" -9 to 99, "##.##" -9.99 to 99.99, "#" 0 to 9, "###" -99 to
// 999; the ratings, which no form shows, what a 16-bit integer holds.  A
// number outside its bounds makes the file a damaged one.
//
//   line 1   the track name, then byte 129 and the formula stamp when carried
//   line 2   the race date (a whole line)
//   line 3   the race number
//   line 4   the comment (a whole line)
//   line 5   the dog count, 0-16
//   then     29 lines of each dog, one item each
#pragma once
#include <cstddef>
#include <array>
#include <cstdint>
#include <string>

#include "dog_fields.h"
#include "item_kind.h"
#include "race.h"

struct RaceItem {
    ItemKind kind;
    const char* field;      // what it is, for messages: "the weight", "time"
    int number = 0;         // time 2, turn 4 ...; 0 for none
    std::size_t width = 0;  // of a text: Track, Line and Text items
    bool quoted = false;    // a text item the writer always puts between quotes
    std::string* text = nullptr;
    float* real = nullptr;
    int16_t* whole = nullptr;
    double low = 0, high = 0;  // the bounds of a number (a Whole one once rounded)
};

const char* const stamp_mark = "\x81";  // between the track name and the stamp

// The header lines 1-4 (the dog count follows them).
std::array<RaceItem, 4> header_items(RaceData& race);

// The 29 items of one dog, one per row of the dog's table.
std::array<RaceItem, DOG_ITEMS> dog_items(DogRecord& dog);
