// The formula's record over a folder: races with a result counted, the
// others and the damaged files skipped (the damaged ones named), ratings
// re-scored or taken as stored.
#include "engine/folder_record.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/card.h"
#include "engine/formula.h"
#include "racefile/racefile.h"
#include "test_support.h"

namespace {

RaceData demo_race() {
    return *parse_race(read_file(source_data_folder() + "/Y930823E.RA2"), "Y930823E.RA2").race;
}

// The demonstration race with the dog of file position `winner` first.
RaceData with_winner(std::size_t winner, double price = 0) {
    RaceData r = demo_race();
    r.has_result = true;
    int place = 2;
    for (std::size_t k = 0; k < r.dogs.size(); ++k)
        r.dogs[k].result = DogResult{static_cast<int16_t>(k == winner ? 1 : place++), k == winner ? price : 0, false};
    return r;
}

void save(const std::string& path, const RaceData& r) {
    write_file(path, race_file_text(r));
}

}  // namespace

TEST(FolderRecord, CountsRacesWithAResultAndNamesTheDamagedFiles) {
    ScratchFolder here;
    ::mkdir("races", 0777);
    // Dog 1 (Velvet Rocket, 126) is the top pick by the stored ratings.
    save("races/A.RA2", with_winner(0, 3.2));
    save("races/b.ra2", with_winner(1, 4.0));
    RaceData scratched_top = with_winner(2);
    scratched_top.dogs[0].result.scratched = true;  // the top pick scratched: dog 8 (118) is the pick
    save("races/C.RA2", scratched_top);
    save("races/D.RA2", demo_race());  // no result: read, not counted
    std::string bad = race_file_text(with_winner(0));
    write_file("races/E.RA2", bad.replace(bad.find(" 68 "), 4, "sixty-eight"));
    write_file("races/F.TXT", "not a race");

    const FolderRecord r = folder_record("races", default_formula_set(), true);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.files, 5);
    EXPECT_EQ(r.damaged, std::vector<std::string>{"races/E.RA2: line 8: a number is due (the weight of dog 1), found "
                                                  "\"sixty-eight\""});
    EXPECT_EQ(r.report.races, 3);
    EXPECT_EQ(r.report.skipped, 2);  // D (no result) and E (damaged)
    EXPECT_EQ(r.report.top_pick_wins, 1);
    EXPECT_EQ(r.report.roi_bets, 1);  // only A has the top pick's price
    EXPECT_DOUBLE_EQ(r.report.top_pick_roi, 3.2 - 1);
    EXPECT_EQ(r.report.bin_beta, default_beta);  // fewer than 30 races
    EXPECT_EQ(folder_line_beta(r), default_beta);

    // The same report as the races' outcomes give, each re-scored.
    const FormulaSet set = default_formula_set();
    const std::vector<RaceOutcome> scored = {race_outcome(scored_race(with_winner(0, 3.2), set, false)),
                                             race_outcome(scored_race(with_winner(1, 4.0), set, false)),
                                             race_outcome(scored_race(scratched_top, set, false)),
                                             race_outcome(scored_race(demo_race(), set, false))};
    EXPECT_EQ(record_lines(folder_record("races", set, false).report), record_lines(record_report(scored, 1)));

    // A formula set that puts the dog of box 8 on top changes the re-scored record only.
    FormulaSet other = set;
    other.formula_stamp = "other";
    other.box_add[8] = 200;
    EXPECT_NE(record_lines(folder_record("races", other, false).report), record_lines(r.report));
    EXPECT_EQ(record_lines(folder_record("races", other, true).report), record_lines(r.report));
}

TEST(FolderRecord, EmptyAndUnreadableFolders) {
    ScratchFolder here;
    ::mkdir("empty", 0777);
    const FolderRecord empty = folder_record("empty", default_formula_set(), true);
    EXPECT_EQ(empty.error, "");
    EXPECT_EQ(empty.files, 0);
    EXPECT_EQ(empty.report.races, 0);
    EXPECT_EQ(empty.report.skipped, 0);

    const FolderRecord missing = folder_record("missing", default_formula_set(), false);
    EXPECT_EQ(missing.error, "missing: cannot read the folder: No such file or directory");
    EXPECT_EQ(folder_line_beta(missing), default_beta);
}

// The races read are kept for the session: a second record reads only the
// files whose size or modification time changed, and the files added or
// removed since; each set (and the stored ratings) has its own.
TEST(FolderRecord, ASecondRecordReadsOnlyTheFilesChangedSince) {
    ScratchFolder here;
    forget_folder_records();
    save("A.RA2", with_winner(0, 3.2));
    save("B.RA2", with_winner(1, 4.0));
    const FormulaSet set = default_formula_set();
    const FolderRecord first = folder_record(".", set, false);
    ASSERT_EQ(first.report.races, 2);
    ASSERT_TRUE(first.damaged.empty());

    // B damaged behind the record's back, its size and time kept: not read again.
    struct stat st;
    ASSERT_EQ(::stat("B.RA2", &st), 0);
    std::string same_size(static_cast<std::size_t>(st.st_size), 'x');
    write_file("B.RA2", same_size);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, "B.RA2", times, 0), 0);
    const FolderRecord second = folder_record(".", set, false);
    EXPECT_EQ(second.report.races, 2);
    EXPECT_TRUE(second.damaged.empty());
    // The stored ratings are a scoring of their own: B is read for them.
    EXPECT_EQ(folder_record(".", set, true).damaged.size(), 1u);

    // Its time changed: read again, and found damaged.
    const timespec later[2] = {st.st_atim, {st.st_mtim.tv_sec + 5, st.st_mtim.tv_nsec}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "B.RA2", later, 0), 0);
    const FolderRecord third = folder_record(".", set, false);
    EXPECT_EQ(third.report.races, 1);
    ASSERT_EQ(third.damaged.size(), 1u);
    EXPECT_EQ(third.damaged[0], "B.RA2: line 2: the file ends early (the race date is due)");

    // A file added and one removed.
    save("C.RA2", with_winner(2, 5.0));
    ASSERT_EQ(std::remove("B.RA2"), 0);
    const FolderRecord fourth = folder_record(".", set, false);
    EXPECT_EQ(fourth.files, 2);
    EXPECT_EQ(fourth.report.races, 2);
    EXPECT_TRUE(fourth.damaged.empty());

    // Another set scores the files itself, and the first set's races stay kept.
    FormulaSet other = set;
    other.formula_stamp = "12-25-202612:00:00";
    other.base_points += 50;
    EXPECT_EQ(folder_record(".", other, false).report.races, 2);
    EXPECT_EQ(folder_record(".", set, false).report.top_pick_wins, fourth.report.top_pick_wins);
}

// A race with a dead heat for first is out of the fit and the rates and
// counted as a dead heat; its top pick's bet returns the price divided by
// the dogs that dead-heated.
TEST(FolderRecord, DeadHeatsForFirstAreCountedApartAndPayAShare) {
    ScratchFolder here;
    ::mkdir("races", 0777);
    // Dog 1 (Velvet Rocket, 126) is the top pick by the stored ratings.
    save("races/A.RA2", with_winner(0, 3.2));  // wins alone
    RaceData two = with_winner(0, 4.0);
    two.dogs[1].result.finish = 1;  // the pick and dog 2 dead-heat: 4.0 / 2
    save("races/B.RA2", two);
    RaceData three = with_winner(1);
    three.dogs[0].result = DogResult{1, 9.0, false};
    three.dogs[2].result.finish = 1;  // three dogs dead-heat, the pick among them: 9.0 / 3
    save("races/C.RA2", three);
    RaceData beaten = with_winner(1);
    beaten.dogs[2].result.finish = 1;  // a dead heat without the pick, priced 5.0: nothing back
    beaten.dogs[0].result.price = 5.0;
    save("races/D.RA2", beaten);
    RaceData second = with_winner(0, 2.0);
    second.dogs[2].result.finish = 2;  // a dead heat for second: the race counts
    save("races/E.RA2", second);

    const FolderRecord r = folder_record("races", default_formula_set(), true);
    EXPECT_EQ(r.damaged, std::vector<std::string>{});
    EXPECT_EQ(r.report.races, 2);  // A and E
    EXPECT_EQ(r.report.skipped, 3);
    EXPECT_EQ(r.report.dead_heats, 3);
    EXPECT_EQ(r.report.top_pick_wins, 2);
    EXPECT_EQ(r.report.roi_bets, 5);
    EXPECT_NEAR(r.report.top_pick_roi, (3.2 + 2.0 + 3.0 + 0 + 2.0) / 5 - 1, 1e-12);
    const std::vector<std::string> lines = record_lines(r.report);
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"races: 2", "skipped: 3", "dead_heats: 3"}));
    // The fit and the bins are those of the counted races alone.
    std::vector<RaceOutcome> counted_only;
    for (const RaceOutcome& race : r.races)
        if (counted(race)) counted_only.push_back(race);
    ASSERT_EQ(counted_only.size(), 2u);
    const RecordReport alone = record_report(counted_only);
    EXPECT_EQ(r.report.fit.log_likelihood, alone.fit.log_likelihood);
    EXPECT_EQ(r.report.fit.status, alone.fit.status);
    for (std::size_t b = 0; b < alone.bins.size(); ++b) EXPECT_EQ(r.report.bins[b].dogs, alone.bins[b].dogs) << b;
}

// A large folder is read in shares, each by a thread of its own: the record
// is the one the files give read one by one in name order, the damaged
// files named in name order, and a second record after a few files change
// re-reads them whichever share they fall in.
TEST(FolderRecord, ALargeFolderReadInSharesGivesTheRecordOfItsFiles) {
    ScratchFolder here;
    ::mkdir("many", 0777);
    const FormulaSet set = default_formula_set();
    const std::string winners[3] = {race_file_text(with_winner(0, 3.2)), race_file_text(with_winner(4, 6.5)),
                                    race_file_text(demo_race())};
    std::vector<RaceOutcome> outcomes;
    std::vector<std::string> damaged;
    const int files = 9001;  // more than two shares' worth
    for (int n = 0; n < files; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "many/R%05d.RA2", n);
        std::string text = winners[n % 3];
        if (n % 1000 == 7) {
            text.replace(text.find(" 68 "), 4, "x");
            damaged.push_back(std::string(name) + ": line 8: a number is due (the weight of dog 1), found \"x\"");
        } else {
            outcomes.push_back(race_outcome(scored_race(*parse_race(text, name).race, set, false)));
        }
        write_file(name, text);
    }
    FolderRecord r = folder_record("many", set, false);
    EXPECT_EQ(r.files, files);
    EXPECT_EQ(r.damaged, damaged);
    EXPECT_EQ(record_lines(r.report), record_lines(record_report(outcomes, static_cast<int>(damaged.size()))));
    ASSERT_EQ(r.races.size(), outcomes.size());
    for (std::size_t k = 0; k < outcomes.size(); ++k) EXPECT_EQ(r.races[k].day, outcomes[k].day);

    // Files near the start, the middle and the end mended: each is read again.
    for (int n : {7, 4007, 8007}) {
        char name[32];
        std::snprintf(name, sizeof name, "many/R%05d.RA2", n);
        write_file(name, winners[0] + "\r\n");  // a size of its own, whatever the clock
    }
    r = folder_record("many", set, false);
    EXPECT_EQ(r.damaged.size(), damaged.size() - 3);
    EXPECT_EQ(r.races.size(), outcomes.size() + 3);
}
