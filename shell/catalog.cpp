#include "catalog.h"

#include <vector>

#include "../platform/child.h"
#include "../platform/dosfile.h"
#include "../platform/screen.h"
#include "../raceform/rankings.h"
#include "../windows/display.h"
#include "../windows/picklist.h"
#include "../windows/prompts.h"
#include "../windows/scrdrv.h"
#include "../windows/window.h"


static const char* const catalog_file = "kvtcat.txt";

void LOADCAT() {
    for (auto& line : catalog_line) line.clear();
    // Read-only data: the current directory first, then the installed data folders.
    std::string path = data_file(catalog_file);
    if (!path.empty()) {
        // A longer file keeps its first 300 lines; the viewer shows 280.
        std::vector<std::string> lines = read_text_lines(path);
        for (std::size_t i = 0; i < lines.size() && i < CATALOG_LINES; ++i) catalog_line[i + 1] = lines[i];
        return;
    }
    for (int i = 1; i <= 5; ++i) catalog_line[i] = " ";
    catalog_line[6] = "Sorry, the catalog file KVT.TXT was not on this";
    catalog_line[7] = "Disk or in this directory. Please consult your";
    catalog_line[8] = "Manual for a list of Velmarsh Software Products.";
}

void CATVIEW() {
    int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    set_colour(7, 0, 0);
    cls();
    locate(1, 1);
    show_cursor(false);
    SCRCMD("~x:s=BACKGRD/");
    CENTER(24, " Use Cursor, PgUP, PgDn, Home and End to View. Hit ESC for menu ");
    OPENWIND(2, "@Velmarsh Software Catalog", 2, 8, 64, 20, list_colour, 111);
    std::vector<std::string> items(catalog_line, catalog_line + CATALOG_SHOWN + 1);
    std::string options = "J";
    // The selection is the rankings' own: ESC leaves it 0, ENTER the line chosen.
    SCRLWIND(items, CATALOG_SHOWN, options, rank_sel, 0);
}

void INFOSCR(int edition) {
    set_colour(7, 0, 0);
    cls();
    locate(1, 1);
    show_cursor(false);
    bool mono = display.color_mode == 0;
    if (edition == 1)
        SCRCMD(mono ? "~x:s=ABOUTEM/" : "~x:s=ABOUTEC/");
    else
        SCRCMD(mono ? "~x:s=ABOUTCM/" : "~x:s=ABOUTCC/");
    WAITKEY();
}

// The notice of a start that failed stays until a key; the main menu follows.
static void order_notice(const std::string& text) {
    NOTICE(text, 12, static_cast<int16_t>((80 - static_cast<int>(text.size() + 4)) / 2 + 1));
    WAITKEY();
}

void RUNORDER() {
    // The order program lives beside the running handicap executable.
    ChildResult result = run_child("ordform");
    if (!result.started) {
        order_notice("Registration Form program not found. Hit Any Key.");
        return;
    }
    if (result.status != 0) order_notice("Registration Form program ended with an error. Hit Any Key.");
}
