// racecard's commands of the form model, learned from the run history:
//   racecard --model-fit [--db FILE] [--formula F.DML] [--split YYYY-MM-DD] [--to FORM.CSV [--force]]
//   racecard --model-report [--db FILE] [--model FORM.CSV] [--from YYYY-MM-DD] [--to YYYY-MM-DD]
//                           [--split YYYY-MM-DD] [--stakes]
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "../market/market_record.h"
#include "../model/race.h"

// True when the command line asks for one of them.
bool is_model_command(int argc, char** argv);

// Runs it; the exit status.  A fault of the command line, a file or the
// history, too few races to fit and no race to count are fatal (FatalError).
int model_command(int argc, char** argv);

// With a form model chosen in the race file's folder (its model.cfg), the
// card's ranked lines gain each dog's chance under the model and its fair
// price ("  MODEL   PRICE" after the header), from the runs of the history
// (`db`, else HISTORY.DB of the folder) before the race's day.  Without a
// model the lines stay as they are.  A chosen model that cannot be read or
// a history that cannot be opened is fatal.
void add_model_columns(std::vector<std::string>& lines, const RaceData& race, const std::string& folder,
                       const std::string& db);

// With a form model chosen in the race file's folder, the line of --fair,
// --stakes and --exotics is the model's (fitting/model_line): its fits on
// the history's races before the race's day, each ranked dog's chance under
// the model (rank_race's order), and the source line the card starts with
// ("Lines of the form model FORM.CSV, fitted on ...").  None without a
// chosen model; a chosen model that cannot be read or a history that
// cannot be opened is fatal.
struct ModelCardLine {
    market::MarketFits fits;
    std::vector<double> chances;
    std::string source;
};
std::optional<ModelCardLine> model_card_line(const RaceData& race, const std::string& folder, const std::string& db);
