#include "result_fair.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "../engine/card.h"
#include "../market/blend.h"
#include "../market/market_card.h"
#include "../market/market_report.h"
#include "../model/records.h"
#include "../platform/screen.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/prompts.h"
#include "../windows/window.h"

const char* const fair_screen_header = "Box Dog Name                 Rating  Chance    Fair   Price      Edge";
const char* const market_screen_header =
    "Bx Dog Name    Rating Win %   Fair Mkt %  Blend  BFair   Price  Edge %   Stake";

namespace {

constexpr char PLUS_MINUS = '\xF1';

std::string format(const char* pattern, double value) {
    char text[48];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

// A beta as the report prints it: 6 significant digits, inf when diverging.
std::string beta_figure(double beta) {
    if (std::isinf(beta)) return beta > 0 ? "inf" : "-inf";
    return format("%.6g", beta);
}

}  // namespace

std::vector<std::string> fair_lines(std::span<const DogRecord> ranked, double beta) {
    const std::vector<double> p = dog_probabilities(ranked, beta);
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const DogRecord& d = ranked[i];
        char head[48];
        std::snprintf(head, sizeof head, "%2d  %-22.22s %6d", d.box, d.dog_name.c_str(),
                      static_cast<int>(std::lround(d.rating1)));
        std::string line = head;
        const std::string price = d.result.price > 0 ? format("%7.2f", d.result.price) : std::string(7, ' ');
        if (d.result.scratched) {
            line += "  SCRATCHED        " + price;
        } else {
            line += format("  %5.1f%%", 100 * p[i]);
            line += p[i] > 0 ? format("  %6.2f", fair_price(p[i])) : std::string("       -");
            line += " " + price;
            const std::optional<double> edge = overlay_edge(d.result.price, p[i]);
            if (edge) line += "  " + signed_percent(*edge, 6) + "%";
            if (is_overlay(edge)) line += "  OVERLAY";
        }
        lines.push_back(line);
    }
    return lines;
}

std::string signed_percent(double share, int width) {
    double v = std::round(1000 * share) / 10;
    if (v == 0) v = 0;  // no minus sign on a value that rounds to zero
    char text[48];
    std::snprintf(text, sizeof text, "%+*.1f", width, v);
    if (static_cast<int>(std::string_view(text).size()) > width) {
        // An edge of a long price on a sure thing: as much as the column holds.
        std::snprintf(text, sizeof text, "%*s", width, v > 0 ? ">+999" : "<-999");
    }
    return text;
}

namespace {

// A stake in 8 columns (" 1234.56", "   12345", "   1e+07").
std::string stake_text(double v) {
    return format(v < 9999.995 ? " %7.2f" : v < 9999999.5 ? " %7.0f" : " %7.3g", v);
}

}  // namespace

MarketFairLines market_fair_lines(std::span<const DogRecord> ranked, const market::MarketFits& fits,
                                  const market::StakeSettings& settings) {
    MarketFairLines out;
    RaceView field;
    field.dogs = ranked;
    const RaceOutcome outcome = race_outcome(field);
    const std::vector<double> rating = fair_probabilities(outcome, fits.rating_beta);
    const std::vector<double> board = market::implied_chances(outcome);
    out.blend = market::blend_in_use(fits.blend) && !board.empty();
    const std::vector<double> blend =
        out.blend ? market::blend_probabilities(outcome, fits.blend.beta, fits.blend.gamma) : std::vector<double>{};
    const std::vector<double>& line = out.blend ? blend : rating;
    std::vector<double> prices;
    for (const DogRecord& d : ranked) prices.push_back(d.result.scratched ? 0 : d.result.price);
    const std::vector<double> stakes = market::kelly_stakes(line, prices, settings);
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const DogRecord& d = ranked[i];
        char head[48];
        std::snprintf(head, sizeof head, "%2d %-11.11s %6d", d.box, d.dog_name.c_str(),
                      static_cast<int>(std::lround(d.rating1)));
        std::string text = head;
        if (d.result.scratched) {
            text += "  SCRATCHED";
            out.lines.push_back(text);
            continue;
        }
        text += format(" %5.1f", 100 * rating[i]) + " " + fair_price_text(rating[i], 6);
        text += board.empty() ? std::string("     -") : format(" %5.1f", 100 * board[i]);
        text += out.blend ? format(" %6.1f", 100 * blend[i]) + " " + fair_price_text(blend[i], 6) : "      -      -";
        text += d.result.price > 0 ? format(" %7.2f", std::min(d.result.price, 9999.99)) : std::string(8, ' ');
        const std::optional<double> edge = overlay_edge(d.result.price, line[i]);
        text += edge ? " " + signed_percent(*edge, 6) + (is_overlay(edge) ? "*" : " ") : std::string(8, ' ');
        if (stakes[i] > 0) {
            text += stake_text(stakes[i]);
            ++out.bets;
            out.staked += stakes[i];
        }
        out.lines.push_back(text);
    }
    return out;
}

std::string stakes_text(const MarketFairLines& lines, const market::StakeSettings& s) {
    if (lines.bets == 0) return "No bet: no dog has value at these prices.";
    return "Stakes: " + std::to_string(lines.bets) + (lines.bets == 1 ? " bet, " : " bets, ") +
           format("%.2f", lines.staked) + " of a bank of " + format("%.2f", s.bank) + " (Kelly x " +
           market::significant_figure(s.fraction, 4) + ", cap " + market::significant_figure(100 * s.cap, 4) + "%).";
}

std::string beta_text(const RecordReport& report) {
    const double beta = line_beta(report.races, report.fit);
    const std::string head = "Beta " + beta_figure(beta) + " per rating point";
    const std::string races = std::to_string(report.races) + (report.races == 1 ? " counted race" : " counted races");
    if (report.races >= min_fit_races && report.fit.status == FitStatus::converged)
        return head + ", fitted over the " + races + " here.";
    if (report.races >= min_fit_races) {
        const char* why = report.fit.status == FitStatus::diverging         ? "diverges"
                          : report.fit.status == FitStatus::flat            ? "is flat"
                          : report.fit.status == FitStatus::stalled         ? "stalls"
                          : report.fit.status == FitStatus::iteration_limit ? "won't settle"
                                                                            : "fails";
        return head + ": the default (the fit of " + std::to_string(report.races) + " races " + why + ").";
    }
    return head + ": the default (" + races + " here, " + std::to_string(min_fit_races) + " needed).";
}

void show_fair_odds(const RecordReport& folder_report, const market::MarketFits& fits,
              const market::StakeSettings& settings) {
    // The dog table, ranked; the fair-odds line sees the dogs alone.
    const std::span<const DogRecord> ranked = race_in_memory().dogs;
    RaceView field;
    field.dogs = ranked;
    const bool priced = market::fully_priced(race_outcome(field));
    const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    CENTER(1,
           "Fair Odds for " + rtrim(race.track_name) + " " + rtrim(race.race_date) + " No." + num_text(race.race_no));
    if (!priced) {
        const std::vector<std::string> lines = fair_lines(ranked, line_beta(folder_report.races, folder_report.fit));
        CENTER(2, beta_text(folder_report));
        OPENWIND(2, fair_screen_header, 3, 1, 80, static_cast<int16_t>(race.dog_count + 4), list_colour, 101);
        for (std::size_t i = 0; i < lines.size(); ++i) PRINTW(lines[i], static_cast<int16_t>(i + 1), 1);
        set_colour(display.prompt_bg, display.prompt_fg, 0);
        CENTER(23, "Fair price = 1 / chance.  Edge = price x chance - 1; above 0 an OVERLAY.");
    } else {
        const MarketFairLines lines = market_fair_lines(ranked, fits, settings);
        CENTER(2, lines.blend ? market::blend_source(fits, std::string(1, PLUS_MINUS)) : beta_text(folder_report));
        OPENWIND(2, market_screen_header, 3, 1, 80, static_cast<int16_t>(race.dog_count + 4), list_colour, 101);
        for (std::size_t i = 0; i < lines.lines.size(); ++i)
            PRINTW(lines.lines[i].substr(0, 78), static_cast<int16_t>(i + 1), 1);
        // Under the window, down to row 23: why there is no blend, the
        // stakes, the legend.  A field of 15 or 16 dogs leaves less room:
        // the reason goes to row 25, then the legend, which goes last.
        std::vector<std::string> below;
        if (!lines.blend) below.push_back(market::blend_source(fits));
        below.push_back(stakes_text(lines, settings));
        below.push_back(lines.blend ? "Fair = 1 / chance.  Edge = price x blend - 1; * above 0: an OVERLAY."
                                    : "Fair = 1 / chance.  Edge = price x win - 1; * above 0: an OVERLAY.");
        const std::size_t room = static_cast<std::size_t>(std::max(0, 23 - (race.dog_count + 6)));
        std::string row_25;
        if (below.size() > room && !lines.blend) {
            row_25 = below.front();
            below.erase(below.begin());
        }
        if (below.size() > room && row_25.empty()) {
            row_25 = below.back();
            below.pop_back();
        }
        if (below.size() > room) below.resize(room);
        set_colour(display.prompt_bg, display.prompt_fg, 0);
        int16_t row = static_cast<int16_t>(24 - below.size());
        for (const std::string& line : below) CENTER(row++, line);
        if (!row_25.empty()) MSGLINE(25, 15, 0, row_25.substr(0, 79));
    }
    CENTER(24, "Hit Any Key for the Results Menu.");
    WAITKEY();
}
