/*
 * Shows the place chances and the likeliest forecasts and tricasts of the race in memory side by
 * side. One RaceExotics is worked out first, two functions turn it into plain text lines, and
 * show_exotics prints those into two windows. The column widths in the format strings, the header
 * texts and the window widths depend on each other and have to change together.
 */
#include "result_exotics.h"

#include <algorithm>
#include <cstdio>

#include "../model/records.h"
#include "../platform/screen.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/prompts.h"
#include "../windows/window.h"

const char* const places_header = "Bx Dog Name         Win% Top2% Top3%";
const char* const exotics_header = "Fcast     %   Fair Tricast      %   Fair";

namespace {

constexpr char PLUS_MINUS = '\xF1';

// Takes a share from 0 to 1 and gives five columns: 0.125 becomes " 12.5", and 1 becomes "100.0",
// which just fits.
std::string percent(double p) {
    char text[16];
    std::snprintf(text, sizeof text, "%5.1f", 100 * p);
    return text;
}

}  // namespace

std::vector<std::string> place_lines(const RaceExotics& x) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < x.ranked.size(); ++i) {
        char head[32];
        std::snprintf(head, sizeof head, "%2d %-15.15s", x.ranked[i].box, x.ranked[i].dog_name.c_str());
        // The marker stands in place of a chance, so it is tested before anything is formatted;
        // the dog's place chances are not read then.
        if (x.win[i] == no_probability)
            lines.push_back(head + std::string("  SCRATCHED"));
        else
            lines.push_back(head + std::string(" ") + percent(x.win[i]) + " " + percent(x.places.top_two[i]) + " " +
                            percent(x.places.top_three[i]));
    }
    return lines;
}

std::vector<std::string> exotic_lines(const RaceExotics& x) {
    std::vector<std::string> lines;
    // The two lists may differ in length; the longer one sets the number of lines.
    const std::size_t n = std::max(x.forecasts.size(), x.tricasts.size());
    for (std::size_t k = 0; k < n; ++k) {
        char text[64];
        // 18 blanks are the width of a forecast entry (5+1+5+1+6), so a tricast stays under its
        // heading when the forecasts run out first.
        std::string f(18, ' '), t;
        if (k < x.forecasts.size()) {
            std::snprintf(text, sizeof text, "%-5s %5s %6s", exotic_label(x, x.forecasts[k]).c_str(),
                          percent(x.forecasts[k].chance).c_str(), fair_price_text(x.forecasts[k].chance, 6).c_str());
            f = text;
        }
        if (k < x.tricasts.size()) {
            std::snprintf(text, sizeof text, "%-8s %5s %6s", exotic_label(x, x.tricasts[k]).c_str(),
                          percent(x.tricasts[k].chance).c_str(), fair_price_text(x.tricasts[k].chance, 6).c_str());
            t = text;
        }
        lines.push_back(f + " " + t);
    }
    return lines;
}

void show_exotics(const market::MarketFits& fits) {
    // The dog table is in ranked order already; race_exotics ranks it again alike.
    const RaceExotics x = race_exotics(race_in_memory(), fits);
    const std::vector<std::string> places = place_lines(x);
    std::vector<std::string> bets = exotic_lines(x);
    // Added before the window opens, because the number of lines sets its height: this one line
    // gives 5 rows.
    if (bets.empty()) bets.push_back("No forecast: fewer than two run.");
    const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    const std::string pm(1, PLUS_MINUS);
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    CENTER(1, "Forecasts and Tricasts for " + rtrim(race.track_name) + " " + rtrim(race.race_date) + " No." +
                  num_text(race.race_no));
    CENTER(2, fitted_text(win_line_source(fits, x.blend, pm), 78));
    OPENWIND(2, places_header, 3, 1, 38, static_cast<int16_t>(race.dog_count + 4), list_colour, 101);
    // PRINTW names no window, so the left lines are printed before the right window is opened.
    for (std::size_t i = 0; i < places.size(); ++i) PRINTW(places[i], static_cast<int16_t>(i + 1), 1);
    OPENWIND(3, exotics_header, 3, 39, 42, static_cast<int16_t>(bets.size() + 4), list_colour, 101);
    for (std::size_t i = 0; i < bets.size(); ++i) PRINTW(bets[i], static_cast<int16_t>(i + 1), 1);
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    CENTER(22, fitted_text(places_source(fits, pm), 78));
    CENTER(23, "Chances in %.  Fair price = 1 / chance.  Forecast: first two in order.");
    CENTER(24, "Hit Any Key for the Results Menu.");
    WAITKEY();
}
