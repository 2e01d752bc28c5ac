// Race header entry and dog entry.
#pragma once
#include "../shell/steps.h"

Step NEWRACE();
Step NEWDOG();
Step DOGENTRY();

// Form hooks of the race header form and the dog form.
void RACEDEF();
void RACETOF();
void RACEFRF();
void DOGDEF();
void DOGTOF();
void DOGFRF();
void DOGCAPS();

// Install the main program's form hooks and after-field step in the editor.
void install_main_forms();
