// The formula sets: edit, keep and choose them, re-rate the race, compare two sets on past races.
#pragma once
#include "../windows/steps.h"

// One visit of the menu; returns the flow chosen.
Step run_formula_menu();
