// Long work's progress on row 25: a bar that grows as the work goes, and
// ESC to stop it.  The bar is drawn (and the screen shown) only when it
// grows, so a step costs nothing between.
#pragma once
#include <string>
#include <vector>

#include "../platform/screen.h"

struct Progress {
    std::string label;  // what is being done, before the bar: "Saving the Races"
    long total = 0;
    int drawn = -1;  // the cells of the bar drawn so far
    std::vector<Cell> under{};  // row 25 as it was before the bar was first drawn
};

// The bar for `done` of the total; true when ESC has been hit since the
// last step (the caller stops its work).
bool progress_step(Progress& progress, long done);

// Row 25 blank again, in the screen's colours.
void progress_clear();
// Row 25 as it was before the bar (a frame's bottom edge kept whole).
void progress_end(Progress& progress);
