/*
 * Gives a test a throwaway current directory, file helpers that resolve plain names against it,
 * and readers for the screen and fatal errors. A ScratchFolder must exist first, or files land in
 * the starting directory.
 */
#include "test_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/fatal.h"

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    previous = fs::current_path().string();
    std::string templ = (fs::temp_directory_path() / "handicap-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so it needs the writable buffer.
    char* made = ::mkdtemp(templ.data());
    path = made ? made : templ;
    fs::current_path(path);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // Step out before deleting; the error_code overloads keep filesystem errors from throwing in
    // the destructor.
    fs::current_path(previous, ec);
    // Owner rights a test took away would stop remove_all.
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
}

std::string source_data_folder() {
    return std::string(SOURCE_DIR) + "/data";
}

void copy_data_file(const std::string& name) {
    fs::path from = fs::path(source_data_folder()) / name;
    // Subfolders are dropped: "a/b.dat" arrives as "b.dat".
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
    // A missing file reads as "", like an empty one.
    std::ifstream in(name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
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

std::string fatal_message(const std::function<void()>& action) {
    try {
        action();
    } catch (const FatalError& e) {
        // Other exception types pass through to the test.
        return e.what();
    }
    return "(no error)";
}
