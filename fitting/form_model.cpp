#include "form_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "../engine/rating.h"
#include "../platform/folder.h"
#include "../platform/safefile.h"
#include "../runtime/csv.h"
#include "history_walk.h"

namespace fitting {

namespace {

std::string number(double v, int decimals) {
    return fixed_figure(v, decimals);
}

// The first race of [from, to) dated on or after the date.
std::size_t first_on_or_after(std::span<const ModelRace> races, std::size_t from, std::size_t to, int32_t day) {
    while (from < to && races[from].day < day) ++from;
    return from;
}

// The index of the winner of a counted race, else -1.
int winner(const ModelRace& race) {
    const RaceOutcome o = race.outcome();
    return counted(o) ? winner_of(o) : -1;
}

}  // namespace

double standardised(const FormModel& m, int f, double raw) {
    if (std::isnan(raw) || !(m.sd[f] > 0)) return 0;
    return (raw - m.mean[f]) / m.sd[f];
}

double model_score(const FormModel& m, const std::array<float, feature_count>& raw) {
    // A term is held within +-1e6 (odds of e^1e6 already decide any race):
    // a model file edited past anything a fit gives, or an sd so small that
    // a standard value overflows, still adds up to a finite score, never
    // inf - inf.
    constexpr double most = 1e6;
    double score = 0;
    for (int f = 0; f < feature_count; ++f)
        if (m.coefficient[f] != 0) score += std::clamp(m.coefficient[f] * standardised(m, f, raw[f]), -most, most);
    return score;
}

std::vector<double> model_key(const FormModel& m) {
    std::vector<double> out;
    for (const auto* a : {&m.mean, &m.sd, &m.coefficient}) out.insert(out.end(), a->begin(), a->end());
    return out;
}

std::vector<double> model_chances(const FormModel& m, std::span<const std::array<float, feature_count>> field) {
    std::vector<double> u;
    for (const auto& x : field) u.push_back(model_score(m, x));
    stats::softmax(u);
    return u;
}

RaceOutcome ModelRace::outcome() const {
    RaceOutcome o;
    o.day = day;
    for (const ModelRunner& r : runners) {
        RunnerOutcome d;
        d.rating = r.rating;
        d.finish = r.finish;
        d.price = r.price;
        o.runners.push_back(d);
    }
    return o;
}

ModelRaces model_races(const history::RunsSnapshot& h, const FormulaSet* formula, int32_t first_day,
                       int32_t last_day, const std::function<bool(double)>& progress) {
    ModelRaces out;
    FeatureTracker tracker = start_features(h);
    const WalkSummary walked = walk_history(
        h, first_day, last_day,
        [&](const WalkedRace& race) {
            advance_features(tracker, race.day);
            const history::SnapshotRace& facts = h.races[race.race];
            const RaceFacts here{race.day, facts.track_id, facts.distance, facts.race_class};
            ModelRace m;
            m.day = race.day;
            m.track = race.track;
            m.race_key = race.race_key;
            m.race_no = race.race_no;
            for (const WalkedRunner& r : race.runners) {
                ModelRunner d;
                const Features x =
                    runner_features(tracker, here, r.box, history::runs_before(h, h.starts[r.run].dog_id, race.day));
                for (int f = 0; f < feature_count; ++f) d.x[f] = static_cast<float>(x[f]);
                d.box = r.box;
                d.dog = r.dog;
                d.finish = r.finish;
                d.price = r.price;
                if (formula) d.rating = rate_dog(working_copy(r.derived.dog), *formula).rating1;
                d.no_form = r.derived.no_form;
                m.runners.push_back(std::move(d));
            }
            out.races.push_back(std::move(m));
            return true;
        },
        progress);
    out.stopped = walked.stopped;
    out.error = walked.error;
    out.partial = static_cast<int>(walked.partial);
    out.unclassed = static_cast<int>(walked.races - walked.partial - walked.walked);
    return out;
}

ModelRecord model_record(const FormModel& m, std::span<const ModelRace> races) {
    ModelRecord rec;
    std::vector<std::array<float, feature_count>> field;
    for (const ModelRace& race : races) {
        const int w = winner(race);
        if (w < 0) continue;
        field.clear();
        for (const ModelRunner& r : race.runners) field.push_back(r.x);
        const std::vector<double> p = model_chances(m, field);
        ++rec.races;
        rec.log_likelihood += std::log(p[static_cast<std::size_t>(w)]);
        rec.null_log_likelihood += std::log(1.0 / static_cast<double>(p.size()));
        const auto top = std::max_element(p.begin(), p.end()) - p.begin();
        rec.top_pick_wins += top == w;
    }
    if (rec.races > 0) {
        rec.pseudo_r2 = 1 - rec.log_likelihood / rec.null_log_likelihood;
        rec.top_pick_win_rate = double(rec.top_pick_wins) / rec.races;
    }
    return rec;
}

FormModel standards_of(std::span<const ModelRace> races) {
    FormModel m;
    std::array<double, feature_count> sum{}, squares{};
    std::array<int64_t, feature_count> n{};
    for (const ModelRace& race : races) {
        if (winner(race) < 0) continue;
        for (const ModelRunner& r : race.runners)
            for (int f = 0; f < feature_count; ++f)
                if (!std::isnan(r.x[f])) sum[f] += r.x[f], squares[f] += double(r.x[f]) * r.x[f], ++n[f];
    }
    for (int f = 0; f < feature_count; ++f) {
        m.mean[f] = n[f] ? sum[f] / double(n[f]) : 0;
        const double var = n[f] > 1 ? (squares[f] - double(n[f]) * m.mean[f] * m.mean[f]) / double(n[f] - 1) : 0;
        m.sd[f] = var > 1e-12 ? std::sqrt(var) : 0;
    }
    return m;
}

stats::ChoiceSets choice_sets(std::span<const ModelRace> races, const FormModel& standards) {
    stats::ChoiceSets sets;
    sets.parameters = feature_count;
    std::vector<stats::Entry> row;
    for (const ModelRace& race : races) {
        const int w = winner(race);
        if (w < 0) continue;
        sets.begin_set();
        for (std::size_t j = 0; j < race.runners.size(); ++j) {
            row.clear();
            for (int f = 0; f < feature_count; ++f)
                if (const double z = standardised(standards, f, race.runners[j].x[f]); z != 0)
                    row.push_back({static_cast<uint32_t>(f), z});
            sets.add(row.data(), row.size(), 0, static_cast<int>(j) == w);
        }
    }
    return sets;
}

PlainFit fit_sets(const stats::ChoiceSets& sets, const FormModel& standards, double ridge_weight,
                  const std::vector<double>& start, const std::vector<int>& left_out, const stats::Progress& progress) {
    PlainFit out;
    out.model.mean = standards.mean;
    out.model.sd = standards.sd;
    stats::Problem problem;
    problem.form = stats::Form::linear;
    problem.ridge.assign(feature_count, ridge_weight * static_cast<double>(sets.sets()));
    problem.centre.assign(feature_count, 0);
    problem.low.assign(feature_count, -INFINITY);
    problem.high.assign(feature_count, INFINITY);
    for (int f = 0; f < feature_count; ++f)
        if (!(out.model.sd[f] > 0)) problem.low[f] = problem.high[f] = 0;  // a feature that never varies
    for (int f : left_out) problem.low[f] = problem.high[f] = 0;
    std::vector<double> from = start.empty() ? std::vector<double>(feature_count, 0) : start;
    for (int f = 0; f < feature_count; ++f)
        if (problem.low[f] == problem.high[f]) from[f] = 0;
    out.fit = stats::fit(sets, problem, from, {}, progress);
    for (int f = 0; f < feature_count; ++f) {
        out.model.coefficient[f] = out.fit.theta.empty() ? 0 : out.fit.theta[f];
        out.model.se[f] = out.fit.se.empty() ? 0 : out.fit.se[f];
        const stats::Estimate e = out.fit.estimate.empty() ? stats::Estimate::fixed : out.fit.estimate[f];
        out.model.se_note[f] = e == stats::Estimate::estimated ? "" : stats::estimate_text(e);
    }
    return out;
}

PlainFit fit_on(std::span<const ModelRace> races, double ridge_weight, const std::vector<double>& start,
                const std::vector<int>& left_out, const FormModel* standards, const stats::Progress& progress) {
    const FormModel m = standards ? *standards : standards_of(races);
    return fit_sets(choice_sets(races, m), m, ridge_weight, start, left_out, progress);
}

double choose_ridge(std::span<const ModelRace> races, std::string& ridge_split,
                    std::vector<std::pair<double, double>>& trials, bool& stopped,
                    const std::function<bool(double)>& progress) {
    stopped = false;
    const std::size_t n = races.size();
    const std::size_t inner = n > 0 ? first_on_or_after(races, 0, n, races[n * 8 / 10].day) : 0;
    double chosen = 1e-3;
    if (inner == 0 || inner >= n) return chosen;
    ridge_split = history::iso_date(races[inner].day);
    double best = -INFINITY;
    std::vector<double> path;
    int trial = 0;
    const int count = static_cast<int>(std::size(model_ridge_weights));
    const FormModel standards = standards_of(races.subspan(0, inner));
    const stats::ChoiceSets sets = choice_sets(races.subspan(0, inner), standards);
    for (double weight : model_ridge_weights) {
        const PlainFit f = fit_sets(sets, standards, weight, path, {}, [&](int it) {
            return !progress || progress((trial + std::min(it, 10) / 10.0) / count);
        });
        ++trial;
        if (f.fit.status == stats::Status::stopped) {
            stopped = true;
            return chosen;
        }
        path = f.fit.theta;
        const double judged = model_record(f.model, races.subspan(inner)).log_likelihood;
        trials.emplace_back(weight, judged);
        if (judged > best) best = judged, chosen = weight;
    }
    return chosen;
}

ModelFit fit_form_model(std::span<const ModelRace> races, const ModelFitOptions& options) {
    ModelFit out;
    // The races are in date order; those that count, by index.
    std::vector<std::size_t> counted_at;
    for (std::size_t k = 0; k < races.size(); ++k)
        if (winner(races[k]) >= 0) counted_at.push_back(k);
    if (counted_at.empty()) {
        out.error = "no race to fit: none has at least 2 runners and one winner";
        return out;
    }
    int32_t split_day = races[counted_at[counted_at.size() * 7 / 10]].day;
    if (!options.split.empty()) {
        const std::optional<int32_t> d = history::parse_date(options.split);
        if (!d) {
            out.error = "the split is not a date: " + options.split;
            return out;
        }
        split_day = *d;
    }
    out.split = history::iso_date(split_day);
    const std::size_t split = first_on_or_after(races, 0, races.size(), split_day);
    out.training = static_cast<int>(std::lower_bound(counted_at.begin(), counted_at.end(), split) - counted_at.begin());
    out.test = static_cast<int>(counted_at.size()) - out.training;
    if (out.training < 50 || out.test < 10) {
        out.error = "too few races to fit: " + std::to_string(out.training) + " before " + out.split + " and " +
                    std::to_string(out.test) + " on or after it (at least 50 and 10 are needed)";
        return out;
    }
    const std::span<const ModelRace> training = races.subspan(0, split), test = races.subspan(split);

    // Progress: the ridge's trials (half), the fit, the features left out.
    auto share = [&](double from, double width) {
        return [&, from, width](double done) { return !options.progress || options.progress(from + width * done); };
    };
    const double ridge_share = options.leave_out ? 0.35 : 0.7;
    const double fit_share = options.leave_out ? 0.15 : 0.3;
    bool stopped = false;
    out.ridge_weight = choose_ridge(training, out.ridge_split, out.ridge_trials, stopped, share(0, ridge_share));
    if (stopped) return out.stopped = true, out;

    auto fit_progress = share(ridge_share, fit_share);
    const FormModel standards = standards_of(training);
    const stats::ChoiceSets sets = choice_sets(training, standards);
    const PlainFit full = fit_sets(sets, standards, out.ridge_weight, {}, {},
                                   [&](int it) { return fit_progress(std::min(it, 10) / 10.0); });
    if (full.fit.status == stats::Status::stopped) return out.stopped = true, out;
    out.model = full.model;
    out.status = full.fit.status;
    out.iterations = full.fit.iterations;
    out.model_training = model_record(out.model, training);
    out.model_test = model_record(out.model, test);

    std::vector<RaceOutcome> train_outcomes, test_outcomes;
    for (const ModelRace& r : training)
        if (RaceOutcome o = r.outcome(); counted(o)) train_outcomes.push_back(std::move(o));
    for (const ModelRace& r : test)
        if (RaceOutcome o = r.outcome(); counted(o)) test_outcomes.push_back(std::move(o));
    const RecordReport formula_training = record_report(train_outcomes);
    out.formula_test = record_report_on(test_outcomes, formula_training.fit, formula_training.races);

    if (options.leave_out) {
        auto leave_progress = share(ridge_share + fit_share, 1 - ridge_share - fit_share);
        for (int f = 0; f < feature_count; ++f) {
            if (out.model.se_note[f] == "fixed") continue;
            const PlainFit without = fit_sets(sets, standards, out.ridge_weight, full.fit.theta, {f}, [&](int) {
                return leave_progress(double(f) / double(int(feature_count)));
            });
            if (without.fit.status == stats::Status::stopped) return out.stopped = true, out;
            out.lost[f] = out.model_test.log_likelihood - model_record(without.model, test).log_likelihood;
        }
    }
    if (options.progress) options.progress(1.0);
    return out;
}

std::vector<std::string> model_fit_lines(const ModelFit& f) {
    std::vector<std::string> out;
    out.push_back("races: " + std::to_string(f.training + f.test));
    out.push_back("split: " + f.split);
    out.push_back("training_races: " + std::to_string(f.training));
    out.push_back("test_races: " + std::to_string(f.test));
    out.push_back("ridge_weight: " + significant_figure(f.ridge_weight, 3));
    if (!f.ridge_split.empty()) {
        out.push_back("ridge_split: " + f.ridge_split);
        out.push_back("ridge,log_likelihood");
        for (const auto& [weight, ll] : f.ridge_trials) out.push_back(significant_figure(weight, 3) + "," + number(ll, 1));
    }
    out.push_back(std::string("status: ") + stats::status_text(f.status));
    out.push_back("iterations: " + std::to_string(f.iterations));
    out.push_back("measure,model,formula");
    out.push_back("log_likelihood," + number(f.model_test.log_likelihood, 1) + "," +
                  number(f.formula_test.fit.log_likelihood, 1));
    out.push_back("pseudo_r2," + number(f.model_test.pseudo_r2, 4) + "," + number(f.formula_test.pseudo_r2, 4));
    out.push_back("top_pick_win_rate," + number(f.model_test.top_pick_win_rate, 4) + "," +
                  number(f.formula_test.top_pick_win_rate, 4));
    out.push_back("training_log_likelihood: " + number(f.model_training.log_likelihood, 1));
    out.push_back("test_log_likelihood: " + number(f.model_test.log_likelihood, 1));
    out.push_back("feature,coefficient,se,test_log_likelihood_lost");
    for (int k = 0; k < feature_count; ++k) {
        const std::string se = f.model.se_note[k].empty() ? significant_figure(f.model.se[k], 3) : f.model.se_note[k];
        out.push_back(std::string(feature_name(k)) + "," + significant_figure(f.model.coefficient[k], 4) + "," + se +
                      "," + (f.model.se_note[k] == "fixed" ? std::string("") : number(f.lost[k], 1)));
    }
    return out;
}

std::string model_file_text(const FormModel& m) {
    std::vector<std::vector<std::string>> rows{{"feature", "mean", "sd", "coefficient", "se"}};
    auto exact = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return std::string(buf);
    };
    for (int f = 0; f < feature_count; ++f)
        rows.push_back({feature_name(f), exact(m.mean[f]), exact(m.sd[f]), exact(m.coefficient[f]),
                        m.se_note[f].empty() && std::isfinite(m.se[f]) ? exact(m.se[f])
                        : m.se_note[f].empty()                        ? std::string("no information")
                                                                      : m.se_note[f]});
    return csv_write(rows);
}

Result<FormModel> parse_model_file(std::string_view text) {
    Result<CsvSheet> sheet = csv_read_sheet(text);
    if (!sheet) return fail(sheet.error);
    static constexpr std::string_view required[] = {"feature", "mean", "sd", "coefficient", "se"};
    const std::vector<std::string> missing = csv_missing_columns(sheet->header, required);
    if (!missing.empty()) return fail("line 1: no column \"" + missing.front() + "\"");
    FormModel m;
    std::array<bool, feature_count> seen{};
    int line = 1;
    for (const CsvRow& row : sheet->table.rows) {
        ++line;
        const std::string at = "line " + std::to_string(line) + ": ";
        const std::string name(csv_cell(sheet->table, sheet->header, row, "feature"));
        const int f = feature_of(name);
        if (f < 0) return fail(at + "no feature \"" + name + "\" (the features: docs/model.md)");
        if (seen[f]) return fail(at + "the feature \"" + name + "\" is given twice");
        seen[f] = true;
        auto read = [&](std::string_view column, double& v) -> bool {
            const std::string cell(csv_cell(sheet->table, sheet->header, row, column));
            char* end = nullptr;
            v = std::strtod(cell.c_str(), &end);
            return !cell.empty() && end && *end == 0 && std::isfinite(v);
        };
        if (!read("mean", m.mean[f])) return fail(at + "mean: not a number");
        if (!read("sd", m.sd[f]) || m.sd[f] < 0) return fail(at + "sd: not a number of 0 or more");
        if (!read("coefficient", m.coefficient[f])) return fail(at + "coefficient: not a number");
        const std::string se(csv_cell(sheet->table, sheet->header, row, "se"));
        if (se == "at bound" || se == "no information" || se == "fixed")
            m.se_note[f] = se;
        else if (!read("se", m.se[f]))
            return fail(at + "se: not a number, \"at bound\", \"no information\" or \"fixed\"");
    }
    if (line == 1) return fail("no feature in the file");
    return m;
}

Result<FormModel> read_model_file(const std::string& path) {
    const Result<std::string> bytes = read_file_bounded(path, 1 << 20);
    if (!bytes) return fail(path + ": " + bytes.error);
    Result<FormModel> m = parse_model_file(*bytes);
    if (!m) return fail(path + ": " + m.error);
    return m;
}

Result<> write_model_file(const std::string& path, const FormModel& m) {
    for (int f = 0; f < feature_count; ++f)
        if (!std::isfinite(m.coefficient[f]) || !std::isfinite(m.mean[f]) || !std::isfinite(m.sd[f]))
            return fail(path + ": not saved: the coefficient of " + feature_name(f) +
                        " is not a finite number (the fit diverged along it)");
    const Result<Done> written = write_file_atomic(path, model_file_text(m));
    if (!written) return fail(path + ": " + written.error);
    return Done{};
}

namespace {

std::string in_folder(const std::string& folder, const std::string& name) {
    return folder.empty() || folder == "." ? name : folder + "/" + name;
}

}  // namespace

std::string chosen_model_file(const std::string& folder) {
    const Result<std::string> read = read_file_bounded(in_folder(folder, model_choice_file), 4096);
    if (!read) return "";
    std::string bytes = *read;
    while (!bytes.empty() && (bytes.back() == '\n' || bytes.back() == '\r' || bytes.back() == ' ')) bytes.pop_back();
    return bytes.find('\n') == std::string::npos ? bytes : "";
}

Result<> choose_model_file(const std::string& folder, const std::string& file) {
    const Result<Done> written = write_file_atomic(in_folder(folder, model_choice_file), file + "\r\n");
    if (!written) return fail(written.error);
    return Done{};
}

Result<> clear_model_choice(const std::string& folder) {
    const std::string path = in_folder(folder, model_choice_file);
    if (!read_file_bounded(path, 4096)) return Done{};  // none chosen
    std::string error;
    if (!remove_file(path, error)) return fail(error);
    return Done{};
}

}  // namespace fitting
