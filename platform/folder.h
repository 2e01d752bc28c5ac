// The entries of a folder, removing and renaming files with the reason of a
// failure, and whether a process still runs: what the race library and the
// working race file need of the system.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Every entry of the folder but "." and "..", in the order the system gives
// them.  False with error "FOLDER: cannot read the folder: REASON" when the
// folder cannot be opened or read.
bool folder_names(const std::string& folder, std::vector<std::string>& names, std::string& error);

// The names of the entries of a folder that are no folders (files, links,
// anything else), in no particular order; empty when it cannot be read.
std::vector<std::string> folder_file_names(const std::string& folder);

// Names (not paths) of the regular files of folder matching the pattern
// case-insensitively ("*.CSV"), sorted by name; none when the folder cannot
// be read.
std::vector<std::string> matching_files(const std::string& folder, std::string_view pattern);

// The folder by its absolute path, lexically normal: "." and ".." steps and
// doubled slashes taken out, links not followed ("." and "" are the working
// folder).  The path as given when the working folder cannot be had.
std::string absolute_folder(const std::string& folder);

// Whether the path names a folder (a link is not followed).
bool is_folder(const std::string& path);

// Remove a file (a link, never its target); false with "PATH: cannot delete: REASON".
bool remove_file(const std::string& path, std::string& error);

// Rename a file within one folder, replacing the target; false with the reason.
bool rename_file(const std::string& from, const std::string& to, std::string& error);

// The time of the last change of a file in nanoseconds, -1 when it cannot be had.
long long file_change_time(const std::string& path);

// One operation over folders (the start-up, loading the demonstration race):
// while a scope lives, each folder is listed at most once and its names
// are taken from that listing (a name looked up by its exact spelling first
// needs no listing at all).  Scopes nest; the listings go with the last.
struct FolderListingScope {
    FolderListingScope();
    ~FolderListingScope();
    FolderListingScope(const FolderListingScope&) = delete;
    FolderListingScope& operator=(const FolderListingScope&) = delete;
};

// A file's size and modification time (nanoseconds), links followed; false
// when there is no such file.  What a cache of files read compares.
struct FileStamp {
    long long size = -1;
    long long modified = -1;
    bool operator==(const FileStamp&) const = default;
};
bool file_stamp(const std::string& path, FileStamp& stamp);

// The number of this process.
int own_process_id();

