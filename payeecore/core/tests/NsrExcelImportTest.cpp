#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "NsrTransferTestEnv.h"

namespace payeecore {
namespace {

namespace fs = std::filesystem;
using testenv::IdNumber;
using TRow = std::vector<std::pair<std::string, std::string>>;  // caption, cell

class NsrExcelImportTest : public testenv::TTransferTest {
protected:
    // The shipped template with the rows written under its header row (the third), each cell
    // into the column whose header is the caption (with or without "*").
    std::string FilledTemplate(const std::string& name, const std::vector<TRow>& rows) {
        const fs::path shipped = buildpaths::BuildPath("install") /
                                 "AppModules/UlvKHD/Misc/Template/NSRJCXX_Template.xlsx";
        auto excel = framework::GetExcelService();
        EXPECT_TRUE(excel->Open(shipped.string())) << excel->GetLastError();
        auto sheet = excel->GetCells();
        for (size_t r = 0; r < rows.size(); ++r) {
            for (const auto& [caption, text] : rows[r]) {
                const int32_t col = HeaderColumn(*sheet, caption);
                EXPECT_GE(col, 0) << caption;
                if (!text.empty()) sheet->WriteText(col, static_cast<int32_t>(r) + 3, text);
            }
        }
        const std::string path = (FFiles.Path() / name).string();
        EXPECT_TRUE(excel->SaveToFile(path)) << excel->GetLastError();
        excel->Close();
        return path;
    }

    static int32_t HeaderColumn(svclib::IExcelSheet& sheet, const std::string& caption) {
        for (int32_t c = 0; c < sheet.GetColCount(); ++c) {
            const std::string header = sheet.GetCellText(c, 2);
            if (header == caption || header == "*" + caption) return c;
        }
        return -1;
    }

    // The mapping a person view builds from the workbook's header row: every header that is a
    // person column's caption, and the person columns the workbook lacks unmapped.
    std::vector<TExcelColumnInfoRec> Mapping(const std::string& file) {
        auto excel = framework::GetExcelService();
        EXPECT_TRUE(excel->Open(file));
        auto sheet = excel->GetCells();
        std::vector<TExcelColumnInfoRec> mapping;
        auto columns = Manager()->GetColumnInfos();
        for (int32_t i = 0; i < columns->GetCount(); ++i) {
            auto column = columns->GetItem(i);
            TExcelColumnInfoRec entry;
            entry.PropName = column->GetPropName();
            entry.Caption = column->GetCaption();
            entry.ExcelColIndex = HeaderColumn(*sheet, entry.Caption);
            if (entry.ExcelColIndex >= 0)
                entry.ExcelCaption = sheet->GetCellText(entry.ExcelColIndex, 2);
            mapping.push_back(entry);
        }
        excel->Close();
        return mapping;
    }

    int32_t Import(const std::string& file, bool reImport) {
        return Manager()->ImportExcelObjects(file, Items.Get(), nullptr, Mapping(file), reImport,
                                             Failed.Get());
    }

    static TRow Person(const std::string& gh, const std::string& xm, const std::string& id,
                       const std::string& rzsgrq = "2019-01-01") {
        return {{"工号", gh},
                {"姓名", xm},
                {"证照类型", "居民身份证"},
                {"证照号码", id},
                {"国籍(地区)", "中国"},
                {"手机号码", "13900139000"},
                {"任职受雇从业日期", rzsgrq}};
    }

    static nlohmann::json Json(const std::string& text) { return nlohmann::json::parse(text); }

    rtl::Ref<INsrItems> Items = Manager()->NewNsrItems();
    rtl::Ref<INsrItems> Failed = Manager()->NewNsrItems();
};

// The shipped template has a title block above its header row: reading starts after the row
// that holds the header of the name, failures keep their cells and errors, and corrected rows
// move to the success list on re-import while a cleared failing row is dropped.
TEST_F(NsrExcelImportTest, TemplateRowsFailWithTheirErrorsAndReImportWhenCorrected) {
    testenv::TStoredPerson pending{"P1", "201", IdNumber("19700101", 31), "待反馈人", "B01"};
    pending.SBZT = 1;
    Store({pending});
    ASSERT_EQ(Init(), 0);
    const std::vector<TRow> first = {Person("A01", "张三", IdNumber("19850105", 11)),
                                     Person("A02", "李四", IdNumber("19900203", 22), "2019-13-45"),
                                     Person("B01", "待反馈人", pending.ZZHM),
                                     {},
                                     Person("A04", "赵六", IdNumber("19910101", 33))};
    const std::string file = FilledTemplate("first.xlsx", first);
    ASSERT_EQ(Import(file, false), 0) << Manager()->GetErrorInfo()->GetErrorMsg();
    ASSERT_EQ(Items->GetCount(), 2);
    EXPECT_EQ(Items->GetNsrItem(0)->GetXM(), "张三");
    EXPECT_EQ(Items->GetNsrItem(1)->GetXM(), "赵六");
    ASSERT_EQ(Failed->GetCount(), 2);

    auto dated = Failed->GetNsrItem(0);
    const auto errors = Json(dated->GetErrorMsg());
    ASSERT_EQ(errors.size(), 1u) << errors.dump();
    EXPECT_EQ(errors[0]["rowId"], 5);  // 1-based: the fifth row of the sheet
    EXPECT_EQ(errors[0]["propName"], "RZSGRQ");
    EXPECT_EQ(errors[0]["errorMsg"], "任职受雇从业日期不是合法的日期格式。");
    const auto cells = Json(dated->GetExcelContent());
    bool seen = false;
    for (const auto& cell : cells) {
        EXPECT_EQ(cell["rowId"], 4);  // 0-based
        if (cell["value"] == "2019-13-45") seen = true;
    }
    EXPECT_TRUE(seen) << cells.dump();

    auto waiting = Failed->GetNsrItem(1);
    const auto whole = Json(waiting->GetErrorMsg());
    ASSERT_GE(whole.size(), 1u);
    EXPECT_EQ(whole[0]["errorMsg"], "报送状态为待反馈，不允许修改。");
    EXPECT_EQ(whole[0]["propName"], "");
    EXPECT_EQ(whole[0]["rowId"], 6);

    // The failures with their error details, as the view exports them.
    const std::string failures = (FFiles.Path() / "failures.xlsx").string();
    ASSERT_EQ(Manager()->ExportExcelObjects(failures, Failed.Get(), nullptr,
                                            Manager()->GetColumnInfos().Get()),
              0);
    EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(), "成功导出2条信息。");
    auto excel = framework::GetExcelService();
    ASSERT_TRUE(excel->Open(failures));
    auto sheet = excel->GetCells();
    EXPECT_EQ(sheet->GetRowCount(), 3);
    EXPECT_EQ(sheet->GetCellText(0, 0), "错误详情");
    EXPECT_EQ(sheet->GetCellText(1, 0), "工号");
    EXPECT_EQ(sheet->GetCellText(0, 1), "1、任职受雇从业日期不是合法的日期格式。;");
    EXPECT_EQ(sheet->GetCellText(2, 1), "李四");
    excel->Close();

    // The user corrects the date and clears the pending person's row.
    std::vector<TRow> corrected = first;
    corrected[1] = Person("A02", "李四", IdNumber("19900203", 22), "2019-02-01");
    corrected[2] = {};
    const std::string second = FilledTemplate("second.xlsx", corrected);
    ASSERT_EQ(Import(second, true), 0) << Manager()->GetErrorInfo()->GetErrorMsg();
    EXPECT_EQ(Failed->GetCount(), 0);
    ASSERT_EQ(Items->GetCount(), 3);
    EXPECT_EQ(Items->GetNsrItem(2)->GetXM(), "李四");
    EXPECT_EQ(Items->GetNsrItem(2)->GetRZSGRQ(), rtl::EncodeDate(2019, 2, 1));
}

// The shared cases of every road through the shipped template: a work number another person
// holds (stored, or an earlier row's), compared as the editor compares it, and a name with a
// refused character, each a failure with its text; the others are taken.
TEST_F(NsrExcelImportTest, WorkNumbersAndRefusedCharactersAsOnEveryRoad) {
    Store(testenv::StoredRoadPersons());
    ASSERT_EQ(Init(), 0);
    const std::vector<testenv::TRoadRow> persons = testenv::ImportRoadRows(true);
    std::vector<TRow> rows;
    for (const testenv::TRoadRow& p : persons) rows.push_back(Person(p.GH, p.XM, p.ZZHM));
    ASSERT_EQ(Import(FilledTemplate("road.xlsx", rows), false), 0)
        << Manager()->GetErrorInfo()->GetErrorMsg();
    auto holding = [](INsrItems& list, const std::string& zzhm) -> rtl::Ref<INsrItem> {
        for (int32_t k = 0; k < list.GetCount(); ++k)
            if (list.GetNsrItem(k)->GetZZHM() == zzhm) return list.GetNsrItem(k);
        return {};
    };
    for (const testenv::TRoadRow& p : persons) {
        SCOPED_TRACE(p.XM + " " + p.GH);
        EXPECT_EQ(static_cast<bool>(holding(*Items, p.ZZHM)), p.Refusal.empty());
        auto failed = holding(*Failed, p.ZZHM);
        ASSERT_EQ(static_cast<bool>(failed), !p.Refusal.empty());
        if (!failed) continue;
        std::vector<std::string> texts;
        for (const auto& entry : Json(failed->GetErrorMsg())) texts.push_back(entry["errorMsg"]);
        EXPECT_EQ(texts, std::vector<std::string>{p.Refusal});
    }
}

TEST_F(NsrExcelImportTest, TheRequiredColumnsAndAReadableWorkbookComeFirst) {
    ASSERT_EQ(Init(), 0);
    const std::string file =
        FilledTemplate("one.xlsx", {Person("A01", "张三", IdNumber("19850105", 11))});
    for (const char* prop : {"ZZLX", "ZZHM"}) {
        auto mapping = Mapping(file);
        for (auto& entry : mapping)
            if (entry.PropName == prop) entry.ExcelColIndex = -1;
        EXPECT_EQ(
            Manager()->ImportExcelObjects(file, Items.Get(), nullptr, mapping, false, Failed.Get()),
            -1);
        EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(),
                  std::string("[") + (prop == std::string("ZZLX") ? "证照类型" : "证照号码") +
                      "]为必导入列，请重新选择。");
    }
    const std::string broken = TextFile("broken.xlsx", {{"PK no workbook"}});
    EXPECT_EQ(Manager()->ImportExcelObjects(broken, Items.Get(), nullptr, Mapping(file), false,
                                            Failed.Get()),
              -1);
    EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorCode(), 1);
    EXPECT_EQ(Items->GetCount(), 0);
    EXPECT_EQ(Manager()->ExportExcelObjects("x.xlsx", Failed.Get(), nullptr,
                                            Manager()->GetColumnInfos().Get()),
              -1);
    EXPECT_EQ(Manager()->GetErrorInfo()->GetErrorMsg(), "没有可处理的数据！");
}

// A registered person: an empty leave-date cell clears the stored leave date, and the birth date
// of a resident identity card comes from the register, not from the workbook.
TEST_F(NsrExcelImportTest, ARegisteredPersonTakesTheRowsLeaveDateButNotItsBirthDate) {
    const std::string id = IdNumber("19850105", 11);
    Store({{"P1", "201", id, "老张", "A01"}});
    ASSERT_EQ(Init(), 0);
    auto month = Manager()->GetNsrItems();
    month->GetNsrItem(month->IndexOfNsrID("P1"))->SetLZRQ(rtl::EncodeDate(2019, 2, 28));
    TRow row = Person("A01", "老张", id);
    row.push_back({"出生日期", "1999-09-09"});
    row.push_back({"离职日期", ""});
    ASSERT_EQ(Import(FilledTemplate("known.xlsx", {row}), false), 0)
        << Manager()->GetErrorInfo()->GetErrorMsg();
    ASSERT_EQ(Items->GetCount(), 1)
        << (Failed->GetCount() ? Failed->GetNsrItem(0)->GetErrorMsg() : "");
    auto person = Items->GetNsrItem(0);
    EXPECT_EQ(person->GetNSRID(), "P1");
    EXPECT_EQ(person->GetCSNY(), rtl::EncodeDate(1985, 1, 5));
    EXPECT_EQ(person->GetLZRQ(), rtl::MinDateTime);
    EXPECT_EQ(person->GetErrorMsg(), "");
}

}  // namespace
}  // namespace payeecore
