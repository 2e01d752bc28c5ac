// The race library: the race in memory saved to and loaded from race files
// of the working folder, saved races deleted, the rankings printed.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "../model/race.h"

// The advice line of the overwrite warnings: how a person keeps the race
// in memory before it is replaced.
extern const char* const keep_race_advice;

// The warning window before the race in memory is replaced (window 8, left
// on the screen; the caller waits): the first line says what replaces it,
// then the advice to keep the race, then the question.
void overwrite_warning(const char* first, const char* last);

// A race file written atomically and flushed to the disk (write_file_atomic).
bool write_race_file(const std::string& path, std::string_view bytes, std::string& error);

// How the flows write a race file: write_race_file, or the stand-in a test
// puts in seams.write_race_file.
bool save_race_bytes(const std::string& path, std::string_view bytes, std::string& error);

// Nothing saved yet (program start, tests).
void library_reset();

// The race in memory as it is saved: with the stamp of the formula set in
// force when every dog is scored with it, otherwise the stamp it came with
// (a view of the race in memory: valid until the race changes).
RaceView race_to_save();

// The race in memory as a file holds it now (after a save or a load).
void remember_saved_race();

// No file holds the race in memory any more.
void forget_saved_race();

// The race in memory has dogs that no file holds as they are.
bool race_unsaved();

// "DATE N TRACK", the caption of a race in the menus.
std::string race_caption(const RaceView& race);

// A race value into memory as a loaded race: its stamp decides which dogs
// count as scored, the dogs ranked; the caption set, the file name given.
void load_race_value(const RaceData& race, const std::string& file_name);

// Show a message with "Hit Any Key." and wait.
void library_notice(const std::string& message);
// A notice of several lines in the middle of the screen, until a key: each
// line wrapped to 70 columns, at most `most` of them above "Hit Any Key.".
void library_lines_notice(const std::vector<std::string>& lines, std::size_t most);

// True when the race in memory has dogs; otherwise "You Must Start or Load
// a Race First." in the menu's box, the beep of the handicapping menu, a key.
bool race_in_memory_has_dogs();

// The menu's actions.
void save_race();   // save this race
bool load_race();   // load a saved race; true when one was loaded
void print_rankings();  // print the rankings
void delete_race();    // delete a saved race
