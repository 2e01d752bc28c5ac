#include "race_names.h"

#include "../model/days.h"

std::string proposed_race_name(const RaceView& race) {
    std::string name;
    const char first = race.track_name.empty() ? ' ' : race.track_name[0];
    if (first >= 'A' && first <= 'Z')
        name += first;
    else if (first >= 'a' && first <= 'z')
        name += static_cast<char>(first - 'a' + 'A');
    else
        name += 'X';
    std::string date = key_yymmdd(race.race_date);
    // A short key is filled with zeros and a long one cut: "9308" becomes "930800".
    date.resize(6, '0');
    for (char& c : date)
        if (c < '0' || c > '9') c = '0';
    name += date;
    name += race.race_no >= 1 && race.race_no <= 26 ? static_cast<char>('A' + race.race_no - 1) : 'X';
    return name;
}

bool valid_race_name(std::string_view name) {
    if (name.empty() || name.size() > 8) return false;
    for (char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}
