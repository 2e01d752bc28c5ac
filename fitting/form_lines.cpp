#include "form_lines.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <utility>

#include "form_features.h"

namespace fitting {

std::vector<RunFigure> run_figures(const history::DogRuns& dog) {
    std::vector<RunFigure> out(dog.runs.size(), RunFigure{NAN, NAN});
    // Per track and distance: the dog's runs there oldest first, the
    // standard grown race by race up to each run's day.
    std::map<std::pair<int64_t, int>, std::vector<std::size_t>> runs_at;
    for (std::size_t k = dog.runs.size(); k-- > 0;)
        runs_at[{dog.runs[k].track_id, dog.runs[k].distance}].push_back(k);
    std::map<std::pair<int64_t, int>, std::vector<float>> winners_at;  // oldest first
    std::map<std::pair<int64_t, int>, std::vector<int32_t>> days_at;
    for (const history::WinnerTime& w : dog.winners) {
        winners_at[{w.track_id, w.distance}].push_back(w.time);
        days_at[{w.track_id, w.distance}].push_back(w.day);
    }
    for (const auto& [key, runs] : runs_at) {
        const std::vector<float>& times = winners_at[key];
        const std::vector<int32_t>& days = days_at[key];
        Median standard;
        std::size_t taken = 0;
        for (std::size_t k : runs) {
            const history::DogRun& run = dog.runs[k];
            while (taken < days.size() && days[taken] < run.day) standard.add(times[taken++]);
            const double value =
                standard.size() >= static_cast<std::size_t>(min_standard_races) ? standard.value() : NAN;
            out[k] = {value, figure(value, run.time)};
        }
    }
    return out;
}

}  // namespace fitting
