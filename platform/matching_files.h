// The names of a folder's regular files that match a DOS pattern.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// Names (not paths) of the regular files of folder matching the pattern
// case-insensitively ("*.CSV"), sorted by name; none when the folder cannot
// be read.
std::vector<std::string> matching_files(const std::string& folder, std::string_view pattern);
