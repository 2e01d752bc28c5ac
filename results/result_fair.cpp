#include "result_fair.h"

#include <cmath>
#include <cstdio>

#include "../engine/card.h"
#include "../model/records.h"
#include "../platform/screen.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/prompts.h"
#include "../windows/window.h"

const char* const fair_screen_header = "Box Dog Name                 Rating  Chance    Fair   Price      Edge";

namespace {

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

std::vector<std::string> fair_lines(const std::vector<DogRecord>& ranked, double beta) {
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
            if (edge) line += format("  %+6.1f%%", 100 * *edge);
            if (is_overlay(edge)) line += "  OVERLAY";
        }
        lines.push_back(line);
    }
    return lines;
}

std::string beta_text(const RecordReport& report) {
    const double beta = line_beta(report.races, report.fit);
    const std::string head = "Beta " + beta_figure(beta) + " per rating point";
    const std::string races = std::to_string(report.races) + (report.races == 1 ? " counted race" : " counted races");
    if (report.races >= min_fit_races && report.fit.status == FitStatus::converged)
        return head + ", fitted over the " + races + " here.";
    if (report.races >= min_fit_races) {
        const char* why = report.fit.status == FitStatus::diverging ? "diverges"
                          : report.fit.status == FitStatus::flat    ? "is flat"
                                                                    : "fails";
        return head + ": the default (the fit of " + std::to_string(report.races) + " races " + why + ").";
    }
    return head + ": the default (" + races + " here, " + std::to_string(min_fit_races) + " needed).";
}

void FAIRODDS(const RecordReport& folder_report) {
    std::vector<DogRecord> ranked(dog_table + 1, dog_table + race.dog_count + 1);
    const std::vector<std::string> lines = fair_lines(ranked, line_beta(folder_report.races, folder_report.fit));
    const int16_t list_colour = display.color_mode != 0 ? 31 : 15;
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    cls();
    CENTER(1,
           "Fair Odds for " + rtrim(race.track_name) + " " + rtrim(race.race_date) + " No." + num_text(race.race_no));
    CENTER(2, beta_text(folder_report));
    OPENWIND(2, fair_screen_header, 3, 1, 80, static_cast<int16_t>(race.dog_count + 4), list_colour, 101);
    for (std::size_t i = 0; i < lines.size(); ++i) PRINTW(lines[i], static_cast<int16_t>(i + 1), 1);
    set_colour(display.prompt_bg, display.prompt_fg, 0);
    CENTER(23, "Fair price = 1 / chance.  Edge = price x chance - 1; above 0 an OVERLAY.");
    CENTER(24, "Hit Any Key for the Results Menu.");
    WAITKEY();
}
