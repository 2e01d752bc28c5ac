// The formula's record screen: the figures of the record report of the
// folder's races and a picture of expected against actual wins per
// probability bin in block-character bars.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "../engine/fair_odds.h"
#include "../market/pictures.h"
#include "../market/stakes_replay.h"

// The figures, in the report's order and formats, in three columns; a
// figure the report leaves out (it would divide by zero) shows "-".
std::vector<std::string> record_figures(const RecordReport& report);

// Two lines per bin: the expected wins as a bar of light shade, the actual
// wins as a bar of full blocks, on one scale of `width` cells for the
// largest figure of any bin (CP437 block characters).
std::vector<std::string> record_chart(const RecordReport& report, int width);

// The record against the market from the report's market lines
// (market::market_lines): the priced races and the log-likelihoods, the
// blend's coefficients with their standard errors and whether the line uses
// it, the place rule; "-" for a figure the lines leave out.
std::vector<std::string> market_figures_lines(const std::vector<std::string>& market_lines);

// The screen for the formula set of this file and stamp (named on row 1 as
// "EARLY.DML of 12-25-2026 15:32:59"), with a remark below the picture (e.g.
// the damaged files skipped; cut to the window); ESC goes back.  With market
// lines, PgDn shows them on a second page ("THE RECORD AGAINST THE
// MARKET") and PgUp the first again; the remark's row says so when there is
// no remark.
// With pictures, PgDn on the second page goes on to two pages more: the
// calibration of the line in force (market::calibration_rows) and the
// bank's curve in the stakes replay beside the baseline's (market::bank_rows).
struct MarketPage {
    std::vector<std::string> lines;  // market::market_lines; none: no second page
    std::string source;              // where the folder's line comes from (market::blend_source)
    bool pictures = false;
    std::vector<market::CalibrationBin> calibration;
    std::function<market::ReplayFigures()> replay;  // the stakes replayed, worked out when its page is first shown
};
// Row 1 ends "over " and what the races are.
void record_screen(const RecordReport& report, std::string_view set_file, std::string_view set_stamp,
                  std::string_view remark = "", const MarketPage& market = {},
                   std::string_view over = "the Race Files of This Folder");
