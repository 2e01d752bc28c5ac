#include "race_folder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../model/race_layout.h"
#include "../platform/folder.h"
#include "../platform/safefile.h"
#include "../runtime/numtext.h"

bool is_race_file_name(std::string_view name) {
    if (name.size() <= 4) return false;  // a name needs more than its extension
    const std::string_view ext = name.substr(name.size() - 4);
    return ext[0] == '.' && (ext[1] == 'R' || ext[1] == 'r') && (ext[2] == 'A' || ext[2] == 'a') && ext[3] == '2';
}

RaceFolder race_files_in(const std::string& folder) {
    RaceFolder out;
    std::vector<std::string> names;
    if (!folder_names(folder, names, out.error)) return out;
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return !is_race_file_name(n); }),
                names.end());
    std::sort(names.begin(), names.end());
    const std::string prefix = folder.empty() || folder == "." ? std::string()
                               : folder.back() == '/'          ? folder
                                                               : folder + "/";
    out.paths.reserve(names.size());
    for (const std::string& n : names) out.paths.push_back(prefix + n);
    return out;
}

ParsedRace read_race_value(const std::string& path, std::string& bytes) {
    std::string error;
    if (!read_file_bounded(path, FILE_READ_LIMIT, bytes, error)) return ParsedRace{std::nullopt, error};
    return parse_race(bytes, path);
}

ParsedRace read_race_results(const std::string& path, std::string& bytes) {
    std::string error;
    if (!read_file_bounded(path, FILE_READ_LIMIT, bytes, error)) return ParsedRace{std::nullopt, error};
    return parse_race_results(bytes, path);
}

namespace {

// A number item's bounds as the layout gives them (a whole one is rounded
// before it is compared).
struct Bounds {
    bool whole = false;
    double low = 0, high = 0;
};

Bounds bounds_of(const RaceItem& item) {
    return Bounds{item.kind == ItemKind::Whole, item.low, item.high};
}

// What the quick scan knows of a race file's items, taken from the one
// layout of race files: the race number's bounds, and for each of a dog's
// items its kind and bounds, and where the two ratings sit.
struct ScanLayout {
    Bounds race_no;
    ItemKind kinds[DOG_ITEMS];
    Bounds bounds[DOG_ITEMS];
    int rating1 = -1, rating2 = -1;
};

const ScanLayout& scan_layout() {
    static const ScanLayout layout = [] {
        ScanLayout l;
        RaceData r;
        l.race_no = bounds_of(header_items(r)[2]);
        DogRecord d;
        const std::vector<RaceItem> items = dog_items(d);
        for (int i = 0; i < DOG_ITEMS; ++i) {
            const RaceItem& item = items[static_cast<std::size_t>(i)];
            l.kinds[i] = item.kind;
            l.bounds[i] = bounds_of(item);
            if (item.real == &d.rating1) l.rating1 = i;
            if (item.real == &d.rating2) l.rating2 = i;
        }
        return l;
    }();
    return layout;
}

// The lines of a text exactly as text_lines splits them, one at a time.
struct LineScan {
    std::string_view text;
    std::size_t pos = 0;

    bool next(std::string_view& line) {
        if (pos >= text.size()) return false;
        const char* at = static_cast<const char*>(std::memchr(text.data() + pos, '\n', text.size() - pos));
        const std::size_t end = at ? static_cast<std::size_t>(at - text.data()) : text.size();
        line = text.substr(pos, end - pos);
        pos = at ? end + 1 : text.size();
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (pos >= text.size() && line == "\x1a") return false;  // the DOS end-of-file mark is no line
        return true;
    }
};

bool has_comma(std::string_view line) {
    return line.find(',') != std::string_view::npos;
}

// A plain number (blanks, a sign, at most nine digits before an optional
// point and its digits, blanks) whose whole part alone shows it inside the
// bounds, rounded or not.  False means "not known": see number_within.
bool plainly_within(std::string_view t, const Bounds& b) {
    std::size_t i = 0;
    const std::size_t n = t.size();
    auto blank = [&] { return i < n && (t[i] == ' ' || t[i] == '\t'); };
    auto digit = [&] { return i < n && t[i] >= '0' && t[i] <= '9'; };
    while (blank()) ++i;
    bool negative = false;
    if (i < n && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    long whole = 0;
    int whole_digits = 0;
    bool digits = false;
    while (digit()) {
        if (++whole_digits > 9) return false;
        whole = whole * 10 + (t[i++] - '0');
        digits = true;
    }
    if (i < n && t[i] == '.') {
        ++i;
        while (digit()) ++i, digits = true;
    }
    while (blank()) ++i;
    if (!digits || i != n) return false;
    // The value lies in [whole, whole + 1] (or its negative), and so does its rounding.
    const double lo = negative ? -static_cast<double>(whole) - 1 : static_cast<double>(whole);
    return lo >= b.low && lo + 1 <= b.high;
}

// A line that holds one number item inside its bounds, as the full reader
// checks it; `v` is its value when `value` is asked for.
bool number_within(std::string_view line, const Bounds& b, double* value = nullptr) {
    if (line.find_first_of(",\"") != std::string_view::npos) return false;
    if (!value && plainly_within(line, b)) return true;
    double v;
    if (!number_text(line, v)) return false;
    const double stored = b.whole ? round_half_even(v) : v;
    if (!std::isfinite(v) || !(stored >= b.low && stored <= b.high)) return false;
    if (value) *value = v;
    return true;
}

// A line that holds exactly one text item: no comma outside a quoted item
// and no doubled quote.
bool text_line(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i < line.size() && line[i] == '"') {
        const std::size_t close = line.find('"', i + 1);
        if (close == std::string_view::npos) return false;
        return line.find_first_of(",\"", close + 1) == std::string_view::npos;
    }
    return !has_comma(line);
}

bool blank_line(std::string_view line) {
    return line.find_first_not_of(' ') == std::string_view::npos;
}

// One line of the results block, "finish,price,scratched", when it reads as
// the full reader reads it without an error.
bool result_line(std::string_view line, DogResult& res) {
    if (line.find('"') != std::string_view::npos) return false;
    const std::size_t c1 = line.find(',');
    if (c1 == std::string_view::npos) return false;
    const std::size_t c2 = line.find(',', c1 + 1);
    if (c2 == std::string_view::npos || line.find(',', c2 + 1) != std::string_view::npos) return false;
    double finish, price;
    if (!number_text(line.substr(0, c1), finish) || finish < 0 || finish > MAX_DOGS ||
        finish != static_cast<int>(finish))
        return false;
    if (!number_text(line.substr(c1 + 1, c2 - c1 - 1), price) || !(price == 0 || (price >= 1 && price <= max_price)))
        return false;
    std::string_view mark = line.substr(c2 + 1);
    while (!mark.empty() && (mark.front() == ' ' || mark.front() == '\t')) mark.remove_prefix(1);
    while (!mark.empty() && mark.back() == ' ') mark.remove_suffix(1);
    if (mark != "Y" && mark != "N") return false;
    res.finish = static_cast<int16_t>(finish);
    res.price = price;
    res.scratched = mark == "Y";
    return true;
}

// The quick scan: false when the text is not laid out as the program
// writes race files (one item a line), and parse_race must decide.
bool scan_results(std::string_view text, RaceData& r) {
    const ScanLayout& layout = scan_layout();
    LineScan in{text};
    std::string_view line;
    double v;
    for (int header = 0; header < 4; ++header) {
        if (!in.next(line)) return false;
        if (header == 1) r.race_date = std::string(line.substr(0, 8));  // the reader keeps 8 characters
        if (header == 2 && !number_within(line, layout.race_no)) return false;
    }
    if (!in.next(line) || !number_within(line, Bounds{true, 0, MAX_DOGS}, &v)) return false;  // the dog count
    r.dogs.resize(static_cast<std::size_t>(cint(v)));
    for (DogRecord& dog : r.dogs) {
        for (int i = 0; i < DOG_ITEMS; ++i) {
            if (!in.next(line)) return false;
            if (layout.kinds[i] == ItemKind::Text) {
                if (!text_line(line)) return false;
                continue;
            }
            if (i == layout.rating1 || i == layout.rating2) {
                if (!number_within(line, layout.bounds[i], &v)) return false;
                (i == layout.rating1 ? dog.rating1 : dog.rating2) = sng(v);
            } else if (!number_within(line, layout.bounds[i])) {
                return false;
            }
        }
    }
    // No results block: only blank lines may follow. Anything but the mark
    // as the writer writes it goes to the full reader, which judges it.
    if (!in.next(line)) return true;
    if (line != result_mark) {
        do
            if (!blank_line(line)) return false;
        while (in.next(line));
        return true;
    }
    r.has_result = true;
    for (DogRecord& dog : r.dogs)
        if (!in.next(line) || !result_line(line, dog.result)) return false;
    while (in.next(line))
        if (!blank_line(line)) return false;
    return true;
}

}  // namespace

ParsedRace parse_race_results(std::string_view text, std::string_view name) {
    RaceData r;
    if (scan_results(text, r)) return ParsedRace{std::move(r), std::string()};
    ParsedRace full = parse_race(text, name);
    if (!full) return full;
    RaceData only;
    only.has_result = full.race->has_result;
    only.race_date = full.race->race_date;
    only.dogs.resize(full.race->dogs.size());
    for (std::size_t k = 0; k < only.dogs.size(); ++k) {
        only.dogs[k].rating1 = full.race->dogs[k].rating1;
        only.dogs[k].rating2 = full.race->dogs[k].rating2;
        only.dogs[k].result = full.race->dogs[k].result;
    }
    return ParsedRace{std::move(only), std::string()};
}
