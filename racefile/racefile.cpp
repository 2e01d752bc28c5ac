#include "racefile.h"

#include <cmath>
#include <cstdio>

#include "../model/race_layout.h"
#include "../model/records.h"
#include "../platform/dosfile.h"
#include "../platform/fatal.h"
#include "../runtime/cp437.h"
#include "../runtime/excerpt.h"
#include "../runtime/items.h"
#include "../runtime/numtext.h"


void FEXISTS(std::string_view pattern) {
    file_found = static_cast<int16_t>(dos_find_first(pattern));
}

namespace {

struct BadFile {
    std::string message;
};

// What an item is, for messages: "the weight of dog 3", "turn 2 of dog 1".
std::string what(const RaceItem& item, int dog) {
    std::string s = item.field;
    if (item.number) s += " " + std::to_string(item.number);
    if (dog) s += " of dog " + std::to_string(dog);
    return s;
}

// What is due, made into words only when a message needs them (an item
// read costs no string).
struct What {
    const RaceItem* item = nullptr;
    int dog = 0;
    std::string_view text;
    What(const char* t) : text(t) {}
    What(const std::string& t) : text(t) {}
    What(const RaceItem& i, int d) : item(&i), dog(d) {}
    std::string str() const { return item ? what(*item, dog) : std::string(text); }
};

// Reads a race file's lines the way the original's INPUT # and LINE INPUT #
// did: a whole line, or one item at a time (an item never reaches past the
// end of its line).
struct RaceReader {
    const std::vector<std::string>& lines;
    std::string name;
    std::size_t line = 0;  // the line being read (0-based)
    std::size_t col = 0;   // where the next item starts on it

    [[noreturn]] void bad(std::size_t at, const std::string& reason) const {
        throw BadFile{name + ": line " + std::to_string(at + 1) + ": " + reason};
    }

    void need(const What& what) const {
        if (line >= lines.size()) bad(line, "the file ends early (" + what.str() + " is due)");
    }

    std::string whole_line(const What& what) {
        need(what);
        std::string s = col < lines[line].size() ? lines[line].substr(col) : std::string();
        ++line, col = 0;
        return s;
    }

    std::string item(const What& what) {
        need(what);
        std::string text = next_item(lines[line], col);
        if (col == std::string_view::npos) ++line, col = 0;
        return text;
    }

    // A number item; `text` receives the item as the file holds it, blanks
    // around it dropped, for messages.
    double number(const What& what, std::string& text) {
        std::size_t at = line;
        std::string t = item(what);
        double v;
        if (!number_text(t, v)) {
            if (trim(t).empty()) bad(at, "a number is due (" + what.str() + "), the item is empty");
            bad(at, "a number is due (" + what.str() + "), found " + quoted_excerpt(t));
        }
        text = trim(t);
        return v;
    }

    // A number inside its item's bounds (a whole one once rounded); a number
    // that is not finite is outside every bound.
    double bounded(const RaceItem& item, const What& what) {
        const std::size_t at = line;
        std::string text;
        const double v = number(what, text);
        const double stored = item.kind == ItemKind::Whole ? round_half_even(v) : v;
        if (!std::isfinite(v) || !(stored >= item.low && stored <= item.high))
            bad(at, what.str() + " is due from " + ltrim(num_text(item.low)) + " to " + ltrim(num_text(item.high)) +
                        ", found " + quoted_excerpt(text));
        return v;
    }

    // The first line: the track name cut to its width; byte 129 and the
    // stamp after it are kept whole.
    std::string track_line(const RaceItem& item, const What& what) {
        std::string s = whole_line(what);
        const std::size_t mark = s.find(stamp_mark);
        const std::size_t name_end = mark == std::string::npos ? s.size() : mark;
        if (name_end > item.width) s.erase(item.width, name_end - item.width);
        return s;
    }

    void read(const RaceItem& item, int dog) {
        const What w(item, dog);
        switch (item.kind) {
            case ItemKind::Track:
                *item.text = track_line(item, w);
                break;
            case ItemKind::Line: {
                std::string s = whole_line(w);
                if (s.size() > item.width) s.resize(item.width);
                *item.text = std::move(s);
                break;
            }
            case ItemKind::Text:
                *item.text = fixed_text(this->item(w), item.width);
                break;
            case ItemKind::Real:
                *item.real = sng(bounded(item, w));
                break;
            case ItemKind::Whole:
                *item.whole = cint(bounded(item, w));
                break;
        }
    }
};

// The results block after the last dog: its mark (RESULT, in any case,
// blanks around it; blank lines may stand before it), then one line per dog,
// "finish,price,scratched".  Only blank lines may follow the dogs or the
// block: other text (a mark spelt otherwise among it) makes the file damaged
// rather than a result dropped without a word.
void read_results(RaceReader& in, RaceData& r) {
    if (in.col != 0) ++in.line, in.col = 0;  // the rest of the last dog's line
    while (in.line < in.lines.size() && trim(in.lines[in.line]).empty()) ++in.line;
    if (in.line >= in.lines.size()) return;
    if (upper(trim(in.lines[in.line])) != result_mark)
        in.bad(in.line, "text after the last dog that is no results block (a line RESULT is due), found " +
                            quoted_excerpt(in.lines[in.line]));
    r.has_result = true;
    ++in.line;
    for (std::size_t k = 1; k <= r.dogs.size(); ++k) {
        const std::string what = "the result of dog " + std::to_string(k);
        in.need(what);
        const std::size_t at = in.line;
        const std::vector<std::string> items = line_items(in.lines[at]);
        if (items.size() != 3)
            in.bad(at, what + " is due as finish,price,scratched, found " + std::to_string(items.size()) +
                           (items.size() == 1 ? " item" : " items"));
        DogResult& res = r.dogs[k - 1].result;
        double v;
        if (!number_text(items[0], v) || !(v >= 0 && v <= MAX_DOGS) || v != std::floor(v))
            in.bad(at, "the finish of dog " + std::to_string(k) + " is due as a whole number 0-" +
                           std::to_string(MAX_DOGS) + ", found " + quoted_excerpt(items[0]));
        res.finish = static_cast<int16_t>(v);
        if (!number_text(items[1], v) || !(v == 0 || (v >= 1 && v <= max_price)))
            in.bad(at, "the price of dog " + std::to_string(k) + " is due as decimal odds (0, or 1-" +
                           std::to_string(static_cast<int>(max_price)) + "), found " + quoted_excerpt(items[1]));
        res.price = v;
        const std::string scratched = trim(items[2]);
        if (scratched != "Y" && scratched != "N")
            in.bad(at, "the scratch mark of dog " + std::to_string(k) + " is due as Y or N, found " +
                           quoted_excerpt(items[2]));
        res.scratched = scratched == "Y";
        ++in.line;
    }
    for (; in.line < in.lines.size(); ++in.line)
        if (!trim(in.lines[in.line]).empty()) in.bad(in.line, "text after the results block");
}

std::string written(const RaceItem& item) {
    switch (item.kind) {
        case ItemKind::Track:
        case ItemKind::Line:
            return *item.text;
        case ItemKind::Text:
            return item_text(rtrim(*item.text), item.quoted);
        case ItemKind::Real:
            return num_text(*item.real) + " ";
        case ItemKind::Whole:
            return num_text(*item.whole) + " ";
    }
    return std::string();
}

}  // namespace

std::string result_price_text(double price) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", price);
    std::string t = buf;
    while (t.back() == '0') t.pop_back();
    if (t.back() == '.') t.pop_back();
    return t;
}

ParsedRace parse_race_lines(const std::vector<std::string>& lines, std::string_view name) {
    RaceReader in{lines, std::string(name)};
    RaceData r;
    try {
        for (const RaceItem& item : header_items(r)) in.read(item, 0);
        if (auto q = r.track_name.find(stamp_mark); q != std::string::npos) {
            r.race_stamp = r.track_name.substr(q + 1);
            r.track_name.erase(q);
        }
        std::size_t count_line = in.line;
        std::string count_text;
        const double count_value = in.number("the dog count", count_text);
        const double rounded = round_half_even(count_value);
        if (!std::isfinite(count_value) || !(rounded >= 0 && rounded <= MAX_DOGS))
            in.bad(count_line, "the dog count " + excerpt(count_text) + " is outside 0-" + std::to_string(MAX_DOGS));
        const int16_t count = cint(count_value);
        r.dogs.resize(static_cast<std::size_t>(count));
        for (int k = 1; k <= count; ++k)
            for (const RaceItem& item : dog_items(r.dogs[k - 1])) in.read(item, k);
        read_results(in, r);
    } catch (const BadFile& e) {
        return ParsedRace{std::nullopt, e.message};
    }
    return ParsedRace{std::move(r), std::string()};
}

ParsedResults parse_results_lines(const std::vector<std::string>& lines, std::size_t first, std::size_t dogs,
                                  std::string_view name) {
    RaceReader in{lines, std::string(name)};
    in.line = first;
    RaceData r;
    r.dogs.resize(dogs);
    ParsedResults out;
    try {
        read_results(in, r);
    } catch (const BadFile& e) {
        out.error = e.message;
        return out;
    }
    out.has_result = r.has_result;
    for (const DogRecord& d : r.dogs) out.results.push_back(d.result);
    return out;
}

ParsedRace parse_race(std::string_view text, std::string_view name) {
    return parse_race_lines(text_lines(text), name);
}

std::vector<std::string> race_file_lines(const RaceView& r) {
    // The layout binds to members it may change: the header and each dog in
    // turn are written from a copy.
    RaceData header;
    header.track_name = r.track_name;
    header.race_date = r.race_date;
    header.race_no = r.race_no;
    header.comments = r.comments;
    std::vector<std::string> out;
    for (const RaceItem& item : header_items(header)) out.push_back(written(item));
    if (r.race_stamp) out[0] += stamp_mark + std::string(*r.race_stamp);
    out.push_back(num_text(static_cast<double>(r.dogs.size())) + " ");
    for (const DogRecord& dog : r.dogs) {
        DogRecord d = dog;
        for (const RaceItem& item : dog_items(d)) out.push_back(written(item));
    }
    if (r.has_result) {
        out.push_back(result_mark);
        for (const DogRecord& d : r.dogs)
            out.push_back(std::to_string(d.result.finish) + "," + result_price_text(d.result.price) + "," +
                          (d.result.scratched ? "Y" : "N"));
    }
    return out;
}

std::string race_file_text(const RaceView& race_value) {
    return text_file_bytes(race_file_lines(race_value));
}

RaceData read_race_file(const std::string& path) {
    ParsedRace parsed = parse_race_lines(read_text_lines(path), path);
    if (!parsed) fatal(parsed.error);
    return std::move(*parsed.race);
}

void commit_race(const RaceData& r) {
    race.track_name = r.track_name;
    if (r.race_stamp) race.race_stamp = *r.race_stamp;
    race.race_date = r.race_date;
    race.race_no = r.race_no;
    race.comments = r.comments;
    race.dog_count = static_cast<int16_t>(r.dogs.size());
    race.has_result = r.has_result;
    for (std::size_t k = 1; k <= r.dogs.size() && k < TABLE_SIZE; ++k) {
        const int16_t scored = dog_table[k].scored_flag;  // not carried by the file
        dog_table[k] = r.dogs[k - 1];
        dog_table[k].scored_flag = scored;
    }
}

void read_race_path(const std::string& path) {
    // The whole file is read into a value first and committed only when it
    // has been read, so a damaged file changes nothing.
    commit_race(read_race_file(path));
}

void READRACE(std::string_view name) {
    read_race_path(dos_path(std::string(name) + ".RA2"));
}
