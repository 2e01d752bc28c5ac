/*
 * Builds the report of a folder's races in two steps: folder_figures makes the fits and the
 * figures, and report_with_pictures turns them into lines in their printed order and, when asked,
 * gathers the pictures' data on the same fits. With a split day the races before it give the
 * coefficients and the races from it on give the figures. report_lines takes the same path with
 * the pictures switched off. The other functions stand apart from that path: two texts that say
 * where a line's coefficients come from, and the check that turns a typed date into a day number.
 */
#include "market_report.h"

#include <cstdio>

#include "../model/days.h"

namespace market {

FolderFigures folder_figures(const std::vector<RaceOutcome>& races, int unread_files,
                             const std::optional<int32_t>& split_day) {
    FolderFigures out;
    if (!split_day) {
        out.record = record_report(races, unread_files);
        // The fits take the beta that the record has just worked out, so record_report has to run
        // first.
        out.fits = fit_market(races, out.record.bin_beta);
        out.figures = market_figures(races, out.fits);
        out.fitted_races = out.reported_races = static_cast<int>(races.size());
        return out;
    }
    std::vector<RaceOutcome> before, after;
    // A race on the split day itself goes to the reported side. Both halves keep the order of
    // races.
    for (const RaceOutcome& race : races) (race.day < *split_day ? before : after).push_back(race);
    const BetaFit beta = fit_beta(before);
    int counted_before = 0;
    // Races that counted() refuses stay in before, and so in fitted_races, but do not add to the
    // number line_beta is given.
    for (const RaceOutcome& race : before) counted_before += counted(race);
    out.record = record_report_on(after, beta, counted_before, unread_files);
    out.fits = fit_market(before, line_beta(counted_before, beta));
    out.figures = market_figures(after, out.fits);
    out.fitted_races = static_cast<int>(before.size());
    out.reported_races = static_cast<int>(after.size());
    return out;
}

std::vector<std::string> report_lines(const std::vector<RaceOutcome>& races, int unread_files,
                                      const ReportOptions& options) {
    return report_with_pictures(races, unread_files, options, false).lines;
}

ReportWithPictures report_with_pictures(const std::vector<RaceOutcome>& races, int unread_files,
                                        const ReportOptions& options, bool pictures) {
    ReportWithPictures all;
    const FolderFigures f = folder_figures(races, unread_files, options.split_day);
    std::vector<std::string>& out = all.lines;
    if (options.split_day)
        out.push_back("split: " + options.split_date + " (coefficients fitted on the " +
                      std::to_string(f.fitted_races) + " " + options.races_are + " before it; figures over the " +
                      std::to_string(f.reported_races) + " " + options.races_are + " from it on)");
    // The record's lines come as one block, but the bins are printed last, so the block is cut at
    // the first line that starts with "bin,". Without such a line the cut is at the end and the
    // second insert adds nothing.
    std::vector<std::string> record = record_lines(f.record);
    std::size_t bins = 0;
    while (bins < record.size() && record[bins].rfind("bin,", 0) != 0) ++bins;
    out.insert(out.end(), record.begin(), record.begin() + static_cast<std::ptrdiff_t>(bins));
    const std::vector<std::string> market = market_lines(f.fits, f.figures);
    out.insert(out.end(), market.begin(), market.end());
    // One replay serves both the lines and the picture. It gets all the races, not just those from
    // the split on, because it learns from the earlier ones; without a split the first day to bet
    // on is 0, which holds nothing back.
    if (options.stakes || pictures) all.replay = replay_stakes(races, options.settings, options.split_day.value_or(0));
    if (options.stakes) {
        const std::vector<std::string> stakes = replay_lines(options.settings, all.replay);
        out.insert(out.end(), stakes.begin(), stakes.end());
    }
    out.insert(out.end(), record.begin() + static_cast<std::ptrdiff_t>(bins), record.end());
    if (pictures) {
        // The same test as the split in folder_figures, so the calibration covers the races that
        // the figures are made of.
        std::vector<RaceOutcome> reported;
        for (const RaceOutcome& race : races)
            if (!options.split_day || race.day >= *options.split_day) reported.push_back(race);
        all.calibration = calibration(reported, f.fits);
    }
    return all;
}

std::string blend_source(const MarketFits& fits, const std::string& pm) {
    const BlendFit& b = fits.blend;
    if (blend_in_use(b))
        return "Blend: beta " + significant_figure(b.beta, 3) + " " + pm + " " + significant_figure(b.beta_se, 2) +
               ", gamma " + significant_figure(b.gamma, 3) + " " + pm + " " +
               significant_figure(b.gamma_se, 2) + " (" + std::to_string(b.races) + " priced races)";
    const std::string alone = fits.form_model ? "Model only: " : "Rating only: ";
    // The number of races is tested before the fit's status, so a status is given as the reason
    // only when there were enough races to fit.
    if (b.races < min_blend_races)
        return alone + std::to_string(b.races) + (b.races == 1 ? " priced race" : " priced races") +
               " here, " + std::to_string(min_blend_races) + " needed for a blend.";
    const std::string why = b.status == FitStatus::diverging ? "diverges"
                            : b.status == FitStatus::flat    ? "is flat: the prices carry no information"
                                                             : std::string("fails: ") + stats::status_text(b.status);
    return alone + "the blend's fit of " + std::to_string(b.races) + " priced races " + why + ".";
}

std::string discount_source(const MarketFits& fits, const std::string& pm) {
    const HarvilleFit& h = fits.harville;
    if (discounts_fitted(h))
        return "l2 " + significant_figure(h.l2, 3) + " " + pm + " " + significant_figure(h.l2_se, 2) + ", l3 " +
               significant_figure(h.l3, 3) + " " + pm + " " + significant_figure(h.l3_se, 2) + " fitted over " +
               std::to_string(h.races) + " races";
    // A default Discounts holds the values named as the defaults. A fault of the fit is reported
    // first; with no fault the discounts are unfitted for want of races.
    const Discounts d;
    const std::string fault = discounts_fault(h);
    if (!fault.empty())
        return "l2 " + significant_figure(d.l2, 3) + ", l3 " + significant_figure(d.l3, 3) + ", the defaults (the fit of " +
               std::to_string(h.races) + " races is not used: " + fault + ")";
    return "l2 " + significant_figure(d.l2, 3) + ", l3 " + significant_figure(d.l3, 3) + ", the defaults (" +
           std::to_string(h.races) + " races with a first three, " + std::to_string(min_place_races) + " needed)";
}

std::optional<int32_t> split_day_of(const std::string& date) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The fourth conversion catches a character left over after the day, so the scan has to end
    // with exactly 3.
    if (date.size() != 10 || date[4] != '-' || date[7] != '-' ||
        std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3)
        return std::nullopt;
    // A %d also takes a leading space or sign: "2024- 1-05" has the right length and dashes and
    // scans as three numbers, and is refused only here.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u})
        if (date[i] < '0' || date[i] > '9') return std::nullopt;
    // February has 29 here so that the table serves every year; 2023-02-29 passes the table and
    // falls on the leap test.
    static const int month_days[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (y < 1980 || y > 2079 || m < 1 || m > 12 || d < 1 || d > month_days[m - 1] || (m == 2 && d == 29 && !leap))
        return std::nullopt;
    char key[16];
    // The key is month, day and two-digit year: 2024-03-05 gives "030524". The range 1980-2079 is
    // exactly a hundred years, so two digits still name one year.
    std::snprintf(key, sizeof key, "%02d%02d%02d", m, d, y % 100);
    return DAYNUM(key);
}

}  // namespace market
