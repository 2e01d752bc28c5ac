// A history file brought back to the first version of the schema, as a
// history written before the form guides' figures were kept: their columns
// dropped and the version set to 1.  For the tests of reading and upgrading
// such a file; the file must not be open.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

inline void make_first_version_history(const std::string& path) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &h), SQLITE_OK);
    const char* sql =
        "ALTER TABLE races DROP COLUMN partial; ALTER TABLE runs DROP COLUMN winner_time;"
        " ALTER TABLE runs DROP COLUMN best_time; ALTER TABLE runs DROP COLUMN margin;"
        " ALTER TABLE runs DROP COLUMN other_dog; ALTER TABLE runs DROP COLUMN sectional2;"
        " ALTER TABLE runs DROP COLUMN sectional3; PRAGMA user_version = 1";
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}
