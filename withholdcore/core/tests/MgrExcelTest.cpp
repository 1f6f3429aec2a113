#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "ItemMgrTestEnv.h"
#include "excel/ExcelService.h"
#include "framework/f_FileText.h"
#include "framework/f_WorkbookImport.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "buildpaths/BuildPaths.h"
#include "testing/CancellingProgressView.h"
#include "testing/HeapPeak.h"
#include "testing/Workbook.h"
#include "winapi/TempDir.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrQNJ.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/core/f_YKYJExcelEntries.h"

namespace withholdcore {
namespace {

using testenv::TItemMgrEnv;
using TSheet = std::vector<std::vector<std::string>>;

constexpr const char* P1 = "110101198501010011";
constexpr const char* Header[] = {"工号",       "姓名",       "证照类型", "证照号码",
                                  "所得月份",   "所得期间起", "本期收入", "本期免税收入",
                                  "住房公积金", "备注"};

// The wage manager over the person environment, with workbooks in a private folder.
class MgrExcelTest : public ::testing::Test {
protected:
    MgrExcelTest() {
        // The workbook service is the service library's own class, as in the installed client.
        Env.Env.Factory().ClassList()->AddClass(svclib::IExcelService::IID.ToString(),
                                                &svclib::ExcelServiceClass);
        EXPECT_EQ(Manager->Init(), 0) << LastError();
    }

    std::string LastError() { return Manager->GetLastError()->GetErrorMsg(); }
    int32_t LastCode() { return Manager->GetLastError()->GetErrorCode(); }

    // Writes the sheet (row by row; empty texts stay blank) as a workbook of the folder.
    std::string Workbook(const TSheet& rows, const char* name = "import.xlsx") {
        auto excel = GlobalVarsExcelService();
        excel->Close();
        auto sheet = excel->GetCells();
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < rows[r].size(); ++c) {
                if (!rows[r][c].empty()) {
                    sheet->WriteText(static_cast<int32_t>(c), static_cast<int32_t>(r), rows[r][c]);
                }
            }
        }
        const std::string path = (Folder / name).string();
        EXPECT_TRUE(excel->SaveToFile(path)) << excel->GetLastError();
        excel->Close();
        return path;
    }

    // One entry per column of the manager, mapped to the header cell of its caption (without
    // the required mark), as the mapping dialog builds the list.
    std::vector<TExcelColumnInfoRec> Mapping(const std::vector<std::string>& header,
                                             TUlv_YKYJ_TaxItemManager* manager = nullptr) {
        std::vector<TExcelColumnInfoRec> entries;
        auto columns = (manager ? manager : Manager.Get())->GetColumnInfos();
        for (int32_t i = 0; i < columns->GetCount(); ++i) {
            auto column = columns->GetItem(i);
            TExcelColumnInfoRec entry;
            entry.PropName = column->GetPropName();
            entry.Caption = column->GetCaption();
            entry.IsMust = column->GetIsMust();
            std::string plain = entry.Caption;
            if (!plain.empty() && plain[0] == '*') plain.erase(0, 1);
            for (size_t j = 0; j < header.size(); ++j) {
                if (header[j] == plain) {
                    entry.ExcelColIndex = static_cast<int32_t>(j);
                    entry.ExcelCaption = plain;
                }
            }
            entries.push_back(entry);
        }
        return entries;
    }

    static std::vector<std::string> HeaderRow() { return {std::begin(Header), std::end(Header)}; }

    // A data row of the header's columns.
    static std::vector<std::string> Row(const char* zzhm, const char* sre,
                                        const char* housingFund = "", const char* month = "") {
        return {"G1", "人员P1", "居民身份证", zzhm, month, "", sre, "", housingFund, ""};
    }

    int32_t Import(const std::string& file, bool reImport = false) {
        return Manager->ImportExcelObjects(file, Items.Get(), nullptr, Mapping(HeaderRow()),
                                           reImport, Failed.Get());
    }

    TItemMgrEnv Env;
    rtl::Ref<TUlv_YKYJ_TaxItemManagerGZXJ> Manager = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
    rtl::Ref<IUlv_YKYJ_TaxItems> Items = Manager->NewTaxItems();
    rtl::Ref<IUlv_YKYJ_TaxItems> Failed = Manager->NewTaxItems();
    std::filesystem::path Folder = winapi::NewTempFolder("excel");
    winapi::TRemoveGuard FolderGuard{Folder};
};

TEST_F(MgrExcelTest, TheColumnFileGivesTheColumnList) {
    auto columns = Manager->GetColumnInfos();
    ASSERT_GT(columns->GetCount(), 20);
    EXPECT_EQ(columns->IndexOfPropName("SRE"), columns->IndexOfCaption("*本期收入"));
    EXPECT_EQ(columns->GetItem(columns->IndexOfPropName("BQZXKC.ZFGJJ"))->GetColumnType(),
              ColumnMoney);
}

// Every column of every item's column file names a property of the item's rows, and each
// property once: the import, export and edit reach the rows through these names.
TEST_F(MgrExcelTest, EveryColumnFileNamesPropertiesOfItsRows) {
    const std::vector<rtl::Ref<TUlv_YKYJ_TaxItemManager>> managers = {
        Manager,
        rtl::MakeRef<TUlv_YKYJ_TaxItemManagerLWBC>(),
        rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGCSD>(),
        rtl::MakeRef<TUlv_YKYJ_TaxItemManagerTXQSYFSD>(),
        rtl::MakeRef<TUlv_YKYJ_TaxItemManagerQNJ>(),
        rtl::MakeRef<TUlv_YKYJ_TaxItemManagerNJLQ>(),
    };
    for (const auto& manager : managers) {
        SCOPED_TRACE(manager->GetColumnFileName());
        ASSERT_EQ(manager->Init(), 0) << manager->GetLastError()->GetErrorMsg();
        rtl::Ref<IUlv_YKYJ_TaxItem> row;
        // The labour manager's own code is its group's; its rows take the general one.
        const std::string code =
            manager->SupportsSDXM(manager->GetSDXM()) ? manager->GetSDXM() : std::string("0401");
        ASSERT_EQ(manager->NewTaxItem(row, code), 0) << manager->GetLastError()->GetErrorMsg();
        auto columns = manager->GetColumnInfos();
        ASSERT_GT(columns->GetCount(), 0);
        std::set<std::string> seen;
        for (int32_t i = 0; i < columns->GetCount(); ++i) {
            const std::string prop = columns->GetItem(i)->GetPropName();
            EXPECT_TRUE(row->HasProp(prop)) << prop;
            EXPECT_TRUE(seen.insert(prop).second) << prop;
        }
        for (const char* key : {"XM", "ZZLX", "ZZHM", "SRE"}) {
            const int32_t index = columns->IndexOfPropName(key);
            ASSERT_GE(index, 0) << key;
            EXPECT_TRUE(columns->GetItem(index)->GetIsMust()) << key;
        }
    }
}

TEST_F(MgrExcelTest, AMissingOrDamagedColumnFileFailsInit) {
    namespace fs = std::filesystem;
    const fs::path file = fs::path(Env.Env.Platform().SubApps.front().RootPath) /
                          "Configs/ColumnInfos/Ulv_YKYJ_GZXJMXB.dat";
    fs::remove(file);
    auto fresh = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
    EXPECT_EQ(fresh->Init(), -1);
    EXPECT_EQ(fresh->GetLastError()->GetErrorCode(), 1000003);
    EXPECT_EQ(fresh->GetLastError()->GetErrorMsg(),
              "[正常工资薪金所得]的列信息配置不存在，请检查系统环境是否完整。");
    framework::SaveStringToFile("not a column file", file.string());
    EXPECT_EQ(fresh->Init(), -1);
    EXPECT_EQ(fresh->GetLastError()->GetErrorMsg(), "[正常工资薪金所得]的列信息配置初始化出错。");
}

TEST_F(MgrExcelTest, ImportReadsTheRowsUnderTheHeaderAndSortsOutTheFailures) {
    const std::string file = Workbook({
        {"正常工资薪金所得导入"},                // title block (row 1)
        HeaderRow(),                             // row 2
        Row(P1, "12.3456", "10", "2019年03月"),  // row 3
        {},                                      // blank: skipped
        Row(P1, "5000"),                         // row 5: the same person again
        Row(P1, "abc", "200"),                   // row 6: letters in an amount
        Row("", "100"),                          // row 7: no certificate number
        Row("110101198501019999", "100"),        // row 8: no such person
    });
    ASSERT_EQ(Import(file), 0) << LastError();
    ASSERT_EQ(Items->GetCount(), 2);
    ASSERT_EQ(Failed->GetCount(), 3);

    auto first = Items->GetTaxItem(0);
    EXPECT_EQ(first->GetSRE(), rtl::Currency::Parse("12.35"));
    EXPECT_EQ(first->GetSDYF(), "201903");
    EXPECT_EQ(first->GetNSRID(), "P1");
    EXPECT_EQ(first->GetPropTextByName("BQZXKC.ZFGJJ"), "10.00");
    EXPECT_EQ(first->GetTagValue("EDITSTATE"), "3");
    EXPECT_EQ(first->GetTagValue("SAVETYPE"), "INSERT");
    EXPECT_EQ(first->GetTagValue("COL_USERCHANGE"), "|GH|XM|SDYF|SRE|BQZXKC.ZFGJJ|");
    // The cells as read: zero-based row, one entry per mapping entry by its position.
    const std::string content = first->GetExcelContent();
    EXPECT_NE(content.find(R"({"ColId":0,"RowId":2,"Value":"G1"})"), std::string::npos) << content;
    EXPECT_NE(content.find(R"({"ColId":1,"RowId":2,"Value":"人员P1"})"), std::string::npos);
    EXPECT_EQ(Items->GetTaxItem(1)->GetSRE(), rtl::Currency::FromInt(5000));
    // A row that fills other columns gets its own list, not the one of the row before.
    EXPECT_EQ(Items->GetTaxItem(1)->GetTagValue("COL_USERCHANGE"), "|GH|XM|SRE|");
    // Every row is marked, not only the first (the later ones take the first one's marks).
    for (auto* list : {Items.Get(), Failed.Get()}) {
        for (int32_t i = 0; i < list->GetCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(list->GetTaxItem(i)->GetTagValue("EDITSTATE"), "3");
            EXPECT_EQ(list->GetTaxItem(i)->GetTagValue("SAVETYPE"), "INSERT");
            EXPECT_EQ(list->GetTaxItem(i)->GetTagValue("STATE"), "1");
        }
    }

    // Failures carry the workbook row the user sees.
    auto letters = Failed->GetTaxItem(0);
    EXPECT_EQ(FirstErrorRowId(letters->GetErrorMsg()), 6);
    const auto entries = ReadErrorEntries(letters->GetErrorMsg());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].PropName, "SRE");
    EXPECT_EQ(entries[0].Message, "数据格式不正确");
    // The row's other columns were still read.
    EXPECT_EQ(letters->GetPropTextByName("BQZXKC.ZFGJJ"), "200.00");
    EXPECT_EQ(ReadErrorEntries(Failed->GetTaxItem(1)->GetErrorMsg())[0].PropName, "ZZHM");
    EXPECT_EQ(FirstErrorRowId(Failed->GetTaxItem(1)->GetErrorMsg()), 7);
    EXPECT_EQ(FirstErrorRowId(Failed->GetTaxItem(2)->GetErrorMsg()), 8);
}

// The user's cancel on the progress view ends the import with the shared text, while the
// heading is sought or while the rows are read.
TEST_F(MgrExcelTest, ACancelledImportAnswersTheCancel) {
    const std::string file = Workbook({HeaderRow(), Row(P1, "100"), Row(P1, "200")});
    // The heading pass sets 3 positions, the row pass one more before its first row.
    for (const int32_t calls : {0, 5}) {
        SCOPED_TRACE(calls);
        auto items = Manager->NewTaxItems();
        auto failed = Manager->NewTaxItems();
        auto view = rtl::MakeRef<testsupport::TCancellingProgressView>(calls);
        EXPECT_EQ(Manager->ImportExcelObjects(file, items.Get(), view.Get(),
                                              Mapping(HeaderRow()), false, failed.Get()),
                  -1);
        EXPECT_EQ(LastError(), framework::ImportCancelledText);
        EXPECT_EQ(items->GetCount(), calls == 0 ? 0 : 1);
    }
}

// An amount is a plain number; thousands separators and a currency sign make the text none.
TEST_F(MgrExcelTest, AmountsArePlainNumbers) {
    struct Case {
        const char* Text;
        const char* Stored;  // nullptr: "数据格式不正确"
    } cases[] = {
        {"1000", "1000.00"}, {"12.345", "12.35"}, {"1e3", "1000.00"}, {".5", "0.50"},
        {" 12 ", "12.00"},   {"1,000", nullptr},  {"￥12", nullptr},  {"12元", nullptr},
        {"1 000", nullptr},  {"0x10", nullptr},   {"nan", nullptr},   {"1e400", nullptr},
    };
    // One month a row: rows of one person and month would be one row.
    TSheet sheet = {HeaderRow()};
    int month = 0;
    for (const auto& c : cases)
        sheet.push_back(Row(P1, c.Text, "", rtl::Format("2019年%.2d月", {++month}).c_str()));
    ASSERT_EQ(Import(Workbook(sheet)), 0) << LastError();
    // What became of each case: the amount stored (its row found by its month) or the error
    // (its row found by the workbook row, the cases starting on row 2).
    std::vector<std::string> outcome(std::size(cases));
    for (int32_t i = 0; i < Items->GetCount(); ++i) {
        auto item = Items->GetTaxItem(i);
        outcome.at(size_t(std::stoi(item->GetSDYF().substr(4)) - 1)) =
            item->GetPropTextByName("SRE");
    }
    for (int32_t i = 0; i < Failed->GetCount(); ++i) {
        const std::string errors = Failed->GetTaxItem(i)->GetErrorMsg();
        for (const auto& entry : ReadErrorEntries(errors))
            outcome.at(size_t(*FirstErrorRowId(errors) - 2)) +=
                entry.PropName + ":" + entry.Message;
    }
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(outcome[i], cases[i].Stored ? cases[i].Stored : "SRE:数据格式不正确")
            << cases[i].Text;
}

TEST_F(MgrExcelTest, AnUnsupportedItemFailsItsRowAndTheImportGoesOn) {
    auto labour = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerLWBC>();
    ASSERT_EQ(labour->Init(), 0) << labour->GetLastError()->GetErrorMsg();
    const std::vector<std::string> header = {"姓名", "证照类型", "证照号码", "所得项目",
                                             "本期收入"};
    auto row = [](const char* item, const char* sre) {
        return std::vector<std::string>{"人员P2", "居民身份证", "110101198501010012", item, sre};
    };
    const std::string file =
        Workbook({header, row("", "1000"), row("正常工资薪金", "1500"), row("", "2000")});
    ASSERT_EQ(labour->ImportExcelObjects(file, Items.Get(), nullptr, Mapping(header, labour.Get()),
                                         false, Failed.Get()),
              0)
        << labour->GetLastError()->GetErrorMsg();
    // An empty item is the general labour remuneration.
    ASSERT_EQ(Items->GetCount(), 2);
    EXPECT_EQ(Items->GetTaxItem(0)->GetSDXM(), "0401");
    EXPECT_EQ(Items->GetTaxItem(1)->GetSRE(), rtl::Currency::FromInt(2000));
    ASSERT_EQ(Failed->GetCount(), 1);
    const auto entries = ReadErrorEntries(Failed->GetTaxItem(0)->GetErrorMsg());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].PropName, "SDXM");
    EXPECT_EQ(entries[0].Message, "[正常工资薪金]为不支持的所得项目。");
    EXPECT_EQ(FirstErrorRowId(Failed->GetTaxItem(0)->GetErrorMsg()), 3);
}

TEST_F(MgrExcelTest, ImportedRowsGoToTheBatchSaveAsNewRows) {
    ASSERT_EQ(Import(Workbook({HeaderRow(), Row(P1, "8000", "500")})), 0) << LastError();
    ASSERT_EQ(Items->GetCount(), 1);
    ASSERT_EQ(Manager->SaveObjects(Items.Get(), "SAVETYPE=INSERT;", nullptr), 0) << LastError();
    auto stored = testenv::LoadAll(*Manager);
    ASSERT_EQ(stored->GetCount(), 1);
    EXPECT_EQ(stored->GetTaxItem(0)->GetSRE(), rtl::Currency::FromInt(8000));
    EXPECT_EQ(stored->GetTaxItem(0)->GetPropTextByName("BQZXKC.ZFGJJ"), "500.00");
}

TEST_F(MgrExcelTest, ReImportMovesCorrectedRowsAndKeepsTheOthersInPlace) {
    TSheet sheet = {HeaderRow(),  Row(P1, "a"), Row(P1, "b"),
                    Row(P1, "c"), Row(P1, "d"), Row(P1, "e")};
    ASSERT_EQ(Import(Workbook(sheet)), 0) << LastError();
    ASSERT_EQ(Failed->GetCount(), 5);
    ASSERT_EQ(Items->GetCount(), 0);

    sheet[2] = Row(P1, "200");
    sheet[4] = Row(P1, "400");
    sheet[5] = Row(P1, "x5");
    ASSERT_EQ(Import(Workbook(sheet), true), 0) << LastError();
    ASSERT_EQ(Items->GetCount(), 2);
    // Rows are read from the last failure to the first.
    EXPECT_EQ(Items->GetTaxItem(0)->GetSRE(), rtl::Currency::FromInt(400));
    EXPECT_EQ(Items->GetTaxItem(1)->GetSRE(), rtl::Currency::FromInt(200));
    ASSERT_EQ(Failed->GetCount(), 3);
    EXPECT_EQ(FirstErrorRowId(Failed->GetTaxItem(0)->GetErrorMsg()), 2);
    EXPECT_EQ(FirstErrorRowId(Failed->GetTaxItem(1)->GetErrorMsg()), 4);
    EXPECT_EQ(FirstErrorRowId(Failed->GetTaxItem(2)->GetErrorMsg()), 6);
    // The last one holds the new content of its row.
    EXPECT_NE(Failed->GetTaxItem(2)->GetExcelContent().find("x5"), std::string::npos);
}

TEST_F(MgrExcelTest, ImportRefusesWorkbooksItCannotUse) {
    // Without a header row holding the key captions there are no rows, and no failure.
    ASSERT_EQ(Import(Workbook({{"甲", "乙"}, {"1", "2"}})), 0) << LastError();
    EXPECT_EQ(Items->GetCount() + Failed->GetCount(), 0);

    EXPECT_EQ(Import((Folder / "missing.xlsx").string()), -1);
    EXPECT_EQ(LastCode(), 1);
    EXPECT_FALSE(LastError().empty());

    const std::string file = Workbook({HeaderRow(), Row(P1, "1")});
    auto mapping = Mapping(HeaderRow());
    struct Case {
        const char* Caption;
        int32_t Code;
        const char* Text;
    };
    for (const Case& c : {Case{"*证照类型", 2002021, "[证照类型]为必导入列，请重新选择。"},
                          Case{"*证照号码", 2002021, "[证照号码]为必导入列，请重新选择。"}}) {
        auto entries = mapping;
        for (auto& e : entries) {
            if (e.Caption == c.Caption) e.ExcelColIndex = -1;
        }
        EXPECT_EQ(
            Manager->ImportExcelObjects(file, Items.Get(), nullptr, entries, false, Failed.Get()),
            -1);
        EXPECT_EQ(LastCode(), c.Code);
        EXPECT_EQ(LastError(), c.Text);
    }
    // A required column without an entry: not the system's template.
    auto entries = mapping;
    std::erase_if(entries, [](const TExcelColumnInfoRec& e) { return e.PropName == "SRE"; });
    EXPECT_EQ(Manager->ImportExcelObjects(file, Items.Get(), nullptr, entries, false, Failed.Get()),
              -1);
    EXPECT_EQ(LastError(), "您选择的文件非系统模板，请下载系统导入模板进行信息填写。");
}

// A workbook as long as a sheet can be (1,048,575 rows) is refused before a row is read: the
// bound's text, no row made, the heap small, the store as it was.
TEST_F(MgrExcelTest, AWorkbookOfAMillionRowsIsRefusedBeforeARowIsRead) {
    const std::string file = (Folder / "million.xlsx").string();
    testsupport::WriteLongWorkbook(file, {HeaderRow()}, 1048575, Row(P1, "8000", "500"));
    auto stored = [&] {
        return Env.Env.Text("select count(*) || ':' || ifnull(sum(SRE), 0) from Ulv_YKYJ_GZXJB");
    };
    const auto before = stored();
    struct Case {
        const char* Name;
        bool ReImport;
    } cases[] = {{"import", false}, {"re-import", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        int32_t result = 0;
        const size_t peak =
            testsupport::HeapPeak([&] { result = Import(file, c.ReImport); }).value_or(0);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(LastCode(), 1);
        EXPECT_EQ(LastError(), "导入文件超过[100000]行，请分批导入。");
        EXPECT_LT(peak, size_t{100} << 20);
        EXPECT_EQ(Items->GetCount() + Failed->GetCount(), 0);
    }
    EXPECT_EQ(stored(), before);
}

// Reads back the first sheet of an exported workbook.
TSheet ReadBack(const std::string& file) {
    TSheet rows;
    auto excel = GlobalVarsExcelService();
    excel->Close();
    EXPECT_TRUE(excel->Open(file)) << excel->GetLastError();
    auto sheet = excel->GetWorkbook()->GetFirstSheet();
    for (int32_t r = 0; r < sheet->GetRowCount(); ++r) {
        std::vector<std::string> row;
        for (int32_t c = 0; c < sheet->GetColCount(); ++c) row.push_back(sheet->GetCellText(c, r));
        rows.push_back(row);
    }
    excel->Close();
    return rows;
}

// The column of a caption in a sheet's first row.
int32_t ColumnOf(const TSheet& sheet, std::string_view caption) {
    for (size_t c = 0; c < sheet[0].size(); ++c) {
        if (sheet[0][c] == caption) return static_cast<int32_t>(c);
    }
    ADD_FAILURE() << caption;
    return 0;
}

TEST_F(MgrExcelTest, ExportWritesMonthsAsTextAndAmountsAsNumbers) {
    auto row = TItemMgrEnv::NewRow(*Manager, "0101", "P1");
    row->SetPropTextByName("SRE", "1234.5");
    row->SetErrorMsg(R"([{"ErrorMsg":"甲","Type":"Error"},{"ErrorMsg":"乙","Type":"Hint"}])");
    auto info = Manager->NewExportInfo();
    info->GetItems()->Add(rtl::Query<rtl::IInterface>(row));
    info->SetFileType(1);
    info->SetFileName((Folder / "export.xlsx").string());
    ASSERT_EQ(Manager->ExportObjects(info.Get(), nullptr), 0) << LastError();
    EXPECT_EQ(LastCode(), 1);
    EXPECT_EQ(LastError(), "成功导出1条信息。");
    EXPECT_EQ(std::filesystem::status(info->GetFileName()).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    TSheet sheet = ReadBack(info->GetFileName());
    ASSERT_EQ(sheet.size(), 2u);
    EXPECT_EQ(sheet[1][ColumnOf(sheet, "所得月份")], "2019年03月");
    EXPECT_EQ(sheet[1][ColumnOf(sheet, "*本期收入")], "1234.5");
    EXPECT_EQ(sheet[1][ColumnOf(sheet, "*证照类型")], "居民身份证");
    {
        auto excel = GlobalVarsExcelService();
        ASSERT_TRUE(excel->Open(info->GetFileName()));
        auto cell = excel->GetWorkbook()->GetFirstSheet();
        EXPECT_DOUBLE_EQ(cell->GetAsFloat(ColumnOf(sheet, "*本期收入"), 1), 1234.5);
        excel->Close();
    }

    ASSERT_EQ(Manager->ExportErrorObjects(info.Get(), nullptr), 0) << LastError();
    sheet = ReadBack(info->GetFileName());
    EXPECT_EQ(sheet[0][0], "错误详情");
    EXPECT_EQ(sheet[1][0], "1、甲;2、乙;");
    EXPECT_EQ(sheet[0][1], "工号");

    info->SetFileType(2);
    EXPECT_EQ(Manager->ExportObjects(info.Get(), nullptr), -1);
    EXPECT_EQ(LastError(), "不支持该类型文件的导出。");
    info->GetItems()->Clear();
    info->SetFileType(1);
    EXPECT_EQ(Manager->ExportObjects(info.Get(), nullptr), -1);
    EXPECT_EQ(LastError(), "没有可处理的数据！");
}

// Stored wage rows of P1 loaded back, for the whole-column edit.
class MgrModifyColumnTest : public MgrExcelTest {
protected:
    rtl::Ref<IUlv_YKYJ_TaxItems> StoredRows(std::initializer_list<const char*> amounts) {
        auto rows = Manager->NewTaxItems();
        int day = 1;
        for (const char* amount : amounts) {
            auto row = TItemMgrEnv::NewRow(*Manager, "0101", "P1");
            row->SetPropTextByName("SRE", amount);
            // Each row its own period, so that the rows are distinct.
            row->SetQSRQ(rtl::EncodeDate(2019, 3, day));
            row->SetZZRQ(rtl::EncodeDate(2019, 3, day));
            ++day;
            row->Calc("");
            rows->AddTaxItem(row);
        }
        EXPECT_EQ(Manager->SaveObjects(rows.Get(), "SAVETYPE=INSERT;", nullptr), 0) << LastError();
        return testenv::LoadAll(*Manager);
    }

    std::string Report() {
        EXPECT_EQ(LastCode(), 2);
        return rtl::FromGbk(framework::LoadStringFromFile(LastError()));
    }
};

TEST_F(MgrModifyColumnTest, MultiplyingTurns100Into150AndSaves) {
    auto rows = StoredRows({"100", "200"});
    ASSERT_EQ(rows->GetCount(), 2);
    ASSERT_EQ(Manager->ModifyEntireColumn(rows.Get(), "×", "*本期收入", "1.5", nullptr), 0)
        << LastError();
    const std::string report = Report();
    EXPECT_NE(report.find("共处理[2]条信息，其中成功编辑[2]条。"), std::string::npos) << report;
    auto stored = testenv::LoadAll(*Manager);
    ASSERT_EQ(stored->GetCount(), 2);
    EXPECT_EQ(stored->GetTaxItem(0)->GetSRE(), rtl::Currency::FromInt(150));
    EXPECT_EQ(stored->GetTaxItem(1)->GetSRE(), rtl::Currency::FromInt(300));
}

TEST_F(MgrModifyColumnTest, ARowThatFailsItsChecksKeepsItsValue) {
    auto rows = StoredRows({"100", "200"});
    // 150 of housing fund on an income of 100 fails the row; 200 passes.
    ASSERT_EQ(Manager->ModifyEntireColumn(rows.Get(), "=", "住房公积金", "150", nullptr), 0)
        << LastError();
    const std::string report = Report();
    EXPECT_NE(report.find("共处理[2]条信息，其中成功编辑[1]条。"), std::string::npos) << report;
    EXPECT_NE(report.find("提示 姓名："), std::string::npos) << report;
    auto stored = testenv::LoadAll(*Manager);
    ASSERT_EQ(stored->GetCount(), 2);
    EXPECT_EQ(stored->GetTaxItem(0)->GetPropTextByName("BQZXKC.ZFGJJ"), "0.00");
    EXPECT_EQ(stored->GetTaxItem(1)->GetPropTextByName("BQZXKC.ZFGJJ"), "150.00");
}

TEST_F(MgrModifyColumnTest, OperatorsAndColumnsThatDoNotFit) {
    auto rows = StoredRows({"100"});
    // An empty divisor counts as 1.
    ASSERT_EQ(Manager->ModifyEntireColumn(rows.Get(), "÷", "*本期收入", "", nullptr), 0)
        << LastError();
    EXPECT_EQ(rows->GetTaxItem(0)->GetSRE(), rtl::Currency::FromInt(100));
    // A text column takes no arithmetic: the row is reported and left.
    ASSERT_EQ(Manager->ModifyEntireColumn(rows.Get(), "＋", "备注", "1", nullptr), 0);
    EXPECT_NE(Report().find("不支持的操作[＋]。"), std::string::npos);
    // A divisor of zero fails the whole edit and saves nothing.
    EXPECT_EQ(Manager->ModifyEntireColumn(rows.Get(), "÷", "*本期收入", "0", nullptr), -1);
    EXPECT_EQ(LastCode(), 1000001);
    EXPECT_EQ(testenv::LoadAll(*Manager)->GetTaxItem(0)->GetSRE(), rtl::Currency::FromInt(100));

    EXPECT_EQ(Manager->ModifyEntireColumn(rows.Get(), "=", "无此列", "1", nullptr), -1);
    EXPECT_EQ(LastCode(), 2002041);
    EXPECT_EQ(LastError(), "列[无此列]不存在，请检查。");
    auto none = Manager->NewTaxItems();
    EXPECT_EQ(Manager->ModifyEntireColumn(none.Get(), "=", "备注", "1", nullptr), 6);
    EXPECT_EQ(LastError(), "没有可处理的数据！");
}

TEST_F(MgrExcelTest, TheTemplateIsCopiedWhereTheUserChooses) {
    namespace fs = std::filesystem;
    auto& ui = Env.Env.UI();
    ui.Clear();
    // The fixture client's help folder holds no template yet.
    EXPECT_EQ(Manager->DownLoadTemplet(), -1);
    ASSERT_EQ(ui.Records().size(), 1u);
    EXPECT_EQ(ui.Records()[0].Text, "模板文件不存在！");

    const std::string name = "综合所得预扣预缴-正常工资薪金所得.xls";
    const fs::path help = fs::path(Env.Env.Platform().SubApps.front().RootPath) / "Help/zy";
    fs::create_directories(help);
    fs::copy_file(buildpaths::BuildPath("install") / "AppModules/UlvKHD/Help/zy" / name,
                  help / name, fs::copy_options::overwrite_existing);
    // Cancelling the dialog does nothing else.
    ui.Clear();
    EXPECT_EQ(Manager->DownLoadTemplet(), 0);
    ASSERT_EQ(ui.Records().size(), 1u);
    EXPECT_EQ(ui.Records()[0].Text, "正常工资薪金所得.xls");
    EXPECT_EQ(ui.Records()[0].Filter, "导出EXCEL文件（*.xls）|*.xls");

    ui.Clear();
    ui.QueueText((Folder / "mine").string());
    EXPECT_EQ(Manager->DownLoadTemplet(), 0);
    EXPECT_EQ(ui.Records().back().Text, "模板下载成功");
    ASSERT_TRUE(fs::exists(Folder / "mine.xls"));
    // The template is the import's workbook: its header row holds the required captions.
    const TSheet sheet = ReadBack((Folder / "mine.xls").string());
    ASSERT_FALSE(sheet.empty());
    for (const char* caption : {"*姓名", "*证照类型", "*证照号码", "*本期收入"}) {
        EXPECT_NE(std::find(sheet[0].begin(), sheet[0].end(), caption), sheet[0].end()) << caption;
    }
}

}  // namespace
}  // namespace withholdcore
