// Race header entry and dog entry.
#pragma once
#include "../windows/steps.h"

Step NEWRACE();
Step NEWDOG();     // a new dog's form, from the defaults
Step update_dog();  // the form of dog race.current_dog, loaded into work_dog, from the rankings
Step filled_dog();  // a new dog's form showing work_dog as it is (a dog built from the run history)

// Form hooks of the race header form and the dog form.
void RACEDEF();
void RACETOF();
void RACEFRF();
void DOGDEF();
void DOGTOF();
void DOGFRF();
void DOGCAPS();
// The dog form's values as shown, and the check before its final check: a
// dog whose own values (untouched) are outside the form's ranges may be
// kept unchanged (the form then ends without storing).
void dog_form_shown();
void dog_form_check();
