// The items and lines of the program's text data (race files, the field
// tables of the forms): items separated by commas, a text item optionally
// between double quotes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The item of `line` that starts at `col`, and `col` moved past it: past its
// comma, or to std::string_view::npos when the item ends the line.  Blanks
// and tabs before an item are skipped.  A quoted item is the text between
// its quotes (commas allowed; two quotes in a row stand for one quote) and
// anything after the closing quote up to the comma is passed over; any
// other item runs to the next comma or the end of the line.
std::string next_item(std::string_view line, std::size_t& col);

// The same item as a view: into `line` itself, or into `scratch` when a
// quoted item holds a doubled quote (then it is written there once).  The
// view lasts as long as the line and the scratch it may point into.
std::string_view next_item_view(std::string_view line, std::size_t& col, std::string& scratch);

// Every item of a line, in order; a line ending in a comma ends in an empty item.
std::vector<std::string> line_items(std::string_view line);

// An item as next_item reads it back: between quotes (a quote doubled)
// when it holds a comma or a quote, begins with a blank or a tab, or when
// `quoted` asks for it; the text itself otherwise.
std::string item_text(std::string_view text, bool quoted = false);

// The lines of a text, as read from a file: ended by LF or CR LF, the last
// one with or without its end; a last line holding only the DOS end-of-file
// mark Ctrl-Z is no line.
std::vector<std::string> text_lines(std::string_view text);
