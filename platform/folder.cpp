#include "folder.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dosfile.h"

namespace {

// The names of a folder's entries but "." and "..", the folders among them
// left out when asked.
bool read_folder(const std::string& folder, bool skip_folders, std::vector<std::string>& names, std::string& error) {
    names.clear();
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) {
        error = folder + ": cannot read the folder: " + std::strerror(errno);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) break;
        if (skip_folders && e->d_type == DT_DIR) continue;
        const std::string_view name = e->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    const int read_errno = errno;
    ::closedir(d);
    if (read_errno != 0) {
        error = folder + ": cannot read the folder: " + std::strerror(read_errno);
        names.clear();
        return false;
    }
    return true;
}

}  // namespace

bool folder_names(const std::string& folder, std::vector<std::string>& names, std::string& error) {
    return read_folder(folder, false, names, error);
}

std::vector<std::string> matching_files(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> names, all;
    std::string error;
    read_folder(folder, false, all, error);
    for (const std::string& name : all) {
        if (!dos_match(pattern, name)) continue;
        struct stat st;
        if (::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> folder_file_names(const std::string& folder) {
    std::vector<std::string> names;
    std::string error;
    read_folder(folder, true, names, error);
    return names;
}

bool is_folder(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long long file_change_time(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

bool remove_file(const std::string& path, std::string& error) {
    if (::unlink(path.c_str()) == 0) return true;
    error = path + ": cannot delete: " + std::strerror(errno);
    return false;
}

bool rename_file(const std::string& from, const std::string& to, std::string& error) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    error = from + ": cannot rename to " + to + ": " + std::strerror(errno);
    return false;
}

int own_process_id() {
    return static_cast<int>(::getpid());
}

