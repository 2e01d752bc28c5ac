// The names in a folder that match a DOS pattern, for lists of the user's
// files (formula sets, races).
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The names of the entries of `folder` matching the DOS pattern
// case-insensitively (dos_match), sorted; empty when the folder cannot be
// read.  "." and ".." never count.
std::vector<std::string> matching_names(const std::string& folder, std::string_view pattern);
