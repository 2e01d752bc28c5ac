/*
 * Formats and shows the win chances of the race in memory beside their fair prices and the prices
 * entered. show_fair_odds picks one of two layouts: with a price for every dog not scratched,
 * market_fair_lines adds the board, the blend and the stakes; otherwise fair_lines gives the
 * plainer table. Both builders read the dogs and the model's chances by one index, so the ranking
 * has to be settled before either runs. stakes_text needs the counts that market_fair_lines leaves
 * in its result.
 */
#include "result_fair.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <vector>

#include "../engine/card.h"
#include "../engine/ranking.h"
#include "../market/blend.h"
#include "../market/market_card.h"
#include "../market/market_report.h"
#include "../model/records.h"
#include "../platform/screen.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/prompts.h"
#include "../windows/window.h"

const char* const fair_screen_header = "Bx Dog Name                  Rating  Chance    Fair   Price      Edge";
const char* const market_screen_header =
    "Bx Dog Name       Rtg Win %   Fair Mkt %  Blend  BFair   Price  Edge %   Stake";
const char* const fair_model_header = "Bx Dog Name                  Rating   Model    Fair   Price      Edge";
const char* const market_model_header =
    "Bx Dog Name       Rtg Mdl %   Fair Mkt %  Blend  BFair   Price  Edge %   Stake";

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

// A given model replaces the line altogether: its chances are copied and beta is not used. It
// needs one value for each ranked dog, a scratched one included, because both are read by the same
// index.
std::vector<std::string> fair_lines(std::span<const DogRecord> ranked, double beta, std::span<const double> model) {
    const std::vector<double> p =
        model.empty() ? dog_probabilities(ranked, beta) : std::vector<double>(model.begin(), model.end());
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const DogRecord& d = ranked[i];
        char head[48];
        std::snprintf(head, sizeof head, "%2d %-23.23s %6d", d.box, shown_name(d).c_str(),
                      static_cast<int>(std::lround(d.rating1)));
        std::string line = head;
        const std::string price = d.result.price > 0 ? format("%7.2f", d.result.price) : std::string(7, ' ');
        if (d.result.scratched) {
            line += "  SCRATCHED        " + price;
        } else {
            line += format("  %5.1f%%", 100 * p[i]);
            // A chance of 0 has no finite fair price, so a dash fills the eight columns. A chance
            // of 0.25 gives 4.00.
            line += p[i] > 0 ? format("  %6.2f", fair_price(p[i])) : std::string("       -");
            line += " " + price;
            // Without an edge nothing is added to the line. A price of 5.00 on a chance of 0.25
            // gives 5 x 0.25 - 1 = 0.25, shown as +25.0% and OVERLAY.
            const std::optional<double> edge = overlay_edge(d.result.price, p[i]);
            if (edge) line += "  " + signed_percent(*edge, 6) + "%";
            if (is_overlay(edge)) line += "  OVERLAY";
        }
        lines.push_back(line);
    }
    return lines;
}

std::string signed_percent(double share, int width) {
    // Rounds to a tenth of a percent before printing: 0.1234 becomes 12.3. A share of -0.0004
    // rounds to minus zero, which compares equal to 0 and is replaced by plain 0 on the next line.
    double v = std::round(1000 * share) / 10;
    if (v == 0) v = 0;  // no minus sign on a value that rounds to zero
    char text[48];
    std::snprintf(text, sizeof text, "%+*.1f", width, v);
    // In the 6 columns used here +999.9 still fits; a share of 12 would print +1200.0, seven
    // characters, and becomes >+999.
    if (static_cast<int>(std::string_view(text).size()) > width) {
        // An edge of a long price on a sure thing: as much as the column holds.
        std::snprintf(text, sizeof text, "%*s", width, v > 0 ? ">+999" : "<-999");
    }
    return text;
}

namespace {

// A stake in 8 columns (" 1234.56", "   12345", "   1e+07").
std::string stake_text(double v) {
    // The limits sit where rounding would add a digit: 9999.996 would print as 10000.00, one
    // column too wide, so it goes without decimals as 10000.
    return format(v < 9999.995 ? " %7.2f" : v < 9999999.5 ? " %7.0f" : " %7.3g", v);
}

}  // namespace

// race_stakes supplies the stakes and, in line.line, the chance the edges rest on; the rating and
// board columns are worked out here from the same outcome. The parts of a full row add up to 78
// columns, so a missing figure gives way to a filler of its own width.
MarketFairLines market_fair_lines(std::span<const DogRecord> ranked, const market::MarketFits& fits,
                                  const market::StakeSettings& settings, std::span<const double> model) {
    MarketFairLines out;
    RaceView field;
    field.dogs = ranked;
    const RaceOutcome outcome = model_outcome(race_outcome(field), model);
    const std::vector<double> rating = fair_probabilities(outcome, fits.rating_beta);
    const std::vector<double> board = market::implied_chances(outcome);
    const RaceStakes line = race_stakes(outcome, fits, settings);
    out.blend = line.blend;
    out.no_bet = line.no_bet;
    const std::vector<double>& stakes = line.stakes;
    for (std::size_t i = 0; i < ranked.size(); ++i) {
        const DogRecord& d = ranked[i];
        const int shown_rating = static_cast<int>(std::lround(d.rating1));
        char head[48];
        std::snprintf(head, sizeof head, "%2d %-14.14s %3s", d.box, shown_name(d).c_str(),
                      shown_rating >= -99 && shown_rating <= 999 ? std::to_string(shown_rating).c_str() : "###");
        std::string text = head;
        // Leaves before a chance, edge or stake is read, yet still adds a row, so rows and dogs
        // keep the same index.
        if (d.result.scratched) {
            text += "  SCRATCHED";
            out.lines.push_back(text);
            continue;
        }
        text += format(" %5.1f", 100 * rating[i]) + " " + fair_price_text(rating[i], 6);
        text += board.empty() ? std::string("     -") : format(" %5.1f", 100 * board[i]);
        text += out.blend ? format(" %6.1f", 100 * line.line[i]) + " " + fair_price_text(line.line[i], 6) : "      -      -";
        // Caps the printed price at seven characters; the edge below is worked out on the full
        // price.
        text += d.result.price > 0 ? format(" %7.2f", std::min(d.result.price, 9999.99)) : std::string(8, ' ');
        // line.line holds the blended chance when out.blend is set and otherwise the rating-only
        // or model one, so an edge can show while the blend columns hold dashes.
        const std::optional<double> edge = overlay_edge(d.result.price, line.line[i]);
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
    // Comes before the count of bets: a line that cannot be staked on also leaves that count at 0,
    // and would be reported as a lack of value.
    if (!lines.no_bet.empty()) return "No bet: " + lines.no_bet + ".";
    if (lines.bets == 0) return "No bet: no dog has value at these prices.";
    return "Stakes: " + std::to_string(lines.bets) + (lines.bets == 1 ? " bet, " : " bets, ") +
           format("%.2f", lines.staked) + " of a bank of " + format("%.2f", s.bank) + " (Kelly x " +
           market::significant_figure(s.fraction, 4) + ", cap " + market::significant_figure(100 * s.cap, 4) + "%" +
           (s.commission > 0 ? ", commission " + market::significant_figure(100 * s.commission, 4) + "%" : "") + ").";
}

// The race count goes before the fit's status: below min_fit_races the last text is used whatever
// the status. With enough races, a fit that has not converged is reported as the default with its
// reason.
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
                    const market::StakeSettings& settings, const std::string& source, std::span<const double> model,
                    const std::string& model_file) {
    // The dog table, ranked; the fair-odds line sees the dogs alone.  The
    // model's chances are those of the race ranked (rank_race's order),
    // which the dog table holds: ranked again, they stay with their dogs
    // whatever the table's order.
    const bool on_model = !model.empty();
    // A named vector, because ranked below is a span and owns no dogs: the ranking must live until
    // the screen is drawn.
    const std::vector<DogRecord> ranked_again = on_model ? rank_race(race_in_memory()).dogs : std::vector<DogRecord>();
    const std::span<const DogRecord> ranked =
        on_model ? std::span<const DogRecord>(ranked_again) : race_in_memory().dogs;
    RaceView field;
    field.dogs = ranked;
    const bool priced = market::fully_priced(race_outcome(field));
    const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    // With the history's lines, row 2 names where they come from and what
    // the folder's would have said goes under the window.
    const std::string history_line = source.empty() ? "" : fitted_text("Lines " + source + ".", 80);
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    CENTER(1,
           "Fair Odds for " + rtrim(race.track_name) + " " + rtrim(race.race_date) + " No." + num_text(race.race_no));
    if (!priced) {
        const std::vector<std::string> lines = fair_lines(ranked, fits.rating_beta, model);
        // The model's own chance: nothing of the history's fits is used here.
        CENTER(2, on_model ? fitted_text("Chances of the form model " + model_file + ", from the history's runs before " +
                                             rtrim(race.race_date) + ".",
                                         80)
                  : source.empty() ? beta_text(folder_report)
                                   : "Beta " + beta_figure(fits.rating_beta) + " per rating point, " + source + ".");
        OPENWIND(2, on_model ? fair_model_header : fair_screen_header, 3, 1, 80,
                 static_cast<int16_t>(race.dog_count + 4), list_colour, 101);
        for (std::size_t i = 0; i < lines.size(); ++i) PRINTW(lines[i], static_cast<int16_t>(i + 1), 1);
        set_colour(display.prompt_bg, display.prompt_fg, 0);
        CENTER(23, "Fair price = 1 / chance.  Edge = price x chance - 1; above 0 an OVERLAY.");
    } else {
        const MarketFairLines lines = market_fair_lines(ranked, fits, settings, model);
        CENTER(2, !history_line.empty() ? history_line
                  : lines.blend         ? market::blend_source(fits, std::string(1, PLUS_MINUS))
                                        : beta_text(folder_report));
        OPENWIND(2, on_model ? market_model_header : market_screen_header, 3, 1, 80,
                 static_cast<int16_t>(race.dog_count + 4), list_colour, 101);
        for (std::size_t i = 0; i < lines.lines.size(); ++i)
            PRINTW(lines.lines[i].substr(0, 78), static_cast<int16_t>(i + 1), 1);
        // Under the window, down to row 23: why there is no blend (or the
        // history's blend), the stakes, the legend.  A field of 15 or 16
        // dogs leaves less room: the first goes to row 25, then the legend,
        // which goes last.
        std::vector<std::string> below;
        // With a blend and no history, row 2 already carries the blend's source, so it is not said
        // again; in the other cases it still needs a place here.
        const bool first_line = !lines.blend || !history_line.empty();
        if (first_line) below.push_back(market::blend_source(fits, std::string(1, PLUS_MINUS)));
        below.push_back(stakes_text(lines, settings));
        below.push_back(lines.blend ? "Fair = 1 / chance.  Edge = price x blend - 1; * above 0: an OVERLAY."
                        : on_model  ? "Fair = 1 / chance.  Edge = price x model - 1; * above 0: an OVERLAY."
                                    : "Fair = 1 / chance.  Edge = price x win - 1; * above 0: an OVERLAY.");
        // The rows between the window's last, dog_count + 6, and row 23: three for 14 dogs, two
        // for 15, one for 16. The lower bound keeps a negative count from wrapping in the unsigned
        // size.
        const std::size_t room = static_cast<std::size_t>(std::max(0, 23 - (race.dog_count + 6)));
        std::string row_25;
        if (below.size() > room && first_line) {
            row_25 = below.front();
            below.erase(below.begin());
        }
        // Row 25 holds one line. With 16 dogs and just the stakes and the legend to place, the
        // legend goes there; if the first line took the row, this step is skipped.
        if (below.size() > room && row_25.empty()) {
            row_25 = below.back();
            below.pop_back();
        }
        // Keeps the front of the list: with 16 dogs and three lines, the first is on row 25, the
        // stakes stay and the legend is dropped.
        if (below.size() > room) below.resize(room);
        set_colour(display.prompt_bg, display.prompt_fg, 0);
        // Counts back from row 24, which is kept for the key prompt: two lines go on rows 22 and
        // 23.
        int16_t row = static_cast<int16_t>(24 - below.size());
        for (const std::string& line : below) CENTER(row++, line.substr(0, 80));
        if (!row_25.empty()) MSGLINE(25, 15, 0, row_25.substr(0, 79));
    }
    CENTER(24, "Hit Any Key for the Results Menu.");
    WAITKEY();
}
