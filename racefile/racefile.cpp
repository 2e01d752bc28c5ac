#include "racefile.h"

#include <vector>

#include "../model/records.h"
#include "../platform/cp437.h"
#include "../platform/dosfile.h"
#include "../platform/fatal.h"
#include "../platform/numtext.h"

int16_t file_found = 0;

void FEXISTS(std::string_view pattern) {
    file_found = static_cast<int16_t>(dos_find_first(pattern));
}

namespace {

// What an item is, for messages: "the weight of dog 3", "turn 2 of dog 1".
// Kept as parts so that no text is built unless an error is reported.
struct What {
    const char* field;
    int number = 0;  // turn 2, time 4 ...; 0 for none
    int dog = 0;     // 0 for the race header

    std::string text() const {
        std::string s = field;
        if (number) s += " " + std::to_string(number);
        if (dog) s += " of dog " + std::to_string(dog);
        return s;
    }
};

// Reads a race file's lines the way the original's INPUT # and LINE INPUT #
// did: a whole line, or one item at a time.  An item starts at the next
// non-blank character; a quoted item is the text between the quotes (commas
// allowed), any other runs to the next comma or the end of the line.  An
// item never reaches past the end of its line.
struct RaceReader {
    const std::vector<std::string>& lines;
    std::string name;
    std::size_t line = 0;  // the line being read (0-based)
    std::size_t col = 0;   // where the next item starts on it

    [[noreturn]] void bad(std::size_t at, const std::string& reason) const {
        fatal(name + ": line " + std::to_string(at + 1) + ": " + reason);
    }

    void need(const What& what) const {
        if (line >= lines.size()) bad(line, "the file ends early (" + what.text() + " is due)");
    }

    std::string whole_line(const What& what) {
        need(what);
        std::string s = col < lines[line].size() ? lines[line].substr(col) : std::string();
        ++line, col = 0;
        return s;
    }

    std::string item(const What& what) {
        need(what);
        const std::string& s = lines[line];
        std::size_t i = col;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
        std::string text;
        std::size_t comma;
        if (i < s.size() && s[i] == '"') {
            std::size_t close = s.find('"', i + 1);
            text = s.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
            comma = close == std::string::npos ? close : s.find(',', close + 1);
        } else {
            comma = i < s.size() ? s.find(',', i) : std::string::npos;
            if (i < s.size()) text = s.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
        }
        if (comma == std::string::npos)
            ++line, col = 0;
        else
            col = comma + 1;
        return text;
    }

    std::string text(const What& what, std::size_t width) { return fixed_text(item(what), width); }

    double number(const What& what) {
        std::size_t at = line;
        std::string t = item(what);
        double v;
        if (!number_text(t, v)) {
            if (trim(t).empty()) bad(at, "a number is due (" + what.text() + "), the item is empty");
            bad(at, "a number is due (" + what.text() + "), found \"" + cp437_to_utf8(t) + "\"");
        }
        return v;
    }
    float real(const What& what) { return sng(number(what)); }
    int16_t whole(const What& what) { return cint(number(what)); }
};

// The 29 items of one dog, in file order: race_class comes before box.
void read_dog(RaceReader& in, DogRecord& d, int k) {
    d.dog_name = in.text({"the name", 0, k}, 29);
    d.sex = in.text({"the sex", 0, k}, 1);
    d.weight = in.real({"the weight", 0, k});
    for (int t = 1; t <= 4; ++t) d.times[t] = in.real({"time", t, k});
    d.high_class = in.real({"the high class", 0, k});
    d.race_class = in.real({"the race class", 0, k});
    d.box = in.whole({"the box", 0, k});
    d.inside_count = in.whole({"the inside count", 0, k});
    d.outside_count = in.whole({"the outside count", 0, k});
    for (int t = 1; t <= 4; ++t) d.turns[t] = in.whole({"turn", t, k});
    d.beaten_fav = in.text({"the beaten favourite answer", 0, k}, 1);
    d.top_kennel = in.text({"the top kennel answer", 0, k}, 1);
    d.last_raced = in.text({"the last race date", 0, k}, 8);
    d.shipper = in.text({"the shipper answer", 0, k}, 1);
    d.rating1 = in.real({"rating", 1, k});
    d.rating2 = in.real({"rating", 2, k});
    d.odds_text = in.text({"the odds", 0, k}, 4);
    for (int c = 1; c <= 3; ++c) d.custom_yn[c] = in.text({"custom answer", c, k}, 1);
    for (int c = 1; c <= 3; ++c) d.custom_num[c] = in.whole({"custom number", c, k});
}

}  // namespace

void read_race_path(const std::string& path) {
    std::vector<std::string> lines = read_text_lines(path);
    RaceReader in{lines, path};

    // Everything is read into a scratch copy and committed only when the
    // whole file has been read, so a damaged file changes nothing.
    std::string track = in.whole_line({"the track name"});
    bool stamped = false;
    std::string stamp;
    if (auto q = track.find('\x81'); q != std::string::npos) {
        stamped = true;
        stamp = track.substr(q + 1);
        track.erase(q);
    }
    std::string date = in.whole_line({"the race date"});
    int16_t race_no = in.whole({"the race number"});
    std::string comments = in.whole_line({"the comment"});
    std::size_t count_line = in.line;
    int16_t count = in.whole({"the dog count"});
    if (count < 0 || count > MAX_DOGS)
        in.bad(count_line, "the dog count " + std::to_string(count) + " is outside 0-" + std::to_string(MAX_DOGS));
    std::vector<DogRecord> dogs(count + 1);
    for (int k = 1; k <= count; ++k) {
        dogs[k] = dog_table[k];  // keeps what the file does not carry
        read_dog(in, dogs[k], k);
    }

    race.track_name = track;
    if (stamped) race.race_stamp = stamp;
    race.race_date = date;
    race.race_no = race_no;
    race.comments = comments;
    race.dog_count = count;
    for (int k = 1; k <= count; ++k) dog_table[k] = dogs[k];
}

void READRACE(std::string_view name) {
    read_race_path(dos_path(std::string(name) + ".RA2"));
}
