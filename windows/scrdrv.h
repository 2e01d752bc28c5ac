// The resident screen driver, fed through the stand-in of BIOS video service
// 09h: every character the program sends is written with attribute 7 at the
// cursor (the cursor does not move), and the in-process driver behind it
// recognises "~x:l=LIB/" (use screen library LIB) and "~x:s=NAME/" (show
// screen NAME), in either case, copying the named image into the cell array.
// An unknown screen leaves the screen as it is and is reported once on
// standard error.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "../platform/screen.h"

struct ScreenImage {
    Cell cells[SCREEN_ROWS][SCREEN_COLS];
};

struct ScreenDriver {
    std::string library;            // folder of the screen library in use
    std::string pending;            // characters of a command being received
    std::set<std::string> unknown;  // screen names already reported
    std::string last_shown;         // name of the last screen drawn (tests)
};

extern ScreenDriver screen_driver;

void driver_reset();

// BIOS video service 09h: write character and attribute 7 at the cursor.
void bios_write_char(uint8_t ch);

// Send one command text to the screen driver, character by character.
void SCRCMD(std::string_view text);

// Read a screen image file of the library format; false with a reason on a
// missing file, a wrong size or a character outside CP437.
bool load_screen_image(const std::string& path, ScreenImage& image, std::string& error);

// The file of screen NAME in the library folder (case-insensitive), or "" when absent.
std::string screen_file(const std::string& library_folder, std::string_view name);
