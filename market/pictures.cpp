/*
 * Turns race outcomes and a stakes replay into two pictures, each drawn twice: as fixed-width text
 * rows and as part of an SVG document. calibration sorts the dogs into bins by their predicted
 * chance, and calibration_rows and pictures_svg both draw from those bins. The bank's curves come
 * ready made from the replay as natural logarithms of the bank's multiple, so 0 is the starting
 * bank in both drawings. The functions keep no state between calls, and the drawing ones only read
 * what they are given.
 */
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace market {

namespace {

// Each block is a single byte, so one character of a row is one column on the screen.
constexpr char FULL_BLOCK = '\xDB', MEDIUM_SHADE = '\xB1', LIGHT_SHADE = '\xB0';

std::string format(const char* pattern, double v) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, v);
    return text;
}

// The SVG is declared as UTF-8, where a lone CP437 byte would be malformed, so each byte from 0x80
// up becomes a question mark. A two-byte UTF-8 letter therefore gives two of them.
std::string escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else if (static_cast<unsigned char>(c) < 0x80) out += c;
        else out += '?';
    }
    return out;
}

// A bank multiple by its natural logarithm, as the axes label it.
std::string multiple_label(double log_bank) {
    const double tens = log_bank / std::log(10.0);
    // Between 1/10000 and 10000 the multiple is written out; beyond that only the nearest power of
    // ten fits the narrow label. A logarithm of 11.5 is 4.99 tens and gives "1e5x".
    if (std::fabs(tens) < 4) return significant_figure(std::exp(log_bank), 3) + "x";
    return "1e" + std::to_string(static_cast<long>(std::lround(tens))) + "x";
}

// The curve's points of one line: the bank after each race, races in `columns` steps.
std::vector<double> sampled(const std::vector<double>& curve, int columns) {
    std::vector<double> out;
    if (curve.empty()) return out;
    const std::size_t size = curve.size(), parts = static_cast<std::size_t>(columns);
    for (std::size_t c = 0; c < parts; ++c) {
        // Ten races in 4 columns end at races 2, 5, 7 and 10, so the last column always shows the
        // final bank. With fewer races than columns the first ends can be 0, which shows race 1,
        // and races repeat.
        const std::size_t end = (c + 1) * size / parts;  // the races up to the column's end
        out.push_back(curve[std::min(size - 1, end == 0 ? 0 : end - 1)]);
    }
    return out;
}

}  // namespace

// Adds up each bin's dogs, chances and wins; the drawing functions divide by the dogs later.
// Indexes of the line p and of race.runners must name the same dog.
std::vector<CalibrationBin> calibration(const std::vector<RaceOutcome>& races, const MarketFits& fits) {
    std::vector<CalibrationBin> bins(calibration_bins);
    for (int b = 0; b < calibration_bins; ++b) bins[b].low = b * 0.05, bins[b].high = (b + 1) * 0.05;
    for (const RaceOutcome& race : races) {
        if (!counted(race)) continue;
        const std::vector<double> p = win_line(race, fits);
        for (std::size_t i = 0; i < p.size(); ++i) {
            // A negative chance belongs to no bin, and the cast below could turn it into an index
            // before the first one.
            if (race.runners[i].scratched || p[i] < 0) continue;
            // A chance of 0.07 gives 1.4 and goes to bin 1. A chance of exactly 1 would give 20,
            // one past the end, so it is held in the last bin.
            CalibrationBin& bin = bins[std::min(calibration_bins - 1, static_cast<int>(p[i] / 0.05))];
            ++bin.dogs;
            bin.expected += p[i];
            // In a dead heat each dog that finished first adds a win.
            bin.wins += race.runners[i].finish == 1;
        }
    }
    return bins;
}

std::vector<std::string> calibration_rows(const std::vector<CalibrationBin>& bins, int width) {
    // "0.25-0.30   1234 " then the bar, then " 0.281 0.274".
    const int bar_w = std::max(4, width - 17 - 12);
    // All the rows share one scale, on which the highest rate of any bin fills the bar. Starting
    // from 0.05 keeps the divisor above 0 when no bin has a dog or a win.
    double top = 0.05;
    for (const CalibrationBin& b : bins)
        if (b.dogs > 0) top = std::max({top, b.expected / b.dogs, static_cast<double>(b.wins) / b.dogs});
    std::vector<std::string> rows;
    for (const CalibrationBin& b : bins) {
        char head[40];
        std::snprintf(head, sizeof head, "%.2f-%.2f %6d ", b.low, b.high, b.dogs);
        std::string row = head;
        // An empty bin has no rates to divide out; its dashes take the same 12 characters, so the
        // columns stay in line.
        if (b.dogs == 0) {
            rows.push_back(row + std::string(static_cast<std::size_t>(bar_w), ' ') + "     -     -");
            continue;
        }
        const double seen = static_cast<double>(b.wins) / b.dogs, said = b.expected / b.dogs;
        const int full = static_cast<int>(std::lround(seen / top * bar_w));
        // The mark sits on the last cell of the predicted length, hence the 1 taken off. With a
        // top of 0.5 and a bar of 50, an observed 0.4 fills cells 0 to 39 and a predicted 0.5
        // marks cell 49.
        const int mark = std::min(bar_w - 1, std::max(0, static_cast<int>(std::lround(said / top * bar_w)) - 1));
        std::string bar(static_cast<std::size_t>(bar_w), ' ');
        for (int c = 0; c < full && c < bar_w; ++c) bar[static_cast<std::size_t>(c)] = FULL_BLOCK;
        // Runs only when the prediction passes the bar; otherwise the mark is set inside the full
        // blocks. The mark is written last so that neither fill covers it.
        for (int c = full; c <= mark; ++c) bar[static_cast<std::size_t>(c)] = LIGHT_SHADE;
        bar[static_cast<std::size_t>(mark)] = MEDIUM_SHADE;
        rows.push_back(row + bar + format(" %5.3f", seen) + format(" %5.3f", said));
    }
    return rows;
}

// Draws into a grid of height rows and then puts the labels in front. The height must be at least
// 1, since row_of always names a row of the grid.
std::vector<std::string> bank_rows(const ReplayFigures& replay, int width, int height) {
    const int label_w = 9, columns = std::max(4, width - label_w);
    const std::vector<double> line = sampled(replay.line.bank_curve, columns),
                              base = sampled(replay.baseline.bank_curve, columns);
    // The range starts from 0 and only widens, so the level of the starting bank is always on the
    // picture.
    double low = 0, high = 0;
    for (const auto* curve : {&line, &base})
        for (double v : *curve) low = std::min(low, v), high = std::max(high, v);
    // With no races, or a bank that never moved, the range would be 0 and row_of would divide by
    // it.
    if (high - low < 1e-9) high = low + 0.1;
    std::vector<std::string> grid(static_cast<std::size_t>(height), std::string(static_cast<std::size_t>(columns), ' '));
    const auto row_of = [&](double v) {
        // Row 0 is the top and holds the highest bank. With high 0.6, low -0.2 and 9 rows, the
        // start's level 0 falls on row 6.
        return std::min(height - 1, std::max(0, static_cast<int>(std::lround((high - v) / (high - low) * (height - 1)))));
    };
    // The start's level, then the baseline, then the line over both.
    for (int c = 0; c < columns; ++c) grid[static_cast<std::size_t>(row_of(0))][static_cast<std::size_t>(c)] = '-';
    for (std::size_t c = 0; c < base.size(); ++c) grid[static_cast<std::size_t>(row_of(base[c]))][c] = MEDIUM_SHADE;
    for (std::size_t c = 0; c < line.size(); ++c) grid[static_cast<std::size_t>(row_of(line[c]))][c] = FULL_BLOCK;
    std::vector<std::string> rows;
    for (int r = 0; r < height; ++r) {
        std::string label(static_cast<std::size_t>(label_w), ' ');
        // Only the top, the bottom and the start's row are labelled. Where the start's row is also
        // the top or bottom one, "1x" is the label. The text is set right in 8 columns, cut if
        // longer, with a space after it.
        if (r == 0 || r == height - 1 || r == row_of(0)) {
            const std::string text = r == row_of(0) ? "1x" : multiple_label(r == 0 ? high : low);
            label = std::string(static_cast<std::size_t>(std::max(0, label_w - 1 - static_cast<int>(text.size()))), ' ') +
                    text.substr(0, static_cast<std::size_t>(label_w - 1)) + " ";
        }
        rows.push_back(label + grid[static_cast<std::size_t>(r)]);
    }
    // "race 1" takes 6 characters and the number of races 12, and the gap between them fills the
    // rest, so the last digit stands under the last column.
    rows.push_back(std::string(static_cast<std::size_t>(label_w), ' ') + "race 1" +
                   std::string(static_cast<std::size_t>(std::max(1, columns - 6 - 12)), ' ') +
                   format("%12.0f", static_cast<double>(replay.races)));
    return rows;
}

// Writes the document piece by piece in drawing order, where a later shape covers an earlier one.
// The title goes through escaped because it is the caller's text.
std::string pictures_svg(const std::string& title, const std::vector<CalibrationBin>& bins,
                         const ReplayFigures& replay) {
    std::string s;
    const auto add = [&s](const std::string& text) { s += text + "\n"; };
    const auto n = [](double v) { return format("%.1f", v); };
    add(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    add(R"(<svg xmlns="http://www.w3.org/2000/svg" width="800" height="760" viewBox="0 0 800 760" )"
        R"(font-family="sans-serif" font-size="12">)");
    add(R"(<rect x="0" y="0" width="800" height="760" fill="white"/>)");
    add(R"(<text x="400" y="26" text-anchor="middle" font-size="16">)" + escaped(title) + "</text>");

    // The calibration: x the predicted chance 0-1, y the observed win rate 0-1.
    const double cx = 80, cy = 60, cw = 680, ch = 280;
    add(R"(<g id="calibration">)");
    add(R"(<text x="400" y="50" text-anchor="middle" font-size="14">Calibration: predicted against observed win rate, 20 bins of 0.05</text>)");
    add(R"(<line x1=")" + n(cx) + R"(" y1=")" + n(cy + ch) + R"(" x2=")" + n(cx + cw) + R"(" y2=")" + n(cy + ch) +
        R"(" stroke="black"/>)");
    add(R"(<line x1=")" + n(cx) + R"(" y1=")" + n(cy) + R"(" x2=")" + n(cx) + R"(" y2=")" + n(cy + ch) +
        R"(" stroke="black"/>)");
    add(R"(<line x1=")" + n(cx) + R"(" y1=")" + n(cy + ch) + R"(" x2=")" + n(cx + cw) + R"(" y2=")" + n(cy) +
        R"(" stroke="gray" stroke-dasharray="4 4"/>)");
    for (int t = 0; t <= 10; t += 2) {
        const double v = t / 10.0;
        add(R"(<text x=")" + n(cx + v * cw) + R"(" y=")" + n(cy + ch + 16) + R"(" text-anchor="middle">)" +
            format("%.1f", v) + "</text>");
        add(R"(<text x=")" + n(cx - 6) + R"(" y=")" + n(cy + ch - v * ch + 4) + R"(" text-anchor="end">)" +
            format("%.1f", v) + "</text>");
    }
    add(R"(<text x="400" y=")" + n(cy + ch + 34) + R"(" text-anchor="middle">predicted chance</text>)");
    // The text holds a bracket followed by a quote, which would end a plain raw string, so it
    // needs the delimiter lit.
    add(R"(<text x="24" y=")" + n(cy + ch / 2) + R"(" text-anchor="middle" transform="rotate(-90 24 )" +
        n(cy + ch / 2) + R"lit()">observed win rate</text>)lit");
    for (const CalibrationBin& b : bins) {
        // A bin is 0.05 * 680 = 34 wide; 3 is left free on each side, so the bar is 28 wide and
        // neighbours do not touch.
        const double x = cx + b.low * cw + 3, w = (b.high - b.low) * cw - 6;
        if (b.dogs == 0) continue;
        const double seen = static_cast<double>(b.wins) / b.dogs, said = b.expected / b.dogs;
        add(R"(<rect class="bin" x=")" + n(x) + R"(" y=")" + n(cy + ch - seen * ch) + R"(" width=")" + n(w) +
            R"(" height=")" + n(seen * ch) + R"(" fill="steelblue"/>)");
        add(R"(<line x1=")" + n(x) + R"(" y1=")" + n(cy + ch - said * ch) + R"(" x2=")" + n(x + w) + R"(" y2=")" +
            n(cy + ch - said * ch) + R"(" stroke="darkorange" stroke-width="2"/>)");
        // The count stands above the higher of the bar and the predicted line, so that neither
        // runs through it.
        add(R"(<text class="count" x=")" + n(x + w / 2) + R"(" y=")" + n(cy + ch - std::max(seen, said) * ch - 4) +
            R"(" text-anchor="middle" font-size="9">)" + std::to_string(b.dogs) + "</text>");
    }
    add(R"(<rect x="560" y="70" width="12" height="12" fill="steelblue"/><text x="578" y="80">observed</text>)");
    add(R"(<line x1="640" y1="76" x2="652" y2="76" stroke="darkorange" stroke-width="2"/><text x="658" y="80">predicted</text>)");
    add("</g>");

    // The bank: x the races in date order, y ln of the bank as a multiple.
    const double bx = 80, by = 420, bw = 680, bh = 280;
    const std::vector<double>& line = replay.line.bank_curve;
    const std::vector<double>& base = replay.baseline.bank_curve;
    // The same range rule as in bank_rows, but over the whole curves and not the sampled ones, so
    // the SVG also shows peaks that fall between two screen columns.
    double low = 0, high = 0;
    for (const auto* curve : {&line, &base})
        for (double v : *curve) low = std::min(low, v), high = std::max(high, v);
    if (high - low < 1e-9) high = low + 0.1;
    const auto y_of = [&](double v) { return by + bh - (v - low) / (high - low) * bh; };
    add(R"(<g id="bank">)");
    add(R"(<text x="400" y="410" text-anchor="middle" font-size="14">The bank in the stakes replay, beside the market's own line</text>)");
    add(R"(<line x1=")" + n(bx) + R"(" y1=")" + n(by + bh) + R"(" x2=")" + n(bx + bw) + R"(" y2=")" + n(by + bh) +
        R"(" stroke="black"/>)");
    add(R"(<line x1=")" + n(bx) + R"(" y1=")" + n(by) + R"(" x2=")" + n(bx) + R"(" y2=")" + n(by + bh) +
        R"(" stroke="black"/>)");
    add(R"(<line x1=")" + n(bx) + R"(" y1=")" + n(y_of(0)) + R"(" x2=")" + n(bx + bw) + R"(" y2=")" + n(y_of(0)) +
        R"(" stroke="gray" stroke-dasharray="4 4"/>)");
    for (int t = 0; t <= 4; ++t) {
        // The labels are evenly spaced in the logarithm, so equal steps up the axis are equal
        // factors of the bank.
        const double v = low + (high - low) * t / 4;
        add(R"(<text x=")" + n(bx - 6) + R"(" y=")" + n(y_of(v) + 4) + R"(" text-anchor="end">)" +
            escaped(multiple_label(v)) + "</text>");
    }
    add(R"(<text x=")" + n(bx) + R"(" y=")" + n(by + bh + 16) + R"(" text-anchor="start">race 1</text>)");
    add(R"(<text x=")" + n(bx + bw) + R"(" y=")" + n(by + bh + 16) + R"(" text-anchor="end">race )" +
        std::to_string(replay.races) + "</text>");
    add(R"(<text x="400" y=")" + n(by + bh + 34) + R"(" text-anchor="middle">races replayed in date order</text>)");
    add(R"(<text x="24" y=")" + n(by + bh / 2) + R"(" text-anchor="middle" transform="rotate(-90 24 )" +
        n(by + bh / 2) + R"lit()">bank (multiple of the start, log scale)</text>)lit");
    const auto path = [&](const std::vector<double>& curve, const char* colour, const char* id) {
        std::string d;
        // Long curves are thinned: 5000 races give a step of 2 and 2500 points. The step is 1
        // below 4000 races.
        const std::size_t step = std::max<std::size_t>(1, curve.size() / 2000);
        for (std::size_t i = 0; i < curve.size(); i += step) {
            // A point is the bank after a race, so race 1 lies one step in from the axis and the
            // last race on the right edge.
            const double x = bx + bw * static_cast<double>(i + 1) / static_cast<double>(curve.size());
            d += (d.empty() ? "M" : " L") + n(x) + " " + n(y_of(curve[i]));
        }
        // The step can jump over the last race; this point makes the curve end at the final bank.
        if (!curve.empty()) d += " L" + n(bx + bw) + " " + n(y_of(curve.back()));
        // With no races the path is a single move to the start's level, so its d attribute is
        // never empty.
        if (d.empty()) d = "M" + n(bx) + " " + n(y_of(0));
        add(std::string(R"(<path id=")") + id + R"(" d=")" + d + R"(" fill="none" stroke=")" + colour +
            R"(" stroke-width="1.5"/>)");
    };
    // The baseline is drawn first so that the line in force lies over it.
    path(base, "gray", "baseline");
    path(line, "steelblue", "line");
    add(R"(<line x1="100" y1="432" x2="124" y2="432" stroke="steelblue" stroke-width="2"/><text x="130" y="436">the line in force</text>)");
    add(R"(<line x1="260" y1="432" x2="284" y2="432" stroke="gray" stroke-width="2"/><text x="290" y="436">the market only (q^g)</text>)");
    add("</g>");
    add("</svg>");
    return s;
}

}  // namespace market
