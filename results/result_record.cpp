/*
 * Draws the record of a formula set as one to four text pages and lets the reader leaf through
 * them until ESC. The report figures arrive as "key: value" lines, are split into maps and set in
 * fixed columns by cell, while the chart scales its bars from the report's bins. record_screen
 * puts the first page in window 2 and opens the others one at a time in window 3, closing the one
 * shown before the next. The stakes replay is worked out only when the last page is first asked
 * for, and its result is kept until the screen ends.
 */
#include "result_record.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>

#include "../platform/keyboard.h"
#include "../platform/screen.h"
#include "../windows/display.h"
#include "../windows/prompts.h"
#include "../windows/window.h"

namespace {

// Single bytes of code page 437, so that a string's length is also its width in screen cells. The
// padding in bar and the cuts by substr count on that.
constexpr char FULL_BLOCK = '\xDB', LIGHT_SHADE = '\xB1', PLUS_MINUS = '\xF1';

// The report's "key: value" lines as a map.
std::map<std::string, std::string> report_values(const RecordReport& report) {
    std::map<std::string, std::string> values;
    for (const std::string& line : record_lines(report)) {
        // The split is at the first ": ", so a value may hold another one. "races: 120" gives the
        // key "races" and the value "120"; a line without the separator is passed over, and a
        // repeated key keeps its last value.
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) values[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return values;
}

// Label to the left in 14 cells and value to the right in 9 make 23, so three cells with two gaps
// of two blanks take 73. A longer label or value is not cut to its column but pushes the rest of
// the line to the right.
std::string cell(const std::string& label, const std::string& value) {
    char text[40];
    std::snprintf(text, sizeof text, "%-14s%9s", label.c_str(), value.c_str());
    return text;
}

// Scales value against top and pads with blanks to exactly width cells, so that the figure after
// the bar stays in its column. With value 3, top 12 and width 38 the length is 9.5, rounded to 10
// blocks and 28 blanks. A top of 0 (no bins, or all of them empty) gives a blank bar instead of a
// division by zero.
std::string bar(char c, double value, double top, int width) {
    const int n = top > 0 ? static_cast<int>(std::lround(value / top * width)) : 0;
    return std::string(static_cast<std::size_t>(std::clamp(n, 0, width)), c) +
           std::string(static_cast<std::size_t>(width - std::clamp(n, 0, width)), ' ');
}

}  // namespace

std::vector<std::string> record_figures(const RecordReport& report) {
    std::map<std::string, std::string> v = report_values(report);
    // Asks count first, because v[key] alone would add an empty entry and show nothing where "-"
    // belongs.
    auto get = [&v](const char* key) { return v.count(key) ? v[key] : std::string("-"); };
    std::string beta = get("beta");
    if (v.count("beta_se")) beta += std::string(" ") + PLUS_MINUS + " " + v["beta_se"];
    return {
        cell("Races counted", get("races")) + "  " + cell("Skipped", get("skipped")) + "  " +
            cell("Top-pick wins", get("top_pick_wins")),
        cell("Top-pick rate", get("top_pick_win_rate")) + "  " + cell("Chance rate", get("chance_win_rate")) + "  " +
            cell("ROI bets", get("roi_bets")),
        cell("Top-pick ROI", get("top_pick_roi")) + "  " + cell("Log-likelihood", get("log_likelihood")) + "  " +
            cell("Pseudo-R2", get("pseudo_r2")),
        "Beta (per rating point)  " + beta,
    };
}

// Gives ten lines, the empty one included, in the order they are shown. market_page prints them
// from row 1 and has fixed text from row 12 down, so a longer list here means moving those rows
// too.
std::vector<std::string> market_figures_lines(const std::vector<std::string>& market_lines) {
    std::map<std::string, std::string> v;
    for (const std::string& line : market_lines) {
        const std::size_t colon = line.find(": ");
        if (colon != std::string::npos) v[line.substr(0, colon)] = line.substr(colon + 2);
    }
    auto get = [&v](const char* key) { return v.count(key) ? v[key] : std::string("-"); };
    // The standard error follows only when its own key is there; a coefficient without one stands
    // alone, and a missing coefficient shows "-".
    auto with_se = [&](const char* key, const char* se) {
        std::string text = get(key);
        if (v.count(se)) text += std::string(" ") + PLUS_MINUS + " " + v[se];
        return text;
    };
    // Any other source, and a missing one, is shown as "default".
    const bool fitted = get("harville_source") == "fitted";
    return {
        cell("Priced races", get("priced_races")) + "  " + cell("Unpriced", get("unpriced_races")) + "  " +
            cell("Brier", get("brier")),
        cell("Market log-lik", get("market_log_likelihood")) + "  " + cell("Market R2", get("market_pseudo_r2")) +
            "  " + cell("LR vs market", get("lr_formula_vs_market")),
        cell("Blend log-lik", get("blend_log_likelihood")) + "  " + cell("Blend R2", get("blend_pseudo_r2")),
        "Blend beta (per rating point)  " + with_se("blend_beta", "blend_beta_se"),
        "Blend gamma (on ln q)          " + with_se("blend_gamma", "blend_gamma_se"),
        "",
        cell("Place races", get("place_races")) + "  " + cell("Dead heats", get("place_dead_heats")) + "  " +
            cell("Discounts", fitted ? "fitted" : "default"),
        "Second place l2                " + with_se("harville_l2", "harville_l2_se"),
        "Third place l3                 " + with_se("harville_l3", "harville_l3_se"),
        cell("Place log-lik", get("place_log_likelihood")) + "  " +
            cell("At l2=l3=1", get("place_log_likelihood_plain")),
    };
}

std::vector<std::string> record_chart(const RecordReport& report, int width) {
    // One top for expected and actual wins over all bins, so that every bar of the chart can be
    // compared with every other.
    double top = 0;
    // The figures' columns widen for large counts (a run history's bins pass
    // 99,999 dogs), and the bars give up what they take.
    int dogs_w = 5, expected_w = 7, wins_w = 4;
    for (const ProbabilityBin& b : report.bins) {
        top = std::max({top, b.expected, static_cast<double>(b.wins)});
        char t[32];
        // snprintf returns the length the figure needs, which is what widens the column; the text
        // in t is not used.
        dogs_w = std::max(dogs_w, std::snprintf(t, sizeof t, "%d", b.dogs));
        expected_w = std::max(expected_w, std::snprintf(t, sizeof t, "%.2f", b.expected));
        wins_w = std::max(wins_w, std::snprintf(t, sizeof t, "%d", b.wins));
    }
    // With width 38, a bin of 123456 dogs (6 digits) takes one cell and an expected 12345.67 (8
    // characters) one more, leaving bars of 36. The two kinds of line share one bar width, so the
    // larger excess of their figures counts. At least one cell is kept, which also keeps the
    // length given to std::string from going negative.
    const int bar_w = std::max(1, width - (dogs_w - 5) - std::max(expected_w - 7, wins_w - 4));
    std::vector<std::string> lines;
    for (const ProbabilityBin& b : report.bins) {
        char head[64], figure[40];
        std::snprintf(head, sizeof head, "%.1f-%.1f %*d %s  expected ", b.low, b.high, dogs_w, b.dogs,
                      b.dogs == 1 ? "dog " : "dogs");
        std::snprintf(figure, sizeof figure, " %*.2f", expected_w, b.expected);
        lines.push_back(head + bar(LIGHT_SHADE, b.expected, top, bar_w) + figure);
        std::snprintf(figure, sizeof figure, " %*d", wins_w, b.wins);
        // The 15 blanks stand for the bin's range with its blank (8), the blank and the
        // four-letter "dogs" (5) and the two blanks before the label. "actual   " is as long as
        // "expected ", so both bars begin in the same column.
        lines.push_back(std::string(static_cast<std::size_t>(15 + dogs_w), ' ') + "actual   " +
                        bar(FULL_BLOCK, b.wins, top, bar_w) + figure);
    }
    return lines;
}

namespace {

// The second page, over the first page's window.
void market_page(const std::vector<std::string>& market_lines, std::string_view why, bool pictures) {
    const int16_t colour = display.color_mode != 0 ? 31 : 15;
    // Pages 2 to 4 all open as window 3, the number record_screen closes when it turns the page or
    // ends.
    OPENWIND(3, "@THE RECORD AGAINST THE MARKET", 2, 1, 80, 22, colour, 101);
    const std::vector<std::string> figures = market_figures_lines(market_lines);
    for (std::size_t i = 0; i < figures.size(); ++i) PRINTW(figures[i], static_cast<int16_t>(i + 1), 2);
    LINEW(12, 1);
    PRINTW(std::string(why).substr(0, 76), 13, 2);
    PRINTW("The blend: p = exp(beta x rating + gamma x ln q) / sum, q the board's chance.", 15, 2);
    PRINTW("LR vs market: twice the log-likelihood the rating adds to the board alone.", 16, 2);
    PRINTW("Places: P(second) = p^l2 / sum of the rest, P(third) = p^l3 / sum.", 17, 2);
    if (pictures) PRINTW("PgDn: the calibration of the line, then the bank in the stakes replay.", 19, 2);
}

// The third page: a row per bin of 0.05.
void calibration_page(const std::vector<market::CalibrationBin>& bins) {
    const int16_t colour = display.color_mode != 0 ? 31 : 15;
    // The title on the frame: the 20 bins take every row inside.
    OPENWIND(3, "@ CALIBRATION: BIN, DOGS, OBSERVED WIN RATE \xDB, PREDICTED \xB1, BOTH ", 2, 1, 80, 22, colour, 1);
    const std::vector<std::string> rows = market::calibration_rows(bins, 76);
    for (std::size_t i = 0; i < rows.size() && i < 20; ++i)
        PRINTW(rows[i].substr(0, 76), static_cast<int16_t>(i + 1), 2);
}

// The fourth page: the curve of each line's bank, race by race.
void bank_page(const market::ReplayFigures& replay) {
    const int16_t colour = display.color_mode != 0 ? 31 : 15;
    OPENWIND(3, "@ THE BANK IN THE STAKES REPLAY ", 2, 1, 80, 22, colour, 1);
    const std::string legend = std::string(1, FULL_BLOCK) + " the line in force, at the end " +
                               market::log_amount(replay.line.log_bank, 2) + "x   " + std::string(1, LIGHT_SHADE) +
                               " the market only (q^g), " + market::log_amount(replay.baseline.log_bank, 2) + "x";
    PRINTW(legend.substr(0, 76), 1, 2);
    const std::vector<std::string> rows = market::bank_rows(replay, 76, 16);
    // The rows begin under the legend on row 1; up to 18 of them fit before the counts on row 20.
    for (std::size_t i = 0; i < rows.size(); ++i) PRINTW(rows[i].substr(0, 76), static_cast<int16_t>(i + 2), 2);
    const std::string counts = std::to_string(replay.races) + " races replayed, " +
                               std::to_string(replay.held_races) + " held by the rule; " +
                               std::to_string(replay.bets) + " bets on the line, " +
                               std::to_string(replay.baseline.bets) + " on the market's.";
    PRINTW(counts.substr(0, 76), 20, 2);
}

}  // namespace

void record_screen(const RecordReport& report, std::string_view set_file, std::string_view set_stamp,
                   std::string_view remark, const MarketPage& market, std::string_view over) {
    const int16_t colour = display.color_mode != 0 ? 31 : 15;
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    std::string stamp(set_stamp);
    // A stamp of 10 characters of date and 8 of time run together gets a blank between them:
    // "12-25-202615:32:59" becomes "12-25-2026 15:32:59". Any other length is shown as it came.
    if (stamp.size() == 18 && stamp[10] != ' ') stamp.insert(10, " ");  // date, then time
    const std::string rest = " of " + stamp + " over " + std::string(over);
    // A long file name is cut so that the line fits the screen.
    const std::string file(set_file.substr(0, rest.size() < 80 ? 80 - rest.size() : 0));
    // With a full stamp and the default ending, rest is 58 characters, which leaves 22 for the
    // file name. When rest alone has 80 or more the name is dropped, since the unsigned
    // subtraction would wrap round.
    CENTER(1, file + rest);
    OPENWIND(2, "@THE FORMULA'S RECORD", 2, 1, 80, 22, colour, 101);
    const std::vector<std::string> figures = record_figures(report);
    // The four figure lines fill rows 1 to 4, which fixes the rule on row 5, the heading on row 6
    // and the chart from row 7.
    for (std::size_t i = 0; i < figures.size(); ++i) PRINTW(figures[i], static_cast<int16_t>(i + 1), 2);
    LINEW(5, 1);
    PRINTW(report.races == 0 ? "No race file of this folder has a counted result yet."
                             : "Wins per probability bin: expected on the line against actual",
           6, 100);
    const std::vector<std::string> chart = record_chart(report, 38);
    for (std::size_t i = 0; i < chart.size(); ++i) PRINTW(chart[i], static_cast<int16_t>(i + 7), 2);
    // Row 25 says what the record leaves out; row 24 names the keys.
    if (!remark.empty()) {
        std::string text(remark);
        // A remark of 79 characters is shown whole; one of 80 becomes 76 and three dots, 79 again.
        if (text.size() > 79) text = text.substr(0, 76) + "...";
        MSGLINE(25, 15, 0, text);
    }
    const auto hint = [&](const char* page_key) {
        set_colour(display.prompt_bg, display.prompt_fg, 0);
        if (market.lines.empty()) return CENTER(24, "Hit ESC for the Results Menu.");
        // Both pages' hints are as wide, so that each covers the other.
        const std::string text = std::string(page_key) + ". Hit ESC for the Results Menu.";
        // The longest page_key has 35 characters and the ending 31, which makes exactly 66 and no
        // padding. A longer key text would wrap the unsigned subtraction, so the 66 must grow with
        // it.
        const std::size_t left = (66 - text.size()) / 2;
        CENTER(24, std::string(left, ' ') + text + std::string(66 - left - text.size(), ' '));
    };
    hint("PgDn: the record against the market");
    // Page 1 is the screen; pages 2 to 4 are windows over it.
    const int last = market.lines.empty() ? 1 : market.pictures ? 4 : 2;
    int page = 1;
    // Empty until page 4 is first shown, then kept, so that paging back and forth does not replay
    // the stakes again.
    std::optional<market::ReplayFigures> replay;
    const auto show = [&](int to) {
        // Must run while page still holds the old number: page 1 has no window 3 to close, the
        // others do.
        if (page > 1) CLOSWIND(3, 1);
        page = to;
        if (page == 2) market_page(market.lines, market.source, market.pictures);
        if (page == 3) calibration_page(market.calibration);
        if (page == 4) {
            // Calling an empty std::function throws, so a MarketPage without a replay gets default
            // figures instead.
            if (!replay) replay = market.replay ? market.replay() : market::ReplayFigures{};
            bank_page(*replay);
        }
        hint(page == 1   ? "PgDn: the record against the market"
             : page == 2 ? "PgUp: the record on the rating"
             : page == 3 ? "PgUp: the market; PgDn: the bank"
                         : "PgUp: the calibration");
    };
    for (;;) {
        const Key k = read_key();
        // Tested before the line below, which passes over every other key when there is only one
        // page; in the other order ESC could not end such a screen.
        if (k.ch == key::ESC) break;
        // The paging keys are known by their scan code with a zero character, so a key that types
        // a character is ignored.
        if (last == 1 || k.ch != 0) continue;
        if (k.scan == scan::PGDN && page < last) show(page + 1);
        else if (k.scan == scan::PGUP && page > 1) show(page - 1);
    }
    // Leaves only the first page's window 2 behind, whichever page ESC was hit on.
    if (page > 1) CLOSWIND(3, 1);
}
