#include "market_card.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "../engine/ranking.h"
#include "../market/blend.h"
#include "../market/market_report.h"
#include "../runtime/numtext.h"

namespace {

// The race is taken by value, so swapping in the ranked dogs leaves the caller's race in its own
// order.
RaceView with_dogs(RaceView race, const std::vector<DogRecord>& dogs) {
    race.dogs = dogs;
    return race;
}

std::string figure(const char* pattern, double v) {
    char buf[48];
    std::snprintf(buf, sizeof buf, pattern, v);
    return buf;
}

}  // namespace

RaceOutcome model_outcome(RaceOutcome race, std::span<const double> model) {
    for (std::size_t i = 0; i < race.runners.size() && i < model.size(); ++i) {
        RunnerOutcome& r = race.runners[i];
        r.rating = r.scratched || model[i] == no_probability ? 0 : std::log(std::max(model[i], DBL_MIN));
    }
    return race;
}

std::string fair_price_text(double chance, int width) {
    const double price = fair_price(chance);
    std::string s = price > 0 && price < 1e6 ? figure("%.2f", price) : "-";
    // Too wide a price becomes a dash rather than pushing the columns out. In width 6, 12.50 gets
    // one leading space, but 1000.00 needs seven characters and prints as a dash. The padding
    // below relies on this check and on a width of at least 1, since its subtraction is unsigned.
    if (static_cast<int>(s.size()) > width) s = "-";
    return std::string(static_cast<std::size_t>(width) - s.size(), ' ') + s;
}

bool card_has_blend(const RaceView& race, const market::MarketFits& fits) {
    return market::blend_in_force(race_outcome(race), fits);
}

std::vector<std::string> market_card_lines(const RaceView& race, const market::MarketFits& fits,
                                           std::span<const double> model, double formula_beta) {
    std::vector<std::string> lines =
        card_lines(race, CardOptions{true, model.empty() ? fits.rating_beta : formula_beta});
    if (card_has_blend(race, fits)) {
        const RankedRace ranked = rank_race(race);
        const RaceOutcome outcome = model_outcome(race_outcome(with_dogs(race, ranked.dogs)), model);
        const std::vector<double> q = market::implied_chances(outcome);
        const std::vector<double> p = market::line_in_force(outcome, fits).p;
        const std::size_t start = std::string_view(rank_header).size() + std::string_view(fair_header).size();
        lines[1] += blend_header;
        for (std::size_t i = 0; i < p.size(); ++i) {
            if (p[i] == no_probability) continue;
            std::string& line = lines[i + 2];
            if (line.size() < start) line.resize(start, ' ');
            line += figure("  %6.3f", q[i]) + figure("  %6.3f", p[i]) + "  " + fair_price_text(p[i], 6);
        }
    }
    if (!model.empty()) append_model_columns(lines, model);
    return lines;
}

void append_model_columns(std::vector<std::string>& lines, std::span<const double> model) {
    if (lines.size() < 2) return;
    std::size_t start = 0;
    for (std::size_t k = 1; k < lines.size() && k < model.size() + 2; ++k) start = std::max(start, lines[k].size());
    lines[1].resize(std::max(lines[1].size(), start), ' ');
    lines[1] += model_header;
    for (std::size_t i = 0; i < model.size() && i + 2 < lines.size(); ++i) {
        if (model[i] == no_probability) continue;
        std::string& line = lines[i + 2];
        if (line.size() < start) line.resize(start, ' ');
        line += fair_columns(model[i]);
    }
}

RaceStakes race_stakes(const RaceOutcome& race, const market::MarketFits& fits, const market::StakeSettings& settings) {
    RaceStakes out;
    market::LineInForce line = market::line_in_force(race, fits);
    out.blend = line.blend;
    out.line = std::move(line.p);
    out.stakes.assign(race.runners.size(), 0);
    if (!market::fully_priced(race)) {
        out.no_bet = "a dog of this race has no price";
        return out;
    }
    out.no_bet = market::no_bet_reason(fits, out.blend);
    if (!out.no_bet.empty()) return out;
    std::vector<double> prices;
    for (const RunnerOutcome& r : race.runners) prices.push_back(r.scratched ? 0 : r.price);
    out.stakes = market::kelly_stakes(out.line, prices, settings);
    for (double s : out.stakes)
        if (s > 0) ++out.bets, out.staked += s;
    return out;
}

std::vector<std::string> stake_lines(const RaceView& race, const market::MarketFits& fits,
                                     const market::StakeSettings& settings, std::span<const double> model) {
    const std::vector<DogRecord> ranked = rank_race(race).dogs;
    const RaceStakes st = race_stakes(model_outcome(race_outcome(with_dogs(race, ranked)), model), fits, settings);
    std::vector<std::string> lines{
        "", "Stakes on the " + std::string(st.blend ? "blend" : fits.form_model ? "model's line" : "rating-only line") + ": bank " +
                figure("%.2f", settings.bank) + ", Kelly x " + market::significant_figure(settings.fraction, 4) +
                ", cap " + market::significant_figure(100 * settings.cap, 4) + "%, commission " +
                market::significant_figure(100 * settings.commission, 4) + "%"};
    if (!st.no_bet.empty()) {
        lines.push_back("No bet: " + st.no_bet + ".");
        return lines;
    }
    if (st.bets == 0) {
        lines.push_back("No bet: no dog has value at these prices.");
        return lines;
    }
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        if (ranked[i].result.scratched) continue;
        char text[80];
        std::snprintf(text, sizeof text, "%3d %-28.28s %10s", ranked[i].box, rtrim(ranked[i].dog_name).c_str(),
                      st.stakes[i] > 0 ? figure("%.2f", st.stakes[i]).c_str() : "-");
        lines.push_back(text);
    }
    lines.push_back("Stakes: " + std::to_string(st.bets) + (st.bets == 1 ? " bet, " : " bets, ") +
                    figure("%.2f", st.staked) + " in all");
    return lines;
}

RaceExotics race_exotics(const RaceView& race, const market::MarketFits& fits, int count) {
    return race_exotics(race, fits, {}, count);
}

RaceExotics race_exotics(const RaceView& race, const market::MarketFits& fits, std::span<const double> model,
                         int count) {
    RaceExotics out;
    out.ranked = rank_race(race).dogs;
    const RaceOutcome outcome = model_outcome(race_outcome(with_dogs(race, out.ranked)), model);
    market::LineInForce line = market::line_in_force(outcome, fits);
    out.blend = line.blend;
    out.win = std::move(line.p);
    out.discounts = market::discounts_in_use(fits.harville);
    out.places = market::place_chances(out.win, out.discounts);
    out.forecasts = market::likeliest_forecasts(out.win, out.discounts.l2, count);
    out.tricasts = market::likeliest_tricasts(out.win, out.discounts, count);
    return out;
}

namespace {

bool letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The first letter of each word of a name that begins with a letter.
std::string initials(const std::string& name) {
    std::string s;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (letter(name[i]) && (i == 0 || name[i - 1] == ' ')) s += name[i];
    return s;
}

bool all_distinct(std::vector<std::string> tags) {
    std::sort(tags.begin(), tags.end());
    return std::adjacent_find(tags.begin(), tags.end()) == tags.end() &&
           std::find(tags.begin(), tags.end(), "") == tags.end();
}

}  // namespace

std::vector<std::string> runner_labels(const std::vector<DogRecord>& ranked) {
    const std::size_t n = ranked.size();
    std::vector<std::string> labels(n);
    std::vector<bool> done(n, false);
    for (std::size_t i = 0; i < n; ++i) {
        if (done[i]) continue;
        std::vector<std::size_t> box;  // the dogs of dog i's box, in ranked order
        for (std::size_t j = i; j < n; ++j)
            if (ranked[j].box == ranked[i].box) box.push_back(j), done[j] = true;
        const std::string number = std::to_string(ranked[i].box);
        if (box.size() == 1) {
            labels[i] = number;
            continue;
        }
        // The initials where they tell the dogs apart, else as many letters as do.
        std::vector<std::string> tags, letters;
        for (std::size_t j : box) {
            tags.push_back(initials(ranked[j].dog_name));
            letters.emplace_back();
            for (char c : ranked[j].dog_name)
                if (letter(c)) letters.back() += c;
        }
        if (!all_distinct(tags)) {
            for (std::size_t a = 0; a < box.size(); ++a) {
                std::size_t wanted = 1;
                for (std::size_t b = 0; b < box.size(); ++b) {
                    if (b == a) continue;
                    std::size_t common = 0;
                    while (common < letters[a].size() && common < letters[b].size() &&
                           letters[a][common] == letters[b][common])
                        ++common;
                    wanted = std::max(wanted, common + 1);  // a name that begins another is whole
                }
                tags[a] = letters[a].substr(0, wanted);
            }
        }
        if (!all_distinct(tags))  // names without letters or the same letters: the places
            for (std::size_t a = 0; a < box.size(); ++a) tags[a] = "#" + std::to_string(box[a] + 1);
        for (std::size_t a = 0; a < box.size(); ++a) labels[box[a]] = number + tags[a];
    }
    return labels;
}

std::string exotic_label(const RaceExotics& exotics, const market::Exotic& bet) {
    const std::vector<std::string> labels = runner_labels(exotics.ranked);
    std::string s;
    for (int k : bet.order) s += (s.empty() ? "" : "-") + labels[static_cast<std::size_t>(k)];
    return s;
}

int exotic_label_width(const RaceExotics& exotics, const std::vector<market::Exotic>& bets, int least) {
    int width = least;
    for (const market::Exotic& e : bets) width = std::max(width, static_cast<int>(exotic_label(exotics, e).size()));
    return width;
}

std::string win_line_source(const market::MarketFits& fits, bool blend, const std::string& pm) {
    if (blend) return market::blend_source(fits, pm);
    if (fits.form_model) {
        // The model's own chance: no beta to name.
        if (market::blend_in_use(fits.blend)) return "Model only: a dog of this race has no price.";
        return market::blend_source(fits, pm);
    }
    const std::string head = "Rating only, beta " + market::significant_figure(fits.rating_beta, 3) + " per point";
    const market::BlendFit& b = fits.blend;
    if (market::blend_in_use(b)) return head + ": a dog of this race has no price.";
    if (b.races < market::min_blend_races)
        return head + ": " + std::to_string(b.races) + " priced races here, " +
               std::to_string(market::min_blend_races) + " needed for a blend.";
    return head + ": the blend's fit of " + std::to_string(b.races) + " priced races fails.";
}

std::string places_source(const market::MarketFits& fits, const std::string& pm) {
    return "Places: " + market::discount_source(fits, pm);
}

std::vector<std::string> exotics_lines(const RaceView& race, const market::MarketFits& fits,
                                       std::span<const double> model) {
    const RaceExotics x = race_exotics(race, fits, model);
    std::vector<std::string> lines{"Forecasts and Tricasts for " + rtrim(race.track_name) + " " +
                                       rtrim(race.race_date) + " No." + num_text(race.race_no),
                                   win_line_source(fits, x.blend), places_source(fits), "",
                                   "BOX DOG                           WIN   TOP2   TOP3"};
    for (std::size_t i = 0; i < x.ranked.size(); ++i) {
        const DogRecord& d = x.ranked[i];
        char head[48];
        std::snprintf(head, sizeof head, "%3d %-28.28s", d.box, rtrim(d.dog_name).c_str());
        if (x.win[i] == no_probability)
            lines.push_back(head + std::string("  SCRATCHED"));
        else
            lines.push_back(head + figure("  %5.3f", x.win[i]) + figure("  %5.3f", x.places.top_two[i]) +
                            figure("  %5.3f", x.places.top_three[i]));
    }
    for (const auto* list : {&x.forecasts, &x.tricasts}) {
        const int width = exotic_label_width(x, *list, 8);
        std::string title = list == &x.forecasts ? "FORECAST" : "TRICAST";
        title.resize(static_cast<std::size_t>(width), ' ');
        lines.emplace_back();
        lines.push_back(title + "  CHANCE     FAIR");
        for (const market::Exotic& e : *list) {
            char text[96];
            std::snprintf(text, sizeof text, "%-*s  %6.4f  %7s", width, exotic_label(x, e).c_str(), e.chance,
                          fair_price_text(e.chance, 7).c_str());
            lines.push_back(text);
        }
    }
    return lines;
}
