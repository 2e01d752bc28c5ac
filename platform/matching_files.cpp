/*
 * Filters a folder's entries by DOS pattern first and by kind second, so stat runs only for names
 * that match.
 */
#include "matching_files.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "dosfile.h"

std::vector<std::string> matching_files(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> names;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) return names;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || !dos_match(pattern, name)) continue;
        struct stat st;
        // stat follows links: a link to a regular file counts, a dangling one does not.
        if (::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) names.push_back(name);
    }
    ::closedir(d);
    std::sort(names.begin(), names.end());
    return names;
}
