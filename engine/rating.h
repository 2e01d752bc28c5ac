// The rating computation: two whole-number ratings of the working dog.
#pragma once

// Scores work_dog with the loaded formula set: sets work_dog.rating1 and
// rating2; in the custom branch may clamp work_dog.custom_num and replace
// zero yes/no multipliers of the formula set by 1.
void RATEDOG();
