// The form model's chance of each dog of a race on a card: its features
// from the history's runs before the race's day (the dogs and the track
// matched by name, without case), rated by a model.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../history/history.h"
#include "../history/snapshot.h"
#include "../model/race.h"
#include "../platform/result.h"
#include "form_model.h"

namespace fitting {

struct CardRunner {
    int box = 0;
    std::string name;  // as the card spells it
    bool scratched = false;
    bool operator==(const CardRunner&) const = default;
};

struct CardRace {
    std::string track;
    int32_t day = 0;
    int distance = 0;    // 0: not known
    int race_class = 0;  // 0: not known
    std::vector<CardRunner> runners;
    bool operator==(const CardRace&) const = default;
};

// Each runner's chance in the order given (0 for a scratched dog, which is
// not in the field).  A dog the history does not know is a dog with no
// form.  A history that cannot be read is told.
Result<std::vector<double>> model_card_chances(history::Database& db, const history::Tables& tables,
                                               const FormModel& model, const CardRace& race);
// The same on a snapshot read up to the day before the race's.
std::vector<double> model_card_chances(const history::RunsSnapshot& snapshot, const FormModel& model,
                                       const CardRace& race);

// The model chosen in a folder (its model.cfg), read; none when nothing is
// chosen.  A chosen file that cannot be read is told with the choice named.
struct ChosenModel {
    std::string file;  // as model.cfg names it
    FormModel model;
};
Result<std::optional<ChosenModel>> chosen_model(const std::string& folder);

// The history file a folder's model reads: `db` when given, else
// HISTORY.DB of the folder.
std::string model_history_path(const std::string& folder, const std::string& db);

// Each dog's chance under the model for a race of the handicapper (the
// view's dogs in their order; a name "BOX NAME" read as NAME, the class
// the lowest box's that has one, the distance not known), from the history
// at `db_path`; no_probability for a scratched dog.  The chances of the
// last fields asked are kept by the history file (its size and time of
// change), the model, the race's day, track and class and its runners in
// any order, so a screen shown again over the same field, or another
// screen over it ranked otherwise, reads nothing.  `progress`
// hears the share of the history read and may stop it (`stopped`, and no
// chances).
struct RaceModelChances {
    std::vector<double> p;
    bool stopped = false;
};
Result<RaceModelChances> race_model_chances(const RaceView& race, const FormModel& model, const std::string& db_path,
                                            const std::function<bool(double)>& progress = {});
void forget_model_chances();

// With a form model chosen in `folder` (its model.cfg), the card's lines
// (card_lines or printed_card_lines of the race: the title, the header, a
// ranked line per dog) gain "  MODEL   PRICE" after the header and each dog
// not scratched its chance under the model and its fair price (fair_columns),
// after the longest of the lines, from the history `db` (empty: HISTORY.DB
// of the folder).  Without a chosen model the lines stay as they are.  A
// chosen model that cannot be read or a history that cannot be opened is
// told, the lines left as they were.
Result<> add_model_columns(std::vector<std::string>& lines, const RaceView& race, const std::string& folder,
                           const std::string& db);

}  // namespace fitting
