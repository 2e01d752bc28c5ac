/*
 * Reads and writes a folder's stake settings, leaving the text format to parse_stake_settings and
 * stake_settings_text.
 */
#include "stake_settings_file.h"

#include <sys/stat.h>

#include <cerrno>

#include "../market/stakes_replay.h"
#include "../platform/safefile.h"

namespace {

std::string path_in(const std::string& folder) {
    return folder == "." ? std::string(stake_settings_file) : folder + "/" + stake_settings_file;
}

}  // namespace

market::StakeSettings read_stake_settings(const std::string& folder, std::string& error) {
    error.clear();
    const std::string path = path_in(folder);
    struct stat st;
    // Only a path that does not exist gives the defaults without an error. lstat does not follow
    // links, so a link to a missing file still goes on to the read, as do other lstat failures,
    // and the read's error is reported.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
    const Result<std::string> bytes = read_file_bounded(path, 64 * 1024);
    if (!bytes) {
        error = bytes.error;
        return {};
    }
    std::string why;
    const std::optional<market::StakeSettings> s = market::parse_stake_settings(*bytes, why);
    if (!s) {
        error = path + ": " + why;
        return {};
    }
    return *s;
}

bool write_stake_settings(const std::string& folder, const market::StakeSettings& settings, std::string& error) {
    const Result<Done> written = write_file_atomic(path_in(folder), market::stake_settings_text(settings));
    if (!written) error = written.error;
    return written.ok();
}
