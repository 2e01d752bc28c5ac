// A dog's form lines: its runs from the history, newest first, each with
// the form model's speed figure, (standard - time) / standard x 100 against
// the median winner's time at the run's track and distance over the races
// before the run's day (fitting/form_features.h; at least
// min_standard_races of them, else no figure).
#pragma once
#include <vector>

#include "../history/dog_runs.h"

namespace fitting {

// Per run of dog.runs (the same order): its standard and its figure, NaN
// when there is none.
struct RunFigure {
    double standard = 0;
    double figure = 0;
};
std::vector<RunFigure> run_figures(const history::DogRuns& dog);

}  // namespace fitting
