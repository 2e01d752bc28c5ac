// LPT1: a printer byte stream.  Its destination is the LPT1 setting: a file
// path, "lp" or "lp:QUEUE" (CUPS, started with an argument vector, never
// through a shell); without the setting the file LPT1.PRN in the current
// directory.  Files are appended and created with mode 0600.
#pragma once
#include <string>
#include <string_view>
#include <vector>

struct PrintResult {
    bool ok = true;
    std::string error;  // the reason, when not ok
};

struct Printer {
    bool record_only = false;                      // script backend: keep the bytes, send nothing
    std::string recorded;                          // every byte printed while recording
    std::string fail_reason;                       // tests: make the next prints fail with this reason
    std::vector<std::string> print_screen_errors;  // reported after the program ends
};

extern Printer printer;

void printer_reset();  // recording, nothing recorded

// Send one whole job to LPT1 (as the LPT1 setting names it).
PrintResult lpt_print(std::string_view bytes);

// Send bytes to an explicit destination text (the form of the LPT1 setting).
PrintResult lpt_send(const std::string& destination, std::string_view bytes);

// The destination in force: the LPT1 setting, or LPT1.PRN.
std::string lpt_destination();

// The print-screen key: the 25 rows, 80 columns each, CR LF after each.
void print_screen();
std::string screen_print_bytes();
