/*
 * Turns the records of two formula sets into one table and shows it in a window until a key is
 * hit. Each record is first broken into a map from key to value text, and a fixed list of rows
 * then picks the same key from both maps. The values stay text throughout, so nothing is
 * recalculated here.
 */
#include "formula_compare.h"

#include <map>

#include "../platform/screen.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/prompts.h"
#include "../windows/window.h"

namespace {

constexpr std::size_t LABEL_WIDTH = 20, VALUE_WIDTH = 19;

// The figures of a report by the keys of its report lines.
std::map<std::string, std::string> figures(const ComparedSet& set) {
    std::map<std::string, std::string> out;
    std::vector<std::string> lines = record_lines(set.report);
    // Market lines come after the report's, so a key present in both keeps the market's value.
    lines.insert(lines.end(), set.market.begin(), set.market.end());
    for (const std::string& line : lines) {
        // Splits at the first colon and blank; a line without them is dropped.
        std::size_t colon = line.find(": ");
        if (colon != std::string::npos) out[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return out;
}

// Right-aligns in 18 columns and adds a blank: "0.25" gets 14 blanks before it, and a longer text
// loses its end.
std::string cell(const std::string& text) {
    std::string s = text.size() > VALUE_WIDTH - 1 ? text.substr(0, VALUE_WIDTH - 1) : text;
    return std::string(VALUE_WIDTH - 1 - s.size(), ' ') + s + " ";
}

}  // namespace

std::vector<std::string> comparison_lines(const ComparedSet& a, const ComparedSet& b) {
    const auto fa = figures(a), fb = figures(b);
    const struct {
        const char* label;
        const char* key;
    } rows[] = {
        {"Races with a result", "races"},       {"Skipped", "skipped"},
        {"Top-pick wins", "top_pick_wins"},     {"Top-pick win rate", "top_pick_win_rate"},
        {"Chance win rate", "chance_win_rate"}, {"Bets with a price", "roi_bets"},
        {"Top-pick ROI", "top_pick_roi"},       {"Beta", "beta"},
        {"Beta std. error", "beta_se"},         {"Pseudo-R2", "pseudo_r2"},
        {"Blend beta", "blend_beta"},           {"Blend pseudo-R2", "blend_pseudo_r2"},
        {"LR vs market", "lr_formula_vs_market"}, {"Brier (blend)", "brier"},
    };
    // The last four rows need market figures, so they must stay last in the list: 10 of the 14
    // show without them. One set with market lines is enough to show all 14.
    const std::size_t shown = a.market.empty() && b.market.empty() ? std::size(rows) - 4 : std::size(rows);
    std::vector<std::string> out;
    out.push_back(fixed_text("", LABEL_WIDTH) + cell(a.name) + cell(b.name));
    for (std::size_t i = 0; i < shown; ++i) {
        const auto& r = rows[i];
        auto value = [&](const std::map<std::string, std::string>& f) {
            auto it = f.find(r.key);
            return it == f.end() ? std::string("-") : it->second;
        };
        out.push_back(fixed_text(r.label, LABEL_WIDTH) + cell(value(fa)) + cell(value(fb)));
    }
    return out;
}

void show_compare(const ComparedSet& a, const ComparedSet& b, int files, int damaged, const std::string& history) {
    const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    CENTER(2, history.empty() ? "The Formula's Record of Two Sets on the Folder's Races"
                              : "The Formula's Record of Two Sets over the Run History");
    std::vector<std::string> lines = comparison_lines(a, b);
    // With the market's rows the window starts a row higher to keep its size.
    const bool market = !a.market.empty() || !b.market.empty();
    // Eleven lines without the market give height 18 from row 4; fifteen with it give 21 from row
    // 3, ending on row 23, clear of the prompt on row 24.
    OPENWIND(3, "@Compare Two Sets", market ? 3 : 4, 10, 62, static_cast<int16_t>(lines.size() + (market ? 6 : 7)),
             list_colour, 122);
    int16_t row = 1;
    for (const std::string& l : lines) PRINTW(l, row++, 2);
    ++row;
    std::string footer = history.empty() ? "Race files: " + std::to_string(files) +
                                               "   damaged (not read): " + std::to_string(damaged)
                                         : history;
    if (market) {
        // The priced count comes from the first set alone; 14 is the length of "priced_races: ".
        for (const std::string& l : a.market)
            if (l.rfind("priced_races: ", 0) == 0) footer += "   priced: " + l.substr(14);
    }
    PRINTW(footer, row++, 2);
    CENTER(24, "Hit Any Key for the Formula Sets Menu.");
    WAITKEY();
}
