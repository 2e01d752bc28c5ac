/*
 * Gives tests a disposable working folder, file copying and raw byte access, a ten-dog race built
 * from the demo file, and short reads of screen cells and fatal errors. The file helpers resolve
 * plain names against the current directory, so a ScratchFolder must be alive first for their
 * output to land in it and vanish with it.
 */
#include "test_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "platform/fatal.h"

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    previous = fs::current_path().string();
    std::string templ = (fs::temp_directory_path() / "handicap-test-XXXXXX").string();
    // mkdtemp replaces the six X characters inside templ's own buffer, so the pointer it returns
    // is copied into path before templ goes away.
    char* made = ::mkdtemp(templ.data());
    path = made ? made : templ;
    fs::current_path(path);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // Step out before deleting, so the process is not left in a removed directory. The error_code
    // overloads keep filesystem failures from throwing out of the destructor.
    fs::current_path(previous, ec);
    // A test may have taken away the folder's permissions; the owner needs them back to empty it.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
}

std::string source_data_folder() {
    return std::string(SOURCE_DIR) + "/data";
}

void copy_data_file(const std::string& name) {
    fs::path from = fs::path(source_data_folder()) / name;
    // Only the last component is kept: "a/b.txt" arrives as "b.txt".
    fs::path to = fs::current_path() / fs::path(name).filename();
    if (fs::is_directory(from))
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    else
        fs::copy_file(from, to, fs::copy_options::overwrite_existing);
}

void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string read_file(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string demo_race_of_ten() {
    std::ifstream in(source_data_folder() + "/Y930823E.RA2", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        // A last line without CRLF runs to the end of the text, and at then passes the size and
        // ends the loop.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    constexpr std::size_t first = 5, per_dog = 29;  // the header's lines, one dog's lines
    std::vector<std::string> out(lines.begin(), lines.begin() + first);
    out[4] = " 10 ";
    out.insert(out.end(), lines.begin() + first, lines.begin() + first + 8 * per_dog);
    for (const auto& [dog, name] : {std::pair<int, const char*>{0, "\"Velvet Lady\""}, {1, "\"Dixie Lad\""}}) {
        auto from = lines.begin() + first + dog * per_dog;
        out.insert(out.end(), from, from + per_dog);
        // The name is the first line of the block just appended.
        out[out.size() - per_dog] = name;
    }
    out.insert(out.end(), lines.begin() + first + 8 * per_dog, lines.end());
    std::string race;
    // Keeps the source's ending: a final CRLF is written only if it had one.
    const bool ends_line = text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0;
    for (std::size_t i = 0; i < out.size(); ++i) race += out[i] + (i + 1 < out.size() || ends_line ? "\r\n" : "");
    return race;
}

bool file_exists(const std::string& name) {
    return fs::exists(name);
}

std::string text_at(int row, int col, int len) {
    return screen_text(row, col, len);
}

int attr_at(int row, int col) {
    return cell_at(row, col).attr;
}

// Only FatalError is caught; other exceptions pass through to the test.
std::string fatal_message(const std::function<void()>& action) {
    try {
        action();
    } catch (const FatalError& e) {
        return e.what();
    }
    return "(no error)";
}
