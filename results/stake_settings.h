// The stake settings screen: the bank, the Kelly fraction and the cap of
// each stake kept in the working folder's stakes.cfg (market/stake_settings_file.h).
#pragma once

#include <string>

// The form of the three values; ESC ends it, and changed values are saved
// when the person says so.
void edit_stake_settings();

// A stakes.cfg that cannot be read, named with its reason and what is done
// instead ("The defaults are used"), wrapped whole in a notice, until a key.
void stake_settings_fault_notice(std::string error, const std::string& instead);
