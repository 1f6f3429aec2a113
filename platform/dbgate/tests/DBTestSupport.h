#pragma once

#include <gtest/gtest.h>

#include <filesystem>

#include "dbgate/DBService.h"
#include "winapi/TempDir.h"

namespace dbgate::testing {

// A fresh database file in a private temporary folder, removed afterwards.
class DBFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = winapi::NewTempFolder("dbgate");
        Service = MakeDBService();
        DB = Service->OpenSQLite("Test", (Folder / "test.db").string());
        ASSERT_TRUE(DB) << Service->GetLastError();
    }
    void TearDown() override {
        DB = nullptr;
        Service = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(Folder, ec);
    }

    // Runs a statement that must succeed.
    void Exec(std::string_view sql) {
        auto cmd = DB->NewCommand();
        ASSERT_TRUE(cmd->ExecuteSQL(sql)) << cmd->GetLastError() << "\n" << sql;
    }
    // The first field of the first row of a query that must succeed, as text.
    std::string Scalar(std::string_view sql) {
        auto q = DB->NewQuery();
        EXPECT_TRUE(q->OpenSQL(sql)) << q->GetLastError();
        if (q->Eof()) return "<no row>";
        return q->GetRecord()->Field(0)->AsString();
    }

    std::filesystem::path Folder;
    rtl::Ref<IDBService> Service;
    rtl::Ref<IDBMechanism> DB;
};

}  // namespace dbgate::testing
