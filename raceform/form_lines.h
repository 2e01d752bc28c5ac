// A dog's form lines: a window over the rankings view or the dog form with
// the dog's runs from the run history (HISTORY.DB), newest first, scrolled
// with the cursor keys, PgUp, PgDn, Home and End; ESC closes it and leaves
// the screen as it was.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "../history/dog_runs.h"
#include "../platform/keyboard.h"

// The key that opens the window on the rankings view and the dog form: F2,
// which no other screen takes.
constexpr uint8_t form_lines_scan = scan::F1 + 1;
bool is_form_lines_key(int16_t key);  // as GETKEY gives it (an extended key negative)

// The window for the dog of that name (as the screen shows it).
void show_form_lines(const std::string& dog_name);

// The window's lines for a dog's runs: the column heads, then a line per
// run; each 78 characters.
std::string form_lines_heads();
std::vector<std::string> form_lines_rows(const history::DogRuns& dog);
