// The result form: each dog's finishing position, price and scratch mark
// for the race in memory, and the result written into the race's file.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "../engine/result_check.h"
#include "../forms/editor.h"
#include "../model/dog.h"

// The path of the race file a race in memory came from: its file name
// with the race extension added when it has none, in the case the folder
// holds it in (a new file in the case given).
std::string race_file_path(const std::string& race_file_name);

// Enter the result and prices of the race in memory (which has dogs): the
// form, page by page (PgDn, PgUp) for more than eight dogs, ESC when done.
// The result goes into the dog table and the rankings are rebuilt; for a
// race that came from a file, the question whether to write it there.
void enter_result();

extern const FormDescription result_form;
