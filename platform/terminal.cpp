// Placeholder until the ncurses backend lands: runs on the script backend.
#include "terminal.h"

void terminal_start() {}
void terminal_stop() {}
void terminal_replay_stderr() {}
