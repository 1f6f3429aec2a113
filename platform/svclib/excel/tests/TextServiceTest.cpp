#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "excel/ITextService.h"
#include "excel/TextService.h"
#include "rtl/Text.h"
#include "winapi/TempDir.h"

namespace svclib {
namespace {

rtl::Ref<ITextService> NewTextService() {
    return rtl::Query<ITextService>(TextServiceClass.Create());
}

std::string ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(TextServiceTest, ReadsGbkTabSeparatedText) {
    EXPECT_EQ(ITextService::IID, rtl::Guid::Parse("{95BC65E1-024A-480A-B40D-EAF20780236E}"));
    auto path = winapi::NewTempFile("persons", ".txt");
    std::ofstream(path, std::ios::binary) << rtl::ToGbk(
        "证照类型\t证照号码\t姓名\r\n201\t110101199001011234\t张三\r\n\t\t\r\n"
        "201\t110101199001011235\t\"李,四\"\r\n");
    auto svc = NewTextService();
    ASSERT_TRUE(svc->Open(path.string())) << svc->GetLastError();
    auto table = svc->GetTable();
    EXPECT_EQ(table->GetRowCount(), 4);
    EXPECT_EQ(table->GetColCount(), 3);
    EXPECT_EQ(table->GetCellText(2, 1), "张三");
    EXPECT_EQ(table->GetCellText(2, 3), "李,四");
    EXPECT_EQ(table->GetAsFloat(0, 1), 201);
    EXPECT_TRUE(table->IsRowEmpty(2));
    EXPECT_FALSE(table->IsRowEmpty(3));
    EXPECT_FALSE(table->MergeCells(0, 0, 1, 0));
    svc->Close();
    EXPECT_EQ(svc->GetTable()->GetRowCount(), 0);
}

TEST(TextServiceTest, SavesCsvAndTabText) {
    auto svc = NewTextService();
    auto table = svc->GetTable();
    table->WriteText(0, 0, "姓名");
    table->WriteText(1, 0, "收入额");
    table->WriteText(0, 1, "张三");
    table->WriteNumber(1, 1, 8000.5);
    table->WriteText(0, 2, "say \"x\", y");
    table->WriteInteger(1, 2, 7);
    auto dir = winapi::NewTempFolder("textout");
    struct Case {
        const char* Name;
        const char* Start;
    } cases[] = {
        {"out.csv", "\xEF\xBB\xBF姓名,收入额\r\n张三,8000.5\r\n\"say \"\"x\"\", y\",7\r\n"},
        {"out.txt", "姓名\t收入额\r\n张三\t8000.5\r\n\"say \"\"x\"\", y\"\t7\r\n"}};
    for (auto& c : cases) {
        ASSERT_TRUE(svc->Save((dir / c.Name).string())) << svc->GetLastError();
        EXPECT_EQ(ReadBytes(dir / c.Name), c.Start) << c.Name;
        // Tables of persons: for the owner only.
        EXPECT_EQ(std::filesystem::status(dir / c.Name).permissions() &
                      std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << c.Name;
        auto back = NewTextService();
        ASSERT_TRUE(back->Open((dir / c.Name).string()));
        EXPECT_EQ(back->GetTable()->GetCellText(0, 2), "say \"x\", y") << c.Name;
        EXPECT_EQ(back->GetTable()->GetCellText(1, 1), "8000.5") << c.Name;
    }
}

TEST(TextServiceTest, FailuresGiveTheirText) {
    auto svc = NewTextService();
    EXPECT_FALSE(svc->Open("/nonexistent/a.txt"));
    EXPECT_EQ(svc->GetLastError(), "文件[/nonexistent/a.txt]不存在！");
    EXPECT_FALSE(svc->Save("/nonexistent/a.txt"));
    EXPECT_NE(svc->GetLastError().find("写入文件[/nonexistent/a.txt]出错"), std::string::npos);
    auto bad = winapi::NewTempFile("bad", ".txt");
    std::ofstream(bad, std::ios::binary) << "\xFF\xFF\x81";
    EXPECT_FALSE(svc->Open(bad.string()));
    EXPECT_NE(svc->GetLastError().find("不是有效的UTF-8或GBK编码"), std::string::npos)
        << svc->GetLastError();
}

}  // namespace
}  // namespace svclib
