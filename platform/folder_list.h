// The names of the entries of a folder, for the steps that read every file
// of one kind in a folder.
#pragma once
#include <string>
#include <vector>

// Every entry of the folder but "." and "..", in the order the system gives
// them.  False with error "FOLDER: cannot read the folder: REASON" when the
// folder cannot be opened or read.
bool folder_names(const std::string& folder, std::vector<std::string>& names, std::string& error);
