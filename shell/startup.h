// The program's start-up and the monitor configuration file cap.cfg.
#pragma once
#include <string>

#include "../model/session.h"

// The letter of the current drive ("C"), set at start-up.
inline std::string& drive_letter = session.machine.drive_letter;

// Read cap.cfg (created holding "M" when missing), set the display
// settings, the screen colours, and clear the screen.
void READCFG();

// The whole start-up, in order: screen library, tables, display settings,
// window manager, drive, race state, default formula set, catalog, forms.
void start_up();

// Everything a new program starts from: the session (model/session.h), the
// window manager, the forms engine, the screen driver, the display settings
// and the menus.  Tests start each case here; the stand-ins a test puts in
// `seams` stay for a program started again within the case.
void program_reset();

// How old (seconds) a temporary file of the writers must be for the start to
// remove it as a crash's leftover.
extern const long stale_temporary_age;
