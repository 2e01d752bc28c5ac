/*
 * Copies the shared screen cells into a byte string and writes that string to a file.
 */
#include "celldump.h"

#include <cstdio>

#include "../platform/fatal.h"
#include "../platform/screen.h"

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
    std::string d = cell_dump();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(d.data(), 1, d.size(), f) == d.size();
    // Buffered bytes may fail to be written only at the close, so its result counts too.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) fatal(path + ": cannot write the cell dump");
}
