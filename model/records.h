// The race in memory, as the flows keep it: the race record, its dog table
// and the working dog being edited.
#pragma once
#include <cstdint>

#include "days.h"
#include "dog.h"
#include "race.h"
#include "session.h"

// The parts of the session (model/session.h) the flows name.
inline Race& race = session.memory.race;
inline DogRecord (&dog_table)[TABLE_SIZE] = session.memory.dog_table;
inline WorkingDog& work_dog = session.memory.work_dog;

// Program-start state of the race, the dog table and the working dog.
void records_reset();

void LOADDOG();                   // dog_table[race.current_dog] -> work_dog
void STOREDOG(int16_t position);  // work_dog -> dog_table[position], scored; the result stays

// The race in memory as a view: its header and dogs 1..dog_count of the dog
// table (a race that was never read from a file carries no stamp).  Valid
// until the race or the dog table change.
RaceView race_in_memory();
