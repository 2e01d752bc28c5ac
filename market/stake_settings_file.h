// The stake settings of a folder: stakes.cfg, lines "bank: 100",
// "fraction: 0.25", "cap: 0.05", "commission: 0.05" (market/stakes_replay.h),
// written atomically.
#pragma once
#include <string>

#include "../market/kelly.h"

inline constexpr const char* stake_settings_file = "stakes.cfg";

// The settings of the file; the defaults when there is no file.  A file
// that cannot be read or is refused gives the defaults and the reason in
// error ("stakes.cfg: line 2: not bank, fraction, cap or commission").
market::StakeSettings read_stake_settings(const std::string& folder, std::string& error);

// The settings into the file; false with the reason when it cannot be written.
bool write_stake_settings(const std::string& folder, const market::StakeSettings& settings, std::string& error);
