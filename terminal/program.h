// Running one of the programs: the terminal backend around the program's
// whole flow; a fatal error unwinds here, the terminal is restored and the
// message goes to standard error with exit status 1.
#pragma once

int run_program(const char* name, int (*flow)());
