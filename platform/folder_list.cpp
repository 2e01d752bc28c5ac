/*
 * Reads one folder afresh on each call and hands back either the whole list or no names and a
 * reason.
 */
#include "folder_list.h"

#include <dirent.h>

#include <cerrno>
#include <cstring>

bool folder_names(const std::string& folder, std::vector<std::string>& names, std::string& error) {
    names.clear();
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) {
        error = folder + ": cannot read the folder: " + std::strerror(errno);
        return false;
    }
    for (;;) {
        // Cleared before each readdir, whose null result means the end when errno stays zero and
        // an error otherwise.
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) break;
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
