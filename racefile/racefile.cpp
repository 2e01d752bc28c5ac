#include "racefile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "../model/race_layout.h"
#include "../model/records.h"
#include "../platform/dosfile.h"
#include "../platform/fatal.h"
#include "../platform/safefile.h"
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
// read costs no string): an item of the layout, or a text, of a dog or not.
struct What {
    const RaceItem* item = nullptr;
    int dog = 0;
    std::string_view text;
    What(const char* t, int d = 0) : dog(d), text(t) {}
    What(const RaceItem& i, int d) : item(&i), dog(d) {}
    std::string str() const {
        if (item) return what(*item, dog);
        return dog ? std::string(text) + " of dog " + std::to_string(dog) : std::string(text);
    }
};

// A text without the last line that holds only the DOS end-of-file mark
// Ctrl-Z (CR LF or LF after it or not), which is no line of the file.
std::string_view without_end_mark(std::string_view text) {
    std::size_t end = text.size();
    if (end > 0 && text[end - 1] == '\n') --end;
    const std::size_t nl = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
    const std::size_t begin = nl == std::string_view::npos ? 0 : nl + 1;
    std::string_view last = text.substr(begin, end - begin);
    if (!last.empty() && last.back() == '\r') last.remove_suffix(1);
    return last == "\x1a" ? text.substr(0, begin) : text;
}

// Whether a line is the results block's mark: RESULT in any case, blanks around it.
bool is_result_mark(std::string_view line) {
    const std::string_view t = trimmed(line);
    const std::string_view mark = result_mark;
    if (t.size() != mark.size()) return false;
    for (std::size_t i = 0; i < t.size(); ++i)
        if ((t[i] >= 'a' && t[i] <= 'z' ? t[i] - 32 : t[i]) != mark[i]) return false;
    return true;
}

// Reads a race file's lines the way the original's INPUT # and LINE INPUT #
// did: a whole line, or one item at a time (an item never reaches past the
// end of its line).  The lines are those of text_lines, taken from the
// file's bytes one at a time; the items are views into them.
struct RaceReader {
    std::string_view text;  // the file's bytes, the end-of-file mark's line dropped
    std::string_view name;
    std::size_t line = 0;   // the line being read (0-based)
    std::size_t col = 0;    // where the next item starts on it
    std::size_t start = 0;  // where the line starts in text
    std::size_t next = 0;   // where the line after it starts
    std::string_view cur;   // the line, its CR dropped
    std::string scratch;    // a quoted item's text when it holds a doubled quote

    RaceReader(std::string_view bytes, std::string_view file) : text(without_end_mark(bytes)), name(file) { load(); }

    bool at_end() const { return start >= text.size(); }

    void load() {
        if (at_end()) {
            cur = std::string_view();
            next = start;
            return;
        }
        std::size_t end = text.find('\n', start);
        next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos) end = text.size();
        cur = text.substr(start, end - start);
        if (!cur.empty() && cur.back() == '\r') cur.remove_suffix(1);
    }

    void advance() {
        ++line, col = 0;
        start = next;
        load();
    }

    [[noreturn]] void bad(std::size_t at, const std::string& reason) const {
        throw BadFile{std::string(name) + ": line " + std::to_string(at + 1) + ": " + reason};
    }

    void need(const What& what) const {
        if (at_end()) bad(line, "the file ends early (" + what.str() + " is due)");
    }

    std::string_view whole_line(const What& what) {
        need(what);
        const std::string_view s = col < cur.size() ? cur.substr(col) : std::string_view();
        advance();
        return s;
    }

    std::string_view item(const What& what) {
        need(what);
        const std::string_view text = next_item_view(cur, col, scratch);
        if (col == std::string_view::npos) advance();
        return text;
    }

    // A number item; `text` receives the item as the file holds it, blanks
    // around it dropped, for messages.
    double number(const What& what, std::string_view& text) {
        const std::size_t at = line;
        const std::string_view t = item(what);
        double v;
        if (!number_text(t, v)) {
            if (trimmed(t).empty()) bad(at, "a number is due (" + what.str() + "), the item is empty");
            bad(at, "a number is due (" + what.str() + "), found " + quoted_excerpt(t));
        }
        text = trimmed(t);
        return v;
    }

    // A number inside its item's bounds (a whole one once rounded); a number
    // that is not finite is outside every bound.
    double bounded(const RaceItem& item, const What& what) {
        const std::size_t at = line;
        std::string_view text;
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
        const std::string_view s = whole_line(what);
        const std::size_t mark = s.find(stamp_mark);
        const std::size_t name_end = mark == std::string_view::npos ? s.size() : mark;
        std::string out(s.substr(0, std::min(name_end, item.width)));
        if (mark != std::string_view::npos) out += s.substr(mark);
        return out;
    }

    void read(const RaceItem& item, int dog) {
        const What w(item, dog);
        switch (item.kind) {
            case ItemKind::Track:
                *item.text = track_line(item, w);
                break;
            case ItemKind::Line:
                *item.text = whole_line(w).substr(0, item.width);
                break;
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
    if (in.col != 0) in.advance();  // the rest of the last dog's line
    while (!in.at_end() && trimmed(in.cur).empty()) in.advance();
    if (in.at_end()) return;
    if (!is_result_mark(in.cur))
        in.bad(in.line, "text after the last dog that is no results block (a line RESULT is due), found " +
                            quoted_excerpt(in.cur));
    r.has_result = true;
    in.advance();
    for (std::size_t k = 1; k <= r.dogs.size(); ++k) {
        const What what("the result", static_cast<int>(k));
        in.need(what);
        const std::size_t at = in.line;
        // The line's first three items, and how many it holds.
        std::string_view items[3];
        std::string scratch[3];
        std::size_t count = 0;
        for (std::size_t col = 0; col != std::string_view::npos; ++count) {
            std::string spare;
            const std::string_view item = next_item_view(in.cur, col, count < 3 ? scratch[count] : spare);
            if (count < 3) items[count] = item;
        }
        if (count != 3)
            in.bad(at, what.str() + " is due as finish,price,scratched, found " + std::to_string(count) +
                           (count == 1 ? " item" : " items"));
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
        const std::string_view scratched = trimmed(items[2]);
        if (scratched != "Y" && scratched != "N")
            in.bad(at, "the scratch mark of dog " + std::to_string(k) + " is due as Y or N, found " +
                           quoted_excerpt(items[2]));
        res.scratched = scratched == "Y";
        in.advance();
    }
    for (; !in.at_end(); in.advance())
        if (!trimmed(in.cur).empty()) in.bad(in.line, "text after the results block");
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

namespace {

// The header lines and the dog count: the race's header members set and
// its count returned.
int16_t read_header(RaceReader& in, RaceData& r) {
    for (const RaceItem& item : header_items(r)) in.read(item, 0);
    if (auto q = r.track_name.find(stamp_mark); q != std::string::npos) {
        r.race_stamp = r.track_name.substr(q + 1);
        r.track_name.erase(q);
    }
    const std::size_t count_line = in.line;
    std::string_view count_text;
    const double count_value = in.number("the dog count", count_text);
    const double rounded = round_half_even(count_value);
    if (!std::isfinite(count_value) || !(rounded >= 0 && rounded <= MAX_DOGS))
        in.bad(count_line, "the dog count " + excerpt(count_text) + " is outside 0-" + std::to_string(MAX_DOGS));
    return cint(count_value);
}

}  // namespace

ParsedRace parse_race(std::string_view text, std::string_view name) {
    RaceReader in(text, name);
    RaceData r;
    try {
        const int16_t count = read_header(in, r);
        r.dogs.resize(static_cast<std::size_t>(count));
        for (int k = 1; k <= count; ++k)
            for (const RaceItem& item : dog_items(r.dogs[k - 1])) in.read(item, k);
        read_results(in, r);
    } catch (const BadFile& e) {
        return ParsedRace{std::nullopt, e.message};
    }
    return ParsedRace{std::move(r), std::string()};
}

ParsedRace parse_race_header(std::string_view text, std::string_view name, int& dogs, std::size_t& rest) {
    RaceReader in(text, name);
    RaceData r;
    try {
        dogs = read_header(in, r);
    } catch (const BadFile& e) {
        return ParsedRace{std::nullopt, e.message};
    }
    rest = in.start;
    return ParsedRace{std::move(r), std::string()};
}

ParsedResults parse_results(std::string_view text, std::size_t dogs, std::string_view name) {
    RaceReader in(text, name);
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
    const Result<std::string> bytes = read_file_bounded(path, FILE_READ_LIMIT);
    if (!bytes) fatal(bytes.error);
    ParsedRace parsed = parse_race(*bytes, path);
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
