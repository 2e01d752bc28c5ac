/*
 * Lists folders and answers questions about paths, with the listings cached while a
 * FolderListingScope lives. The listing functions go through read_folder, which takes names from
 * the shared map when the scope count is above zero and otherwise reads the folder afresh. Inside
 * a scope the names are therefore a snapshot: files made or removed meanwhile do not show up. The
 * count and the map are plain globals without a lock. The stat, delete and rename helpers bypass
 * the cache.
 */
#include "folder.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "dosfile.h"

namespace {

// A folder's entries as read once: each name, and whether it is a folder.
struct Listing {
    std::vector<std::string> names;
    // Runs parallel to names: folders[k] belongs to names[k], so both must grow together.
    std::vector<bool> folders;
    std::string error;  // why the folder cannot be read; then no names
};

// The listings of the operation under way (see FolderListingScope).
int listing_scopes = 0;
// Keyed by the folder as spelt, with "" stored as "."; a failed listing is kept too, so its error
// is repeated without another try.
std::unordered_map<std::string, Listing> listings;

Listing listing_of(const std::string& folder) {
    Listing out;
    DIR* d = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!d) {
        out.error = folder + ": cannot read the folder: " + std::strerror(errno);
        return out;
    }
    for (;;) {
        // readdir returns null both at the end and on an error; errno tells them apart only if it
        // is cleared before each call.
        errno = 0;
        const dirent* e = ::readdir(d);
        if (!e) break;
        const std::string_view name = e->d_name;
        if (name == "." || name == "..") continue;
        out.names.emplace_back(name);
        // The type is that of the entry itself, so a link to a folder is not marked as a folder.
        out.folders.push_back(e->d_type == DT_DIR);
    }
    // Saved before closedir, which may overwrite errno.
    const int read_errno = errno;
    ::closedir(d);
    if (read_errno != 0) {
        // The names read so far are dropped, because a partial list would pass for a complete one.
        out = Listing{};
        out.error = folder + ": cannot read the folder: " + std::strerror(read_errno);
    }
    return out;
}

// The names of a folder's entries but "." and "..", the folders among them
// left out when asked; read once per operation inside a listing scope.
bool read_folder(const std::string& folder, bool skip_folders, std::vector<std::string>& names, std::string& error) {
    names.clear();
    Listing fresh;
    const Listing* l = &fresh;
    if (listing_scopes > 0) {
        auto at = listings.find(folder.empty() ? "." : folder);
        // The pointer taken below stays valid, since an unordered_map does not move its elements.
        if (at == listings.end()) at = listings.emplace(folder.empty() ? "." : folder, listing_of(folder)).first;
        l = &at->second;
    } else {
        fresh = listing_of(folder);
    }
    if (!l->error.empty()) {
        error = l->error;
        return false;
    }
    names.reserve(l->names.size());
    for (std::size_t k = 0; k < l->names.size(); ++k)
        if (!skip_folders || !l->folders[k]) names.push_back(l->names[k]);
    return true;
}

}  // namespace

FolderListingScope::FolderListingScope() {
    ++listing_scopes;
}

FolderListingScope::~FolderListingScope() {
    // Only the outermost scope empties the map, so an inner one ending early leaves the listings
    // to the rest of the operation.
    if (--listing_scopes == 0) listings.clear();
}

bool folder_names(const std::string& folder, std::vector<std::string>& names, std::string& error) {
    return read_folder(folder, false, names, error);
}

std::vector<std::string> matching_files(const std::string& folder, std::string_view pattern) {
    std::vector<std::string> names, all;
    std::string error;
    // The result and the error are not looked at: a failure leaves `all` empty, and so no names.
    read_folder(folder, false, all, error);
    for (const std::string& name : all) {
        if (!dos_match(pattern, name)) continue;
        struct stat st;
        // stat follows links, so a link to a regular file is listed, while a dangling link is not.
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

// Works on the text alone, so the folder need not exist. With the working folder /a/b, "../c/./d"
// becomes /a/b/../c/./d, and its steps reduce to a, c, d: "/a/c/d".
std::string absolute_folder(const std::string& folder) {
    std::string path = folder;
    if (path.empty() || path[0] != '/') {
        char cwd[4096];
        if (!::getcwd(cwd, sizeof cwd)) return folder;
        path = std::string(cwd) + "/" + path;
    }
    // The steps are views into path, which must stay unchanged until they are joined.
    std::vector<std::string_view> steps;
    const std::string_view all = path;
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('/', at);
        if (end == std::string_view::npos) end = all.size();
        const std::string_view step = all.substr(at, end - at);
        if (step == "..") {
            // A ".." at the root has nothing to remove and is ignored, so "/../x" gives "/x".
            if (!steps.empty()) steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
        at = end + 1;
    }
    std::string out;
    for (std::string_view step : steps) (out += '/') += step;
    return out.empty() ? "/" : out;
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

bool file_stamp(const std::string& path, FileStamp& stamp) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return false;
    // The stamp is written only after stat succeeds; on failure the caller's values stay as they
    // were.
    stamp.size = static_cast<long long>(st.st_size);
    stamp.modified = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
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

