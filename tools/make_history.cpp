// make_history: a generated run history as CSV on standard output
// (tools/simulated_history.h), for the terminal tests and by hand.
//
//   make_history [RUNS [TRACKS [DOGS_PER_TRACK]]]
#include <cstdio>
#include <cstdlib>

#include "tools/simulated_history.h"

int main(int argc, char** argv) {
    simulated::HistoryOptions o;
    if (argc > 1) o.runs = std::atoi(argv[1]);
    if (argc > 2) o.tracks = std::atoi(argv[2]);
    if (argc > 3) o.dogs_per_track = std::atoi(argv[3]);
    const std::string csv = simulated::history_csv(o);
    return std::fwrite(csv.data(), 1, csv.size(), stdout) == csv.size() ? 0 : 1;
}
