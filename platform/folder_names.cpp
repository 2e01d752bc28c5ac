/*
 * Collects the entries of a folder, whatever their kind, that fit a DOS pattern.
 */
#include "folder_names.h"

#include <dirent.h>

#include <algorithm>

#include "dosfile.h"

std::vector<std::string> matching_names(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        if (dos_match(pattern, name)) names.emplace_back(name);
    }
    ::closedir(d);
    // readdir promises no order; the sort is by byte, so "B.CSV" comes before "a.csv".
    std::sort(names.begin(), names.end());
    return names;
}
