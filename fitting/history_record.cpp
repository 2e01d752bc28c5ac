/*
 * Walks the run history and rates each runner with a formula set on the form derived for that
 * race. history_record gathers outcomes for a report, while history_fit_races gathers features for
 * fitting a set; both do so in a callback given to walk_history. The remaining functions turn a
 * HistoryRecord into report lines, pictures or CSV. The callbacks return true each time, so here
 * only the progress ends a walk early.
 */
#include "history_record.h"

#include <cstdio>

#include "../runtime/csv.h"
#include "../engine/rating.h"
#include "../racefile/racefile.h"
#include "history_walk.h"

namespace fitting {

HistoryRecord history_record(history::Database& db, const history::Tables& tables, const FormulaSet& formula_set,
                             int32_t first_day, int32_t last_day, bool keep_races,
                             const std::function<bool(double)>& progress) {
    HistoryRecord out;
    const WalkSummary walked = walk_history(
        db, tables, first_day, last_day,
        [&](const WalkedRace& race) {
            RaceOutcome o;
            o.day = race.day;
            int no_form = 0;
            for (const WalkedRunner& r : race.runners) {
                RunnerOutcome d;
                d.rating = rate_dog(working_copy(r.derived.dog), formula_set).rating1;
                d.finish = r.finish;
                d.price = r.price;
                o.runners.push_back(d);
                // Held per race first, because whether the race is counted is known only when all
                // its runners are in.
                no_form += r.derived.no_form;
            }
            if (counted(o)) {
                out.no_form_dogs += no_form;
                if (keep_races) {
                    RecordRace k;
                    k.day = race.day;
                    k.track = race.track;
                    k.race_key = race.race_key;
                    k.race_no = race.race_no;
                    // top_pick gives an index into the outcome's runners, which were added in the
                    // order of race.runners, so the same index finds the dog's name.
                    k.top_pick = race.runners[static_cast<std::size_t>(top_pick(o))].dog;
                    // A copy, since the outcome itself is moved into out.races below, where
                    // uncounted races go as well.
                    k.outcome = o;
                    out.counted.push_back(std::move(k));
                }
            }
            out.races.push_back(std::move(o));
            return true;
        },
        progress);
    out.stopped = walked.stopped;
    // A stopped walk leaves the races gathered so far but no report and no counts of races left
    // out, so stopped has to be checked first.
    if (out.stopped) return out;
    out.partial = static_cast<int>(walked.partial);
    // What is neither partial nor walked had no class: of 1000 races with 40 partial and 900
    // walked, 60 are unclassed. The report takes this number, so it is worked out first.
    out.unclassed = static_cast<int>(walked.races - walked.partial - walked.walked);
    out.report = record_report(out.races, out.unclassed);
    return out;
}

std::vector<FitRace> history_fit_races(history::Database& db, const history::Tables& tables, const FormulaSet& start,
                                       bool& stopped, const std::function<bool(double)>& progress,
                                       int64_t* partial) {
    std::vector<FitRace> races;
    // The features are taken under the plain-sum form of the set, while start_rating below uses
    // the set as given; both read the same working copy of the dog.
    const FormulaSet plain = as_plain_sum(start);
    const std::optional<history::DaySpan> span = history::history_days(db);
    stopped = false;
    // With an empty history the list is empty and stopped is false, but partial is not written and
    // keeps the caller's value.
    if (!span) return races;
    const WalkSummary walked = walk_history(
        db, tables, span->first, span->last,
        [&](const WalkedRace& race) {
            FitRace f;
            f.date = history::iso_date(race.day);
            for (const WalkedRunner& r : race.runners) {
                const WorkingDog form = working_copy(r.derived.dog);
                FitRunner d;
                d.features = dog_features(form, plain);
                d.start_rating = rate_dog(form, start).rating1;
                d.finish = static_cast<int16_t>(r.finish);
                d.price = static_cast<float>(r.price);
                f.runners.push_back(d);
            }
            races.push_back(std::move(f));
            return true;
        },
        progress);
    // When stopped is true the list returned holds only the races reached before the stop.
    stopped = walked.stopped;
    if (partial) *partial = walked.partial;
    return races;
}

std::vector<std::string> history_record_lines(const HistoryRecord& record, const market::ReportOptions& options) {
    return history_record_report(record, options, false).lines;
}

market::ReportWithPictures history_record_report(const HistoryRecord& record, const market::ReportOptions& options,
                                                 bool pictures) {
    // A copy, so that the wording can be changed while the caller's options stay as they are.
    market::ReportOptions over_history = options;
    over_history.races_are = "races of the history";
    market::ReportWithPictures report =
        market::report_with_pictures(record.races, record.unclassed, over_history, pictures);
    report.lines.push_back("no_form_dogs: " + std::to_string(record.no_form_dogs));
    // This line appears only when some race was left out, so a reader of the report must accept
    // its absence as 0.
    if (record.partial) report.lines.push_back("partial_races_left_out: " + std::to_string(record.partial));
    return report;
}

std::string history_record_csv(const HistoryRecord& record) {
    std::string text;
    csv_write_row(text, {"date", "track", "race", "race_no", "top_pick", "top_pick_finish", "top_pick_price",
                         "winner_probability"});
    // counted is filled only when history_record was called with keep_races; otherwise the text is
    // the header row alone.
    for (const RecordRace& r : record.counted) {
        // The chances use the report's bin_beta, one value for the whole record, so rows of
        // different races compare.
        const std::vector<double> p = fair_probabilities(r.outcome, record.report.bin_beta);
        const RunnerOutcome& pick = r.outcome.runners[static_cast<std::size_t>(top_pick(r.outcome))];
        char probability[32];
        // Four decimals: a winner's chance of 0.31256 is written 0.3126.
        std::snprintf(probability, sizeof probability, "%.4f", p[static_cast<std::size_t>(winner_of(r.outcome))]);
        csv_write_row(text, {history::iso_date(r.day), r.track, r.race_key, std::to_string(r.race_no), r.top_pick,
                             std::to_string(pick.finish), result_price_text(pick.price), probability});
    }
    return text;
}

}  // namespace fitting
