// Race header entry and dog entry.
#pragma once
#include "../windows/steps.h"

Step NEWRACE();
Step NEWDOG();     // a new dog's form, from the defaults
Step update_dog();  // the form of dog race.current_dog, loaded into work_dog, from the rankings

// Form hooks of the race header form and the dog form.
void RACEDEF();
void RACETOF();
void RACEFRF();
void DOGDEF();
void DOGTOF();
void DOGFRF();
void DOGCAPS();
