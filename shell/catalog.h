// The catalog viewer, the two information screens and the order program.
#pragma once
#include <string>

#include "../model/session.h"

constexpr int CATALOG_SHOWN = 280;  // entries of the viewer

inline std::string (&catalog_line)[CATALOG_LINES + 1] = session.machine.catalog_line;  // [1..300]

// Start-up: read kvtcat.txt (its first 300 lines), or the "Sorry" lines.
void LOADCAT();

// "KVT Catalog": the catalog in a scrolling window.
void CATVIEW();

// An information screen: edition 1 the enhanced, 2 the custom edition.
void INFOSCR(int edition);

// "Registration Form": run the order program and wait for it.
void RUNORDER();
