/*
 * Finds files by DOS name on a file system that tells upper from lower case, and reads and writes
 * DOS text. A name loses its drive prefix and is tried as spelt with stat; only when that misses
 * is it compared with the folder's listing through dos_match, so an exact spelling wins and costs
 * no listing. The data lookups try the current directory first, then data_folders in their order.
 * Text is read whole under a size limit and written by replacing the file; failures there go to
 * fatal, while the lookups report a miss in their return value.
 */
#include "dosfile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "fatal.h"
#include "folder.h"
#include "safefile.h"

std::vector<std::string> data_folders;

std::string strip_drive(std::string_view dos_name) {
    if (dos_name.size() >= 2 && dos_name[1] == ':' &&
        ((dos_name[0] >= 'A' && dos_name[0] <= 'Z') || (dos_name[0] >= 'a' && dos_name[0] <= 'z')))
        dos_name.remove_prefix(2);
    return std::string(dos_name);
}

// Folds a-z only: bytes above 127, such as the accented letters of CP437, have to match exactly.
static char fold(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

static bool wild_match(std::string_view p, std::string_view n) {
    if (p.empty()) return n.empty();
    if (p[0] == '*') {
        // The star may stand for nothing (i = 0) up to the whole rest (i = n.size()), hence the <=
        // in the loop.
        for (std::size_t i = 0; i <= n.size(); ++i)
            if (wild_match(p.substr(1), n.substr(i))) return true;
        return false;
    }
    if (n.empty()) return false;
    if (p[0] == '?' || fold(p[0]) == fold(n[0])) return wild_match(p.substr(1), n.substr(1));
    return false;
}

bool dos_match(std::string_view p, std::string_view n) {
    if (wild_match(p, n)) return true;
    // As on DOS, an extension of "*" also matches a name without one ("*.*" matches "README").
    if (p.size() >= 2 && p.substr(p.size() - 2) == ".*" && n.find('.') == std::string_view::npos)
        return wild_match(p.substr(0, p.size() - 2), n);
    return false;
}

static std::string join(const std::string& folder, std::string_view name) {
    if (folder.empty() || folder == ".") return std::string(name);
    if (folder.back() == '/') return folder + std::string(name);
    return folder + "/" + std::string(name);
}

static bool has_wildcards(std::string_view s) {
    return s.find_first_of("*?") != std::string_view::npos;
}

// Of several entries that differ only in case, the first in listing order is taken. A miss and an
// unreadable folder both give the joined name, so the result is no proof that the file exists:
// data_path and dos_exists test it again.
std::string resolve_in(const std::string& folder, std::string_view dos_name) {
    std::string name = strip_drive(dos_name);
    while (!name.empty() && name.back() == '/') name.pop_back();
    std::string exact = join(folder, name);
    struct stat st;
    if (!has_wildcards(name) && ::stat(exact.c_str(), &st) == 0) return exact;
    std::vector<std::string> names;
    std::string error;
    if (!folder_names(folder.empty() ? "." : folder, names, error)) return exact;
    for (const std::string& en : names)
        if (dos_match(name, en)) return join(folder, en);
    return exact;
}

std::string path_in(const std::string& folder, std::string_view name) {
    return join(folder, name);
}

std::string dos_path(std::string_view dos_name) {
    return resolve_in(".", dos_name);
}

static bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string data_path(std::string_view dos_name) {
    std::string here = dos_path(dos_name);
    if (exists(here)) return here;
    for (const auto& folder : data_folders) {
        std::string p = resolve_in(folder, dos_name);
        if (exists(p)) return p;
    }
    return here;
}

int dos_find_first(std::string_view pattern) {
    std::string name = strip_drive(pattern);
    // A name without wildcards that exists as spelt needs no listing: a
    // match in another case has the same length.
    struct stat st;
    if (!has_wildcards(name) && !name.empty() && ::stat(name.c_str(), &st) == 0) return static_cast<int>(name.size());
    std::vector<std::string> names;
    std::string error;
    if (!folder_names(".", names, error)) return 0;
    for (const std::string& en : names)
        if (dos_match(name, en)) return static_cast<int>(en.size());
    return 0;
}

bool dos_exists(std::string_view dos_name) {
    return exists(dos_path(dos_name));
}

bool path_exists(const std::string& path) {
    return exists(path);
}

std::vector<std::string> read_text_lines(const std::string& path) {
    const Result<std::string> read = read_file_bounded(path, FILE_READ_LIMIT);
    if (!read) fatal(read.error);
    const std::string& bytes = *read;
    std::vector<std::string> lines;
    std::size_t from = 0;
    // With "a\r\nb\r\n" from reaches 6, the size, after the second line, so a closing line end
    // adds no empty line. An empty file gives no lines at all.
    while (from < bytes.size()) {
        std::size_t nl = bytes.find('\n', from);
        std::size_t to = nl == std::string::npos ? bytes.size() : nl;
        std::string line = bytes.substr(from, to - from);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (nl == std::string::npos) break;
        from = nl + 1;
    }
    // A DOS text file may end in the end-of-file mark Ctrl-Z.
    if (!lines.empty() && lines.back() == "\x1a") lines.pop_back();
    return lines;
}

std::string text_file_bytes(const std::vector<std::string>& lines) {
    std::string bytes;
    for (const auto& l : lines) {
        bytes += l;
        bytes += "\r\n";
    }
    return bytes;
}

void write_text_lines(const std::string& path, const std::vector<std::string>& lines, bool durable) {
    const Result<Done> written = write_file_atomic(path, text_file_bytes(lines), durable);
    if (!written) fatal(written.error);
}

void delete_file(const std::string& path) {
    if (::unlink(path.c_str()) != 0) fatal(path + ": cannot delete: " + std::strerror(errno));
}

std::string program_folder() {
    char buf[4096];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    std::string p(buf, static_cast<std::size_t>(n));
    auto slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

std::string data_file(std::string_view dos_name) {
    // An entry of any kind in the current directory settles the search. Past this test data_path
    // may still hand back a path where nothing exists, which the stat below turns into the empty
    // string.
    if (dos_find_first(dos_name) != 0) return dos_path(dos_name);
    std::string path = data_path(dos_name);
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    return std::string();
}
