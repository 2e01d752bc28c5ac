// make_form_history: a generated run history where pace, ability and boxes
// decide (tools/form_history.h) as CSV on standard output, for the form
// model's terminal tests and by hand.
//
//   make_form_history [RUNS [TRACKS [DOGS_PER_TRACK]]]
#include <cstdio>
#include <cstdlib>

#include "tools/form_history.h"

int main(int argc, char** argv) {
    form_history::Options o;
    if (argc > 1) o.runs = std::atoi(argv[1]);
    if (argc > 2) o.tracks = std::atoi(argv[2]);
    if (argc > 3) o.dogs_per_track = std::atoi(argv[3]);
    const std::string csv = form_history::history_csv(o);
    return std::fwrite(csv.data(), 1, csv.size(), stdout) == csv.size() ? 0 : 1;
}
