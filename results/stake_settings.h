// The stake settings screen: the bank, the Kelly fraction and the cap of
// each stake kept in the working folder's stakes.cfg (market/stake_settings_file.h).
#pragma once

// The form of the three values; ESC ends it, and changed values are saved
// when the person says so.
void edit_stake_settings();
