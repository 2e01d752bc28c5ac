// The formula editor: the pages of formula_pages.cpp run with the forms
// engine (PgUp/PgDn between them, ESC to finish), the help of the field
// being edited, and saving the set as NAME.DML with a new stamp.
#include "formula_editor.h"

#include <cctype>
#include <cstdio>
#include <string_view>
#include <vector>

#include "../engine/formula.h"
#include "../engine/rating.h"
#include "../forms/editor.h"
#include "../forms/fields.h"
#include "../forms/validate.h"
#include "../platform/dosfile.h"
#include "../platform/keyboard.h"
#include "../platform/screen.h"
#include "../runtime/cp437.h"
#include "../runtime/numtext.h"
#include "../windows/display.h"
#include "../windows/prompts.h"
#include "../windows/window.h"
#include "formula_pages.h"

namespace {

constexpr int16_t PAGE_FORM_NO = 3;
constexpr int HELP_ROW = 18, HELP_COL = 4, HELP_WIDTH = 74, HELP_ROWS = 3;
constexpr int16_t NAME_WINDOW = 12, NOTICE_WINDOW = 13;

// What one run_formula_editor works on: the set being edited, its pages, the page
// shown, its field table and the field texts as first shown.
struct Editing {
    FormulaSet work;
    std::vector<FormulaPage> pages;
    std::size_t page = 0;
    std::vector<std::string> records;
    std::vector<const char*> record_ptrs;
    std::vector<std::string> shown;  // [1..field_count] after the form normalised them
    bool save = false;               // ESC was answered Y
};

const FormulaPage& current_page(const Editing& e) {
    return e.pages[e.page];
}

// Colours of the page parts, as the original forms' images use them.
uint8_t role_attr(char role) {
    const bool colour = display.color_mode != 0;
    switch (role) {
        case 'f':
            return colour ? 0x1B : 0x07;  // frame
        case 'c':
            return colour ? 0x1E : 0x07;  // captions
        case 'd':
            return colour ? 0x17 : 0x07;  // quiet text, hints
        case 'h':
            return colour ? 0x1F : 0x0F;  // headings
        default:
            return colour ? 0x1F : 0x0F;  // body
    }
}

// UTF-8 text as the screen's CP437 bytes.
std::string cp437(std::string_view utf8) {
    std::string out;
    for (std::size_t pos = 0; pos < utf8.size();) {
        int code = unicode_to_cp437(utf8_decode(utf8, pos));
        out += static_cast<char>(code < 0 ? '?' : code);
    }
    return out;
}

void put(int row, int col, std::string_view utf8, uint8_t attr) {
    set_colour(attr & 15, (attr >> 4) & 7);
    locate(row, col);
    print_text(cp437(utf8));
}

std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

void centre(int row, const std::string& utf8, uint8_t attr) {
    int width = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++width;
    put(row, 2 + (78 - width) / 2, utf8, attr);
}

void draw_page(const Editing& e) {
    const FormulaPage& p = current_page(e);
    const uint8_t frame = role_attr('f'), body = role_attr('b');
    set_colour(body & 15, body >> 4, display.screen_border);
    cls();
    put(1, 1, "╔" + repeat("═", 78) + "╗", frame);
    put(1, 4, "╡ FORMULA SET ╞", frame);
    put(1, 20, " " + p.title + " ", role_attr('h'));
    const std::string page_no = " Page " + std::to_string(e.page + 1) + " of " + std::to_string(e.pages.size()) + " ";
    put(1, 76 - static_cast<int>(page_no.size()), page_no, role_attr('h'));
    for (int r = 2; r <= 23; ++r) {
        put(r, 1, "║", frame);
        put(r, 80, "║", frame);
    }
    centre(2, p.subtitle, role_attr('d'));
    put(17, 1, "╟" + repeat("─", 78) + "╢", frame);
    put(17, 4, " Field Help ", role_attr('h'));
    put(21, 1, "╟" + repeat("─", 78) + "╢", frame);
    centre(22, "PgDn next page    PgUp previous page    ESC finished with the formula set", role_attr('d'));
    centre(23, "ENTER or ↓ next field    ↑ previous field", role_attr('d'));
    put(24, 1, "╚" + repeat("═", 78) + "╝", frame);
    put(25, 1, std::string(80, ' '), 0x07);
    for (const PageText& t : p.texts)
        if (!t.live) put(t.row, t.col, t.text, role_attr(t.role));
}

void draw_live_texts(const Editing& e) {
    for (const PageText& t : current_page(e).texts)
        if (t.live) put(t.row, t.col, fixed_text(rtrim(*t.live), static_cast<std::size_t>(t.width)), role_attr(t.role));
}

void show_help(const Editing& e, int16_t field_no) {
    const uint8_t body = role_attr('b');
    for (int r = 0; r < HELP_ROWS; ++r) put(HELP_ROW + r, HELP_COL, std::string(HELP_WIDTH, ' '), body);
    const auto& fields = current_page(e).fields;
    if (field_no < 1 || field_no > static_cast<int>(fields.size())) return;
    std::vector<std::string> lines = field_help(fields[field_no - 1]);
    for (int r = 0; r < HELP_ROWS; ++r)
        if (!lines[r].empty()) put(HELP_ROW + r, HELP_COL, lines[r].substr(0, HELP_WIDTH), body);
}

void page_setup(Editing& e) {
    e.records.clear();
    for (const PageField& f : current_page(e).fields) e.records.push_back(field_record(f));
    e.record_ptrs.clear();
    for (const std::string& r : e.records) e.record_ptrs.push_back(r.c_str());
    use_field_table(e.record_ptrs, "");
    form.exit_scans = {static_cast<char>(scan::PGUP), static_cast<char>(scan::PGDN)};
}

void page_load(const Editing& e) {
    const auto& fields = current_page(e).fields;
    for (std::size_t k = 0; k < fields.size(); ++k) form.field_value[k + 1] = field_text(fields[k]);
}

// After the fields are drawn: their texts as shown (a member whose text is
// not changed keeps its exact value, decimals the field cannot show
// included), the current names, and the first field's help.
void page_extras(Editing& e) {
    e.shown.assign(1, std::string());
    for (int16_t k = 1; k <= form.field_count; ++k) e.shown.push_back(form.field_value[k]);
    draw_live_texts(e);
    show_help(e, 1);
}

void page_store(Editing& e) {
    const auto& fields = current_page(e).fields;
    for (std::size_t k = 1; k <= fields.size(); ++k)
        if (form.field_value[k] != e.shown[k]) store_field(fields[k - 1], form.field_value[k]);
}

void page_after_field(const Editing& e) {
    show_help(e, editor.cur_field);
}

// A member out of its field's range that the field cannot show (1500 in a
// three-digit field shows 500) is refused as the final check refuses a
// value shown: the forms' message, and back to that field.  Only fields
// left as they were shown can hold one.
void refuse_hidden_out_of_range(Editing& e) {
    const auto& fields = current_page(e).fields;
    for (std::size_t k = 1; k <= fields.size(); ++k) {
        const PageField& f = fields[k - 1];
        if (f.kind != ValueKind::Whole && f.kind != ValueKind::Real) continue;
        if (form.field_value[k] != e.shown[k]) continue;
        const double v = f.whole ? *f.whole : *f.real;
        if (v >= f.minimum && v <= f.maximum) continue;
        const std::string shown = form.field_value[k];
        form.field_value[k] = num_text(v);
        editor.cur_field = static_cast<int16_t>(k);
        editor.error_flag = 0;
        VALIDFLD(editor.cur_field);
        form.field_value[k] = shown;
        if (editor.error_flag) {
            editor.exit_flag = 0;
            show_help(e, editor.cur_field);  // back to the refused field: its help
            return;
        }
    }
}

// Before the fields are checked.  ESC: the question; N leaves at once, the
// page unchecked and nothing kept (also with a value out of its range); ESC
// goes back to the field; Y goes on to the check, so only a set whose every
// value is in its range is saved.
void page_before_check(Editing& e) {
    e.save = false;
    if (editor.exit_key.ch == key::ESC) {
        show_cursor(false);
        if (!ASKYN("Save this formula set? (Y/N)", 12)) {
            if (wm.yn_answer == "N")
                editor.leave_unchecked = -1;
            else
                editor.exit_flag = 0;
            return;
        }
        e.save = true;
    }
    refuse_hidden_out_of_range(e);
    if (!e.save || editor.exit_flag == 0) return;
    // A set whose best dog would be rated beyond the ranked line's columns
    // (four digits shown as their last three) is not saved.
    page_store(e);
    const double highest = highest_rating(e.work);
    if (highest <= ranked_rating_limit) return;
    FLDERROR(" This set can rate a dog " + ltrim(num_text(highest)) + "; the rankings show at most 999. ");
    editor.exit_flag = 0;
}

// The form of the page shown, its hooks working on `e`.
FormDescription page_form(Editing& e) {
    return {.form_no = PAGE_FORM_NO,
            .setup = [&e] { page_setup(e); },
            .load = [&e] { page_load(e); },
            .extras = [&e] { page_extras(e); },
            .store = [&e] { page_store(e); },
            .background = [&e] { draw_page(e); },
            .after_field = [&e] { page_after_field(e); },
            .before_check = [&e] { page_before_check(e); }};
}

// --- the name to save under ------------------------------------------------

// The name proposed: the active set's file name when it is one a set can be
// saved under (never the start-up's own file), else none.
std::string proposed_name() {
    const std::string stem = upper(formula_file.substr(0, formula_file.rfind('.')));
    if (stem.empty() || stem.size() > 8 || stem == "SHARWARE") return "";
    for (char c : stem)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return "";
    return stem;
}

// The name typed in the save window, `proposal` shown first; "" after ESC.
// SHARWARE, the start-up's own file, is refused.
std::string ask_name(const std::string& proposal) {
    return ask_file_name(
        {NAME_WINDOW, "@SAVE THE FORMULA SET", 8, 13, 54, " Save the Formula Set in This Folder as:", ".DML"}, proposal,
        [](const std::string& name) { return formula_save_name_refusal(name + ".DML"); });
}

// A failure in a window of its own, its reason wrapped to the window, until a key.
void show_failure(const std::string& reason) {
    std::vector<std::string> lines;
    std::string rest = cp437(reason);
    constexpr std::size_t WIDTH = 64;
    while (rest.size() > WIDTH) {
        std::size_t cut = rest.rfind(' ', WIDTH);
        if (cut == std::string::npos || cut == 0) cut = WIDTH;
        lines.push_back(rest.substr(0, cut));
        rest = ltrim(rest.substr(cut));
    }
    lines.push_back(rest);
    const int16_t height = static_cast<int16_t>(lines.size() + 6);
    OPENWIND(NOTICE_WINDOW, "@NOT SAVED", 8, 6, 70, height, 112, 122);
    for (std::size_t i = 0; i < lines.size(); ++i) PRINTW(lines[i], static_cast<int16_t>(i + 1), 2);
    PRINTW("Hit Any Key.", static_cast<int16_t>(lines.size() + 2), 100);
    WAITKEY();
    CLOSWIND(NOTICE_WINDOW, 1);
}

// The name asked for and `work` saved under it with a new stamp; `set`
// then holds the set as the file holds it.  "" when the name was left blank
// or the file could not be written (the failure shown).
std::string named_save(const FormulaSet& work, FormulaSet& set) {
    std::string proposal = proposed_name();
    for (;;) {
        const std::string name = ask_name(proposal);
        if (name.empty()) return std::string();
        proposal = name;
        const std::string file = name + ".DML";
        if (dos_exists(file) && !ASKYN(file + " is already in this folder. Replace it? (Y/N)", 12)) continue;
        FormulaSet saved = work;
        saved.formula_stamp = formula_stamp_text(std::time(nullptr));
        const std::string description = fixed_text(file, 27);
        std::string error;
        if (!write_formula_file(dos_path(file), saved, description, error)) {
            show_failure(error);
            return std::string();
        }
        // The set exactly as the file holds it.
        set = parse_formula(formula_file_lines(saved, description), file, FormulaSet{});
        forget_loaded_form();
        return file;
    }
}

}  // namespace

std::string run_formula_editor(FormulaSet& set) {
    Editing editing;
    editing.work = set;
    editing.pages = formula_pages(editing.work);
    const std::size_t last = editing.pages.size() - 1;
    for (;;) {
        forget_loaded_form();
        const FormDescription form_of_page = page_form(editing);
        SHOWFORM(form_of_page);
        show_cursor(false);
        const Key ended = editor.exit_key;
        if (ended.ch == 0 && ended.scan == scan::PGDN) {
            if (editing.page < last) ++editing.page;
            continue;
        }
        if (ended.ch == 0 && ended.scan == scan::PGUP) {
            if (editing.page > 0) --editing.page;
            continue;
        }
        if (!editing.save) break;  // ESC and N
        const std::string file = named_save(editing.work, set);
        if (!file.empty()) return file;
    }
    forget_loaded_form();
    return std::string();
}

std::string save_formula_as(FormulaSet& set) {
    const std::string file = named_save(set, set);
    forget_loaded_form();
    return file;
}
