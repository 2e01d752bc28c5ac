// Helpers shared by the test suites: a scratch working folder, the script
// backend, and reading the screen back.
#pragma once
#include <functional>
#include <string>

#include "platform/backend.h"
#include "platform/screen.h"

// Creates a fresh empty folder, makes it the current directory for the
// test, and returns to the previous one (removing the folder) when destroyed.
struct ScratchFolder {
    ScratchFolder();
    ~ScratchFolder();
    std::string path;
    std::string previous;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
};

// The repository's data/ folder.
std::string source_data_folder();

// Copy a file of data/ into the current folder (name relative to data/).
void copy_data_file(const std::string& name);

// The demonstration race (data/Y930823E.RA2) with more dogs than boxes:
// after its eight, a copy of dog 1 named "Velvet Lady" and of dog 2 named
// "Dixie Lad" (boxes 1 and 2 twice), as race-file bytes.
std::string demo_race_of_ten();

// Write bytes to a file of the current folder.
void write_file(const std::string& name, const std::string& bytes);
std::string read_file(const std::string& name);
bool file_exists(const std::string& name);

// Characters of a row from a column (1-based).
std::string text_at(int row, int col, int len);
// Attribute of one cell.
int attr_at(int row, int col);

// The message of the fatal error an action ends in, "(no error)" when it
// returns normally.
std::string fatal_message(const std::function<void()>& action);
