// A 4000-byte dump of the cell array (character, attribute per cell, row by
// row): the BIN form that renderers such as ansilove read at 80 columns.
#pragma once
#include <string>

std::string cell_dump();
void write_cell_dump(const std::string& path);  // failure is fatal
