// The history tests' scratch folder: the shipped grade table and comment
// tokens, a history opened for import, and small helpers to import texts
// and read the database back.
#pragma once
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "history/history.h"
#include "test_support.h"

struct HistoryTest : ::testing::Test {
    ScratchFolder folder;
    history::Tables tables;
    history::DatabasePtr db;

    void SetUp() override {
        Result<history::Tables> t =
            history::read_tables(source_data_folder() + "/GRADES.CSV", source_data_folder() + "/COMMENTS.CSV");
        ASSERT_EQ(t.error, "");
        tables = std::move(*t);
        Result<history::DatabasePtr> o = history::open_history("HISTORY.DB", history::OpenMode::import);
        ASSERT_EQ(o.error, "");
        db = std::move(*o);
    }

    history::ImportSummary import(const std::string& text, const std::string& name = "runs.csv") {
        const history::RunsText t{name, text};
        return history::import_texts(*db, std::span(&t, 1), tables);
    }

    // A single value of the history read with SQL ("" for NULL).
    std::string query(const std::string& sql) {
        sqlite3* h = nullptr;
        sqlite3_open_v2("HISTORY.DB", &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        std::string v = "(no row)";
        if (sqlite3_prepare_v2(h, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
            v = std::string("(error: ") + sqlite3_errmsg(h) + ")";
        } else if (sqlite3_step(s) == SQLITE_ROW) {
            const unsigned char* t = sqlite3_column_text(s, 0);
            v = t ? reinterpret_cast<const char*>(t) : "";
        }
        sqlite3_finalize(s);
        sqlite3_close(h);
        return v;
    }

    int32_t day(const char* iso) { return *history::parse_date(iso); }
};
