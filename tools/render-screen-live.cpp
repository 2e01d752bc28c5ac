// Plays a key script through the handicapper under the script backend and
// writes the screen it shows when the keys run out as a 4000-byte cell dump
// (character, attribute per cell, row by row), for tools/render-screen.
//
//   render-screen-live [--colour] --data DATA_DIR OUT.bin KEYS
//
// The program runs in a fresh scratch folder holding copies of the files of
// DATA_DIR (demonstration race, catalog); DATA_DIR is also the data folder
// the screen library is found in.  --colour starts it with a colour
// monitor configuration.  KEYS are typed one at a time, each when the
// program waits for a key; {ENTER} {ESC} {UP} {DOWN} {LEFT} {RIGHT} {HOME}
// {END} {PGUP} {PGDN} {INS} {DEL} {F1}..{F10} name the other keys.
// When the program quits before the keys run out, its last screen is
// written.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <string>

#include "platform/backend.h"
#include "platform/child.h"
#include "platform/dosfile.h"
#include "platform/fatal.h"
#include "shell/handicap.h"
#include "terminal/celldump.h"

namespace fs = std::filesystem;

namespace {

bool parse_keys(const std::string& text, std::deque<Key>& keys, std::string& error) {
    static const std::map<std::string, Key> named = {
        {"ENTER", {13, 0}},        {"ESC", {27, 0}},          {"BACKSPACE", {8, 0}},       {"UP", {0, scan::UP}},
        {"DOWN", {0, scan::DOWN}}, {"LEFT", {0, scan::LEFT}}, {"RIGHT", {0, scan::RIGHT}}, {"HOME", {0, scan::HOME}},
        {"END", {0, scan::END}},   {"PGUP", {0, scan::PGUP}}, {"PGDN", {0, scan::PGDN}},   {"INS", {0, scan::INS}},
        {"DEL", {0, scan::DEL}},
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') {
            keys.push_back(Key{static_cast<uint8_t>(text[i]), 0});
            continue;
        }
        std::size_t end = text.find('}', i);
        if (end == std::string::npos) {
            error = "unclosed { in the keys";
            return false;
        }
        std::string name = text.substr(i + 1, end - i - 1);
        auto it = named.find(name);
        if (it != named.end()) {
            keys.push_back(it->second);
        } else if (name.size() >= 2 && name[0] == 'F' && std::atoi(name.c_str() + 1) >= 1 &&
                   std::atoi(name.c_str() + 1) <= 10) {
            keys.push_back(Key{0, static_cast<uint8_t>(scan::F1 + std::atoi(name.c_str() + 1) - 1)});
        } else {
            error = "unknown key {" + name + "}";
            return false;
        }
        i = end;
    }
    return true;
}

int usage() {
    std::fprintf(stderr, "usage: render-screen-live [--colour] --data DATA_DIR OUT.bin KEYS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    bool colour = false;
    std::string data, out, key_text;
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--colour" || a == "--color") {
            colour = true;
        } else if (a == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else if (positional == 0) {
            out = a;
            ++positional;
        } else if (positional == 1) {
            key_text = a;
            ++positional;
        } else {
            return usage();
        }
    }
    if (data.empty() || positional != 2) return usage();

    std::deque<Key> keys;
    std::string error;
    if (!parse_keys(key_text, keys, error)) {
        std::fprintf(stderr, "render-screen-live: %s\n", error.c_str());
        return 2;
    }

    std::error_code ec;
    fs::path data_dir = fs::absolute(data, ec);
    fs::path out_path = fs::absolute(out, ec);
    std::string templ = (fs::temp_directory_path() / "render-screen-live-XXXXXX").string();
    if (!::mkdtemp(templ.data())) {
        std::perror("render-screen-live: scratch folder");
        return 1;
    }
    fs::path scratch = templ;
    for (const auto& entry : fs::directory_iterator(data_dir, ec))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), scratch / entry.path().filename(), ec);
    fs::current_path(scratch);
    if (colour) {
        std::FILE* cfg = std::fopen("cap.cfg", "wb");
        if (cfg) {
            std::fputs("C\r\n", cfg);
            std::fclose(cfg);
        }
    }

    use_script_backend();
    data_folders = {data_dir.string()};
    child_runner = [](const std::string&, const std::vector<std::string>&) { return ChildResult{true, 0, ""}; };
    bool written = false;
    script.on_wait = [&] {
        if (keys.empty()) {
            write_cell_dump(out_path.string());
            written = true;
            return;
        }
        script.keys.push_back(keys.front());
        keys.pop_front();
    };
    int status = 0;
    try {
        handicap_main();
    } catch (const ScriptEnd&) {
    } catch (const FatalError& e) {
        std::fprintf(stderr, "render-screen-live: the program ended: %s\n", e.what());
        status = 1;
    }
    if (!written && status == 0) write_cell_dump(out_path.string());
    fs::current_path(data_dir, ec);
    fs::remove_all(scratch, ec);
    return status;
}
