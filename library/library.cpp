// What the race library's actions share: the record of the race as last
// saved, the caption, loading a race value into memory, notices.
#include "library.h"

#include <algorithm>
#include <vector>

#include "../engine/formula.h"
#include "../engine/ranking.h"
#include "../model/records.h"
#include "../platform/keyboard.h"
#include "../platform/safefile.h"
#include "../platform/speaker.h"
#include "../racefile/racefile.h"
#include "../runtime/numtext.h"
#include "../windows/prompts.h"
#include "../windows/window.h"

// Row 4 of the overwrite window, which is 52 columns wide: with its leading blank this text takes
// 49 of them.
const char* const keep_race_advice = " Handicapping Menu, Race Library, Save This Race.";

void overwrite_warning(const char* first, const char* last) {
    OPENWIND(8, "@WARNING!", 8, 12, 52, 10, 112, 122);
    PRINTW(first, 1, 1);
    PRINTW(" Any Race Currently in Memory! If you want to", 2, 1);
    PRINTW(" Record Your Current Race, Return to the ", 3, 1);
    PRINTW(keep_race_advice, 4, 1);
    PRINTW(last, 5, 1);
}

// `error` is written only on failure; after a success it keeps whatever the caller had in it.
bool write_race_file(const std::string& path, std::string_view bytes, std::string& error) {
    const Result<Done> written = write_file_atomic(path, bytes);
    if (!written) error = written.error;
    return written.ok();
}

bool save_race_bytes(const std::string& path, std::string_view bytes, std::string& error) {
    return seams.write_race_file ? seams.write_race_file(path, bytes, error) : write_race_file(path, bytes, error);
}

void library_reset() {
    session.library.saved_race = RaceData{};
}

RaceView race_to_save() {
    RaceView value = race_in_memory();
    // Starts true and is cleared by one unscored dog, so a race with no dogs yet also takes the
    // stamp in force. An empty stamp in force never replaces the race's own.
    bool all_scored = true;
    for (const DogRecord& d : value.dogs) all_scored = all_scored && d.scored_flag == 1;
    if (all_scored && !formula.formula_stamp.empty()) value.race_stamp = formula.formula_stamp;
    return value;
}

void remember_saved_race() {
    // A copy, because a view would change along with the race and race_unsaved would then find no
    // difference.
    session.library.saved_race = race_copy(race_in_memory());
}

void forget_saved_race() {
    session.library.saved_race = RaceData{};
}

bool race_unsaved() {
    // A race without dogs never counts as unsaved. After a reset or a forget the copy is blank, so
    // dogs in memory then do.
    return race.dog_count > 0 && race_in_memory() != session.library.saved_race;
}

std::string race_caption(const RaceView& r) {
    return rtrim(r.race_date) + num_text(r.race_no) + " " + rtrim(r.track_name);
}

void load_race_value(const RaceData& value, const std::string& file_name) {
    commit_race(value);
    race.race_stamp = value.race_stamp.value_or("");
    // The race and its stamp must be in memory by now, since this line and the loop read them
    // there. With 8 dogs and equal stamps, entries 1 to 8 get 1 and later ones 0; with different
    // stamps all of these get 0.
    const int16_t scored = race.race_stamp == formula.formula_stamp ? 1 : 0;
    for (int i = 1; i < TABLE_SIZE; ++i) dog_table[i].scored_flag = i <= race.dog_count ? scored : 0;
    race.demo_loaded = 0;
    race.current_dog = 0;
    race.race_file_name = file_name;
    race.race_label = value.dogs.empty() ? "None" : race_caption(value);
    SORTDOGS();
    BUILDRNK();
}

bool race_in_memory_has_dogs() {
    if (race.dog_count > 0) return true;
    NOTICE("You Must Start or Load a Race First. Hit Any Key.", 10, 15);
    tone(800, 2);
    WAITKEY();
    return false;
}

void library_notice(const std::string& message) {
    // Folders dropped; a long message is wrapped on up to three lines.
    std::string text = short_notice_text(message, 3 * 70);
    // The period and the key hint are added after the shortening, so a long message cannot push
    // the hint out.
    if (!text.empty() && text.back() != '.') text += '.';
    text += " Hit Any Key.";
    if (text.size() <= 70) {
        // The box is 4 columns wider than the text: 40 characters give width 44 and column (80 -
        // 44) / 2 + 1 = 19.
        NOTICE(text, 12, static_cast<int16_t>((80 - static_cast<int>(text.size() + 4)) / 2 + 1));
        WAITKEY();
        return;
    }
    const std::vector<std::string> lines = wrapped_lines(text, 70);
    std::size_t width = 0;
    for (const std::string& line : lines) width = std::max(width, line.size());
    const int16_t w = static_cast<int16_t>(width + 4);
    // The longest line sets the width: 70 characters give 74 columns starting at column 4. Unlike
    // library_lines_notice, this function does not close the window after the key.
    OPENWIND(11, "", 11, static_cast<int16_t>((80 - w) / 2 + 1), w, static_cast<int16_t>(lines.size() + 2), 112, 1);
    int16_t row = 1;
    for (const std::string& line : lines) PRINTW(line, row++, 100);
    WAITKEY();
}

void library_lines_notice(const std::vector<std::string>& given, std::size_t most) {
    std::vector<std::string> lines;
    for (const std::string& l : given)
        for (std::string& w : wrapped_lines(l, 70)) lines.push_back(std::move(w));
    // Cut before the hint is added, so the hint stays and the box holds at most `most` + 1 lines.
    if (lines.size() > most) lines.resize(most);
    lines.push_back("Hit Any Key.");
    std::size_t width = 0;
    for (const std::string& l : lines) width = std::max(width, l.size());
    const int16_t w = static_cast<int16_t>(width + 4);
    // Half the lines go above row 12: 6 lines, hint included, start at row 9 with height 8. At 23
    // lines the box starts at row 1 with height 25, so `most` has to stay at 22 or less.
    OPENWIND(11, "", static_cast<int16_t>(12 - lines.size() / 2), static_cast<int16_t>((80 - w) / 2 + 1), w,
             static_cast<int16_t>(lines.size() + 2), 112, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) PRINTW(" " + lines[i], static_cast<int16_t>(i + 1), 1);
    WAITKEY();
    CLOSWIND(11, 1);
}
