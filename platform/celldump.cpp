/*
 * Turns the screen cells into bytes, row by row from the top, each cell as its character followed
 * by its attribute, and writes them over the named file.
 */
#include "celldump.h"

#include <fstream>

#include "fatal.h"
#include "screen.h"

std::string cell_dump() {
    std::string out;
    out.reserve(SCREEN_ROWS * SCREEN_COLS * 2);
    for (auto& row : screen.cells)
        for (auto& c : row) {
            out += static_cast<char>(c.ch);
            out += static_cast<char>(c.attr);
        }
    return out;
}

void write_cell_dump(const std::string& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string d = cell_dump();
    out.write(d.data(), static_cast<std::streamsize>(d.size()));
    if (!out) fatal(path + ": cannot write the cell dump");
}
