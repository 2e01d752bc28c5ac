/*
 * Turns the chances that race_exotics works out for the race in memory into two lists side by side
 * and shows them until a key is hit. The line builders take a RaceExotics and return plain
 * strings, so they touch neither the screen nor the race. show_exotics calls them first, because
 * the width of the bets' title decides how the 80 columns are shared out, and then clears the
 * screen and draws.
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

namespace {

constexpr char PLUS_MINUS = '\xF1';

std::string percent(double p) {
    char text[16];
    std::snprintf(text, sizeof text, "%5.1f", 100 * p);
    return text;
}

}  // namespace

std::vector<std::string> place_lines(const RaceExotics& x, int name_width) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < x.ranked.size(); ++i) {
        char head[32];
        // The same number serves as least width and as precision: a short name is padded, a long
        // one cut, and the figures after it stay in line.
        std::snprintf(head, sizeof head, "%2d %-*.*s", x.ranked[i].box, name_width, name_width,
                      x.ranked[i].dog_name.c_str());
        if (x.win[i] == no_probability)
            lines.push_back(head + std::string("  SCRATCHED"));
        else
            lines.push_back(head + std::string(" ") + percent(x.win[i]) + " " + percent(x.places.top_two[i]) + " " +
                            percent(x.places.top_three[i]));
    }
    return lines;
}

std::string exotics_title(const RaceExotics& x) {
    std::string f = "Fcast", t = "Tricast";
    // The least widths 5 and 8 have to match those in exotic_lines. With them the title is 5 + 14
    // + 8 + 13 = 40 characters.
    f.resize(static_cast<std::size_t>(exotic_label_width(x, x.forecasts, 5)), ' ');
    t.resize(static_cast<std::size_t>(exotic_label_width(x, x.tricasts, 8)), ' ');
    return f + "     %   Fair " + t + "     %   Fair";
}

std::vector<std::string> exotic_lines(const RaceExotics& x) {
    std::vector<std::string> lines;
    // The label columns widen where boxes repeat and a label needs letters of a name.
    const int fw = exotic_label_width(x, x.forecasts, 5), tw = exotic_label_width(x, x.tricasts, 8);
    const std::size_t n = std::max(x.forecasts.size(), x.tricasts.size());
    for (std::size_t k = 0; k < n; ++k) {
        char text[96];
        // A blank forecast part as wide as a printed one (the label, then 1 + 5 + 1 + 6 = 13), so
        // a tricast with no forecast beside it keeps its column.
        std::string f(static_cast<std::size_t>(fw) + 13, ' '), t;
        if (k < x.forecasts.size()) {
            std::snprintf(text, sizeof text, "%-*s %5s %6s", fw, exotic_label(x, x.forecasts[k]).c_str(),
                          percent(x.forecasts[k].chance).c_str(), fair_price_text(x.forecasts[k].chance, 6).c_str());
            f = text;
        }
        if (k < x.tricasts.size()) {
            std::snprintf(text, sizeof text, "%-*s %5s %6s", tw, exotic_label(x, x.tricasts[k]).c_str(),
                          percent(x.tricasts[k].chance).c_str(), fair_price_text(x.tricasts[k].chance, 6).c_str());
            t = text;
        }
        lines.push_back(f + " " + t);
    }
    return lines;
}

void show_exotics(const market::MarketFits& fits, std::span<const double> model, const std::string& source) {
    // The dog table is in ranked order already; race_exotics ranks it again alike.
    const RaceExotics x = race_exotics(race_in_memory(), fits, model);
    // Labels wider than the standard (boxes that repeat) take their columns from the dogs' names at the left.
    const std::string title = exotics_title(x);
    // The bets' window takes the title plus 2, as a rule 42 columns. A title of 44 makes it 46, so
    // extra is 4: the dogs' window gets 38 - 4 = 34 and the two fill the 80. The limit of 7 leaves
    // the names 8 columns, just the length of "Dog Name" in the header.
    const int extra = std::min(7, std::max(0, static_cast<int>(title.size()) + 2 - 42));
    const std::vector<std::string> places = place_lines(x, 15 - extra);
    std::vector<std::string> bets = exotic_lines(x);
    if (bets.empty()) bets.push_back("No forecast: fewer than two run.");
    const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    const std::string pm(1, PLUS_MINUS);
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    CENTER(1, "Forecasts and Tricasts for " + rtrim(race.track_name) + " " + rtrim(race.race_date) + " No." +
                  num_text(race.race_no));
    const std::string win_source = fitted_text(win_line_source(fits, x.blend, pm), 78);
    const bool on_model = !model.empty();
    CENTER(2, on_model ? fitted_text("Lines " + source + ".", 80) : win_source);
    std::string places_title = places_header;
    // Cuts blanks from the end of the name column, at position 14 when extra is 4, so the headings
    // stay over the narrower lines.
    places_title.erase(3 + 15 - static_cast<std::size_t>(extra), static_cast<std::size_t>(extra));
    OPENWIND(2, places_title, 3, 1, static_cast<int16_t>(38 - extra), static_cast<int16_t>(race.dog_count + 4),
             list_colour, 101);
    for (std::size_t i = 0; i < places.size(); ++i) PRINTW(places[i], static_cast<int16_t>(i + 1), 1);
    const int width = std::max<int>(42, static_cast<int>(title.size()) + 2);
    OPENWIND(3, title, 3, static_cast<int16_t>(std::max(1, 81 - width)), static_cast<int16_t>(std::min(width, 80)),
             static_cast<int16_t>(bets.size() + 4), list_colour, 101);
    for (std::size_t i = 0; i < bets.size(); ++i) PRINTW(bets[i], static_cast<int16_t>(i + 1), 1);
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    // The model's win line says what it is under the windows: on row 21,
    // or on row 25 where the dogs' window reaches down to it.
    if (on_model) {
        // The dogs' window covers rows 3 to dog_count + 6: with 14 dogs it ends on row 20 and row
        // 21 is free, with 15 it is not.
        if (race.dog_count + 6 < 21) CENTER(21, win_source);
        else MSGLINE(25, 15, 0, win_source.substr(0, 79));
        set_colour(display.prompt_bg, display.prompt_fg, 0);
    }
    CENTER(22, fitted_text(places_source(fits, pm), 78));
    CENTER(23, "Chances in %.  Fair price = 1 / chance.  Forecast: first two in order.");
    CENTER(24, "Hit Any Key for the Results Menu.");
    WAITKEY();
}
