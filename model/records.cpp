#include "records.h"

void records_reset() {
    session.memory = RaceMemory{};
}

void LOADDOG() {
    // The working dog's odds text is not the record's: it stays.
    std::string odds = work_dog.odds_text;
    work_dog = working_copy(dog_table[race.current_dog]);
    work_dog.odds_text = odds;
}

void STOREDOG(int16_t position) {
    // The form does not edit the dog's result: it stays with the dog.
    const DogResult result = dog_table[position].result;
    dog_table[position] = stored_record(work_dog);
    dog_table[position].result = result;
}

RaceView race_in_memory() {
    RaceView r;
    r.track_name = race.track_name;
    if (!race.race_stamp.empty()) r.race_stamp = race.race_stamp;
    r.race_date = race.race_date;
    r.race_no = race.race_no;
    r.comments = race.comments;
    const int count = std::clamp<int>(race.dog_count, 0, TABLE_SIZE - 1);
    r.dogs = std::span<const DogRecord>(dog_table + 1, static_cast<std::size_t>(count));
    r.has_result = race.has_result;
    return r;
}
