// The column mapping: the stored value, the header hash, and the dialog driven through
// GetExcelRoleText over the wage manager's columns and its shipped template.
#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>
#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "rtl/Text.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "viewlib/import/f_FrmImportExcelRole.h"
#include "viewlib/import/tests/ImportTestEnv.h"

namespace withholdview::import {
namespace {

using testenv::TSheet;

// Checks how the columns of a workbook are matched to the wage manager's properties and how that
// match is remembered. The first two tests call the storage format and the header hash directly;
// the others build a workbook in a temporary folder and pass it to GetExcelRoleText or to the
// controller behind the dialog. No user is needed, because the runner calls a test's script while
// the dialog is shown and returns the dialog's result. A confirmed mapping lives in the user
// configuration under the hash of its header, so a test of the remembered mapping must first save
// or write one in the same environment.
TEST(StoredMappingTest, ReadsJsonAndTheEarlierFormWithinBounds) {
    TExcelColumnInfoRecs records(2);
    records[0] = {"XM", "姓 名", 1, "*姓名", true, "张伟"};
    // This caption holds a comma, quotes and a pipe, the characters that structure the earlier
    // text form. It must come back unchanged, so the writer cannot simply join the fields.
    records[1] = {"BZ", "备注,\"说明\"|", -1, "备注", false, ""};
    const auto back = ReadStoredMapping(WriteStoredMapping(records));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].PropName, "XM");
    EXPECT_EQ(back[0].ExcelCaption, "姓 名");
    EXPECT_EQ(back[0].Caption, "*姓名");
    EXPECT_TRUE(back[0].Required && back[0].Full);
    EXPECT_EQ(back[1].ExcelCaption, "备注,\"说明\"|");
    EXPECT_FALSE(back[1].Required);

    // In the earlier form a pipe ends an entry and commas part its four fields: property, workbook
    // caption, template caption and flag. An entry that does not yield all four keeps its property
    // but is not Full, so its workbook caption is not used. Text of a wrong shape or beyond a
    // limit gives no entries and no failure.
    struct TCase {
        const char* Name;
        std::string Text;
        std::vector<std::string> Props;  // "prop:excelCaption" of full entries, "prop" of others
    } cases[] = {
        {"earlier form", "XM,姓名,*姓名,1|ZZHM,身份证号,*证照号码,1", {"XM:姓名", "ZZHM:身份证号"}},
        // The earlier writer quoted the whole entry; read back, the blank splits its fields.
        {"earlier form, a blank splits an entry", "\"XM,姓 名,*姓名,1\"|GH,工号,工号,0",
         {"XM", "GH:工号"}},
        {"json entry of another length keeps its property", R"([["XM","姓名"],["GH","工号","工号","0"]])",
         {"XM", "GH:工号"}},
        {"json that is no array of arrays", R"([{"XM":1},"GH"])", {}},
        {"json nested too deep", std::string(200, '[') + std::string(200, ']'), {}},
        {"empty", "", {}},
        {"too long", "[" + std::string(MaxStoredMappingBytes, ' ') + "]", {}},
        {"an entry text over the bound", "[[\"" + std::string(2000, 'A') + "\",\"a\",\"b\",\"1\"]]",
         {}},
    };
    // Each result is folded to one string, so a single comparison checks the number of entries,
    // their order and whether each is full.
    for (const auto& c : cases) {
        std::vector<std::string> got;
        for (const auto& e : ReadStoredMapping(c.Text))
            got.push_back(e.Full ? e.PropName + ":" + e.ExcelCaption : e.PropName);
        EXPECT_EQ(got, c.Props) << c.Name;
    }
}

TEST(HeaderHashTest, TrimmedCellsWithoutStarsOverGbkBytes) {
    // An empty header hashes to 0, which is also the starting value. Each byte then multiplies the
    // value by 131 and adds itself, so "ab" gives 97 * 131 + 98 = 12805.
    EXPECT_EQ(HeaderHash({}), 0u);
    EXPECT_EQ(HeaderHash({"a"}), 97u);
    EXPECT_EQ(HeaderHash({"ab"}), 97u * 131u + 98u);
    // Outer blanks and the star are dropped and the cells run together without a separator, so two
    // cells hash like one cell with the joined text. A blank inside a caption still counts, as the
    // next check shows.
    EXPECT_EQ(HeaderHash({" *姓名 ", "工号"}), HeaderHash({"姓名工号"}));
    EXPECT_NE(HeaderHash({"姓 名"}), HeaderHash({"姓名"}));
    EXPECT_NE(HeaderHash({"工号", "姓名"}), HeaderHash({"姓名", "工号"}));
    // Over the GBK bytes: 姓 is D0 D5 there.
    EXPECT_EQ(HeaderHash({"姓"}), 0xD0u * 131u + 0xD5u);
}

class MappingTest : public ::testing::Test {
protected:
    // The members are built before this body runs, in the order of their declaration, so Init
    // finds the environment in place. EXPECT is used because a fatal assertion cannot stand in a
    // constructor.
    MappingTest() { EXPECT_EQ(Wage->Init(), 0); }

    std::string Template() const {
        return testenv::TImportEnv::HelpPath() + "zy/综合所得预扣预缴-正常工资薪金所得.xls";
    }
    // Reads the captions from the shipped template, so the tests follow it when its columns
    // change. The workbook service comes from the global variables, hence the Close before opening
    // and again after reading. GetCellText takes the column first, then the row.
    std::vector<std::string> TemplateHeader() {
        auto excel = framework::GetGlobalVars()->GetExcelService();
        excel->Close();
        EXPECT_TRUE(excel->Open(Template()));
        std::vector<std::string> header;
        auto sheet = excel->GetCells();
        for (int32_t c = 0; c < sheet->GetColCount(); ++c)
            header.push_back(sheet->GetCellText(c, 0));
        excel->Close();
        return header;
    }
    // Leaves the mapping in Records for the checks that follow, also when the dialog was rejected.
    // The error text is handed out whatever the result, but only to a caller that asks for it.
    bool Run(const std::string& file, std::string* error = nullptr) {
        std::string text;
        const bool ok = GetExcelRoleText(file, "0101", Wage->GetColumnInfos().Get(), Records, text,
                                         nullptr, Template());
        if (error) *error = text;
        return ok;
    }
    // Returns the first record of the property, or null. The pointer goes into Records, so it must
    // not be kept across another Run or a clear.
    const TExcelColumnInfoRec* Record(const std::string& prop) const {
        for (const auto& r : Records)
            if (r.PropName == prop) return &r;
        return nullptr;
    }
    // Searches by the template's caption in grid column 1, where required fields carry their star.
    // A missing caption gives -1, for which topLevelItem returns null.
    static int RowOf(QTreeWidget* grid, const QString& caption) {
        for (int i = 0; i < grid->topLevelItemCount(); ++i)
            if (grid->topLevelItem(i)->text(1) == caption) return i;
        return -1;
    }
    // Chooses a text in the Excel column of a grid row, as the editor's list does.
    static void Choose(TfrmImportExcelRole& form, int row, const QString& text) {
        // The click on column 2 has to come first, since it provides the editor that EditLink
        // returns. EndEdit commits the text, and the event loop then runs once so that pending
        // updates reach the grid. A failed assertion leaves this helper only, not the calling
        // script.
        form.VSTDataViewClick(row, 2);
        ASSERT_TRUE(form.EditLink() && form.EditLink()->Search());
        form.EditLink()->Search()->SetText(text);
        ASSERT_TRUE(form.EditLink()->EndEdit());
        QApplication::processEvents();
    }

    // Declared first, so that it is built before the manager and destroyed after it.
    testenv::TImportEnv Env;
    testenv::TScriptedRunner Runner;
    rtl::Ref<withholdcore::TUlv_YKYJ_TaxItemManagerGZXJ> Wage =
        rtl::MakeRef<withholdcore::TUlv_YKYJ_TaxItemManagerGZXJ>();
    TExcelColumnInfoRecs Records;
};

// Captions that differ from the template's. Their positions are used as expected column indexes
// below: 证件类型 is 2, 应发 工资 is 4 and 说明 is 5. The blank in 应发 工资 must survive saving, and 说明 has no
// automatic match, so it has to be chosen by hand.
const std::vector<std::string> OtherHeader = {"工号", "姓名", "证件类型", "身份证号", "应发 工资",
                                              "说明"};
const std::vector<std::string> OtherRow = {"G001", "张伟", "居民身份证", "110101198501010011",
                                           "8500.25", "补发"};

TEST_F(MappingTest, TheStandardTemplateOpensNoDialog) {
    const auto header = TemplateHeader();
    // Filler for each column; only the name in column 1 gets a telling value, which must return as
    // the sample of XM.
    std::vector<std::string> row(header.size(), "1");
    row[1] = "张伟";
    const std::string file = Env.Workbook({header, row});
    ASSERT_TRUE(Run(file));
    EXPECT_EQ(Runner.Calls, 0);
    ASSERT_EQ(Records.size(), header.size());
    ASSERT_TRUE(Record("XM"));
    EXPECT_EQ(Record("XM")->ExcelColIndex, 1);
    EXPECT_EQ(Record("XM")->ExcelCaption, header[1]);
    EXPECT_EQ(Record("XM")->SampleValue, "张伟");
    EXPECT_TRUE(Record("XM")->IsMust);
    // The same columns in another order are another header.
    auto swapped = header;
    // Only the header cells change places. That is enough to lose the standard match, so the
    // dialog appears, and rejecting it makes Run return false.
    std::swap(swapped[0], swapped[1]);
    Runner.Script = [](QDialog& d) { d.reject(); };
    EXPECT_FALSE(Run(Env.Workbook({swapped, row}, "swapped.xlsx")));
    EXPECT_EQ(Runner.Calls, 1);
}

TEST_F(MappingTest, ProposalsRequiredFieldsSavingAndTheConfirmedMappingAgain) {
    const std::string file = Env.Workbook({OtherHeader, OtherRow});
    // Runs inside Run, after the dialog is shown and before its result is read. There is no modal
    // loop, so the script can go on after a refused click and try again.
    Runner.Script = [&](QDialog& d) {
        auto& form = static_cast<TfrmImportExcelRole&>(d);
        EXPECT_EQ(form.windowTitle().isEmpty() ? form.lblSysTitle->text() : form.windowTitle(),
                  QStringLiteral("导入规则设置"));
        EXPECT_EQ(form.lblCaption->text().toStdString(), CaptionAutoMatch);
        auto* grid = form.VSTDataView;
        const int name = RowOf(grid, QStringLiteral("*姓名"));
        ASSERT_GE(name, 0);
        EXPECT_EQ(grid->topLevelItem(name)->text(2), QStringLiteral("姓名"));
        EXPECT_EQ(grid->topLevelItem(name)->text(3), QStringLiteral("张伟"));
        const int income = RowOf(grid, QStringLiteral("*本期收入"));
        EXPECT_EQ(grid->topLevelItem(income)->text(2), QStringLiteral("应发 工资"));
        EXPECT_EQ(grid->topLevelItem(income)->text(3), QStringLiteral("8500.25"));
        EXPECT_EQ(grid->topLevelItem(RowOf(grid, QStringLiteral("备注")))->text(2),
                  QStringLiteral("<空>"));
        // "<空>" on a required field keeps the dialog with the red list.
        const int kind = RowOf(grid, QStringLiteral("*证照类型"));
        // Takes away a match the program had found. Next must then refuse and list just this
        // field, because the other required fields are still matched.
        Choose(form, kind, QStringLiteral("<空>"));
        EXPECT_EQ(grid->topLevelItem(kind)->text(2), QStringLiteral("<空>"));
        form.btnNext->click();
        EXPECT_NE(form.result(), QDialog::Accepted);
        EXPECT_EQ(form.lblCaption->text().toStdString(), CaptionRequired);
        EXPECT_TRUE(form.lblRedFields->isVisible());
        EXPECT_EQ(form.lblRedFields->text(), QStringLiteral("【*证照类型】"));
        Choose(form, kind, QStringLiteral("证件类型"));
        Choose(form, RowOf(grid, QStringLiteral("备注")), QStringLiteral("说明"));
        form.btnNext->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    };
    ASSERT_TRUE(Run(file));
    EXPECT_EQ(Runner.Calls, 1);
    ASSERT_TRUE(Record("ZZLX") && Record("BZ") && Record("SRE"));
    EXPECT_EQ(Record("ZZLX")->ExcelColIndex, 2);
    EXPECT_EQ(Record("BZ")->ExcelColIndex, 5);
    EXPECT_EQ(Record("BZ")->SampleValue, "补发");
    // The decimal hash is both the value stored as the last import of "0101" and the key of the
    // mapping in its own section.
    const std::string hash = std::to_string(HeaderHash(OtherHeader));
    auto config = testenv::TImportEnv::UserConfig();
    EXPECT_EQ(config->ReadValue("0101", LastImportKey, ""), hash);
    EXPECT_FALSE(config->ReadValue(MappingSection, hash, "").empty());

    // The same header again: the confirmed mapping, the caption with a blank included;
    // "重新设置" goes back to the automatic match.
    const auto saved = Records;
    Records.clear();
    // Unlike the standard template, a remembered mapping still opens the dialog, so this script
    // runs as well and the call count reaches 2.
    Runner.Script = [&](QDialog& d) {
        auto& form = static_cast<TfrmImportExcelRole&>(d);
        EXPECT_EQ(form.lblCaption->text().toStdString(), CaptionLastMapping);
        auto* grid = form.VSTDataView;
        EXPECT_EQ(grid->topLevelItem(RowOf(grid, QStringLiteral("备注")))->text(2),
                  QStringLiteral("说明"));
        EXPECT_EQ(grid->topLevelItem(RowOf(grid, QStringLiteral("*本期收入")))->text(2),
                  QStringLiteral("应发 工资"));
        form.btnReSet->click();
        EXPECT_EQ(form.lblCaption->text().toStdString(), CaptionAutoMatch);
        EXPECT_EQ(grid->topLevelItem(RowOf(grid, QStringLiteral("备注")))->text(2),
                  QStringLiteral("<空>"));
        d.reject();
    };
    // The file name differs while the header is the same, which shows that the mapping is found by
    // header and not by file.
    EXPECT_FALSE(Run(Env.Workbook({OtherHeader, OtherRow}, "again.xlsx")));
    EXPECT_EQ(Runner.Calls, 2);
}

// The wage rows carry the year's cumulative deductions: captions with or without "累计" and
// "支出" are proposed for them.
struct TDeductionCaption {
    const char* Workbook;  // the workbook's caption
    const char* Prop;
    const char* Column;  // the wage row's caption in the dialog
};
// The third row needs both adjustments: 支出 is dropped from 住房贷款利息支出 and 累计 put in front to reach
// 累计住房贷款利息. The first row matches as it stands.
const TDeductionCaption DeductionCaptions[] = {
    {"累计子女教育", "LJZXFJKC.ZNJYZC", "累计子女教育"},
    {"赡养老人", "LJZXFJKC.SYLRZC", "累计赡养老人"},
    {"住房贷款利息支出", "LJZXFJKC.ZFDKLXZC", "累计住房贷款利息"},
    {"累计住房租金支出", "LJZXFJKC.ZFZJZC", "累计住房租金"},
    {"继续教育", "LJZXFJKC.JXJYZC", "累计继续教育"},
};

TEST_F(MappingTest, CumulativeDeductionCaptionsAreProposed) {
    // The deduction columns are appended to the usual header, so they take the indexes 6 to 10 and
    // the required fields stay matched. That is why Next succeeds without any choice.
    auto header = OtherHeader;
    auto row = OtherRow;
    for (const auto& c : DeductionCaptions) {
        header.push_back(c.Workbook);
        row.push_back("1000");
    }
    Runner.Script = [&](QDialog& d) {
        auto& form = static_cast<TfrmImportExcelRole&>(d);
        auto* grid = form.VSTDataView;
        for (const auto& c : DeductionCaptions) {
            const int at = RowOf(grid, QString::fromUtf8(c.Column));
            // A failure here returns from the script before Next is clicked. The dialog is then
            // not accepted, and the assertion on Run fails too.
            ASSERT_GE(at, 0) << c.Prop;
            EXPECT_EQ(grid->topLevelItem(at)->text(2).toStdString(), c.Workbook) << c.Prop;
            EXPECT_EQ(grid->topLevelItem(at)->text(3), QStringLiteral("1000")) << c.Prop;
        }
        form.btnNext->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    };
    ASSERT_TRUE(Run(Env.Workbook({header, row})));
    EXPECT_EQ(Runner.Calls, 1);
    for (const auto& c : DeductionCaptions) {
        ASSERT_TRUE(Record(c.Prop)) << c.Prop;
        EXPECT_EQ(Record(c.Prop)->ExcelColIndex,
                  std::find(header.begin(), header.end(), c.Workbook) - header.begin())
            << c.Prop;
    }
}

TEST_F(MappingTest, ControllerWithoutWindow) {
    const std::string file = Env.Workbook({OtherHeader, OtherRow});
    auto columns = Wage->GetColumnInfos();
    std::string error;
    TExcelRoleController first;
    ASSERT_TRUE(first.InitConfigForm(file, "0101", columns.Get(), Records, error, nullptr,
                                     Template()));
    EXPECT_FALSE(first.IsStandard());
    EXPECT_EQ(first.CaptionLine(), CaptionAutoMatch);
    EXPECT_EQ(first.HeaderRow(), 0);
    EXPECT_EQ(first.ExampleRow(), 1);
    EXPECT_EQ(first.HeaderTexts(), OtherHeader);
    // CommitCell takes the index of a record, not of a workbook column, so the record of ZZLX is
    // looked up first. If it is missing, kind ends at the size and the assertion stops the test.
    size_t kind = 0;
    while (kind < Records.size() && Records[kind].PropName != "ZZLX") ++kind;
    ASSERT_LT(kind, Records.size());
    EXPECT_EQ(Records[kind].ExcelColIndex, 2);
    // Both the empty choice and a text that is not in the header are taken by CommitCell and set
    // the column to -1; it is CheckRequired that then fails. The valid caption comes last, so the
    // mapping saved below is complete.
    struct TCase {
        const char* Chosen;
        int Column;
        bool Passes;
    } cases[] = {{"<空>", -1, false}, {"不是表头", -1, false}, {"证件类型", 2, true}};
    for (const auto& c : cases) {
        EXPECT_TRUE(first.CommitCell(kind, c.Chosen));
        EXPECT_EQ(Records[kind].ExcelColIndex, c.Column) << c.Chosen;
        EXPECT_EQ(first.CheckRequired(), c.Passes) << c.Chosen;
    }
    // The last check passed, yet the list still names the field of the failed check before it.
    EXPECT_EQ(first.RedFields(), "【*证照类型】");
    EXPECT_EQ(Records[kind].SampleValue, "居民身份证");
    // An index equal to the size is one past the last record and is refused.
    EXPECT_FALSE(first.CommitCell(Records.size(), "证件类型"));
    // Without this the second controller would find no mapping for the header and would show the
    // automatic match.
    first.SaveMapping();

    TExcelColumnInfoRecs again;
    TExcelRoleController second;
    ASSERT_TRUE(second.InitConfigForm(file, "0101", columns.Get(), again, error, nullptr,
                                      Template()));
    EXPECT_EQ(second.CaptionLine(), CaptionLastMapping);
    ASSERT_EQ(again.size(), Records.size());
    for (size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i].PropName, Records[i].PropName);
        EXPECT_EQ(again[i].ExcelColIndex, Records[i].ExcelColIndex) << again[i].PropName;
        EXPECT_EQ(again[i].SampleValue, Records[i].SampleValue) << again[i].PropName;
    }
}

TEST_F(MappingTest, StoredEntriesAreCheckedAgainstTheTemplate) {
    const std::string hash = std::to_string(HeaderHash(OtherHeader));
    auto config = testenv::TImportEnv::UserConfig();
    config->WriteValue("0101", LastImportKey, hash);
    // The stored text holds a property that gets no record, NSRID, a flag of 0 for the required
    // name, and a caption that is not in the header. The JSON text also names XM twice; the first
    // entry counts, so its column is 1 (姓名) and not 0 (工号).
    struct TCase {
        const char* Name;
        std::string Stored;
    } cases[] = {
        {"json", R"([["NSRID","姓名","系统编号","0"],["XM","姓名","*姓名","0"],)"
                 R"(["XM","工号","*姓名","1"],["BZ","不在表头","备注","0"]])"},
        {"earlier form", "NSRID,姓名,系统编号,0|XM,姓名,*姓名,0|BZ,不在表头,备注,0"},
    };
    for (const auto& c : cases) {
        config->WriteValue(MappingSection, hash, c.Stored);
        Records.clear();
        Runner.Script = [](QDialog& d) { d.reject(); };
        // The result does not matter here. The script rejects the dialog, but the records have
        // been filled by then.
        Run(Env.Workbook({OtherHeader, OtherRow}));
        EXPECT_FALSE(Record("NSRID")) << c.Name;
        ASSERT_TRUE(Record("XM")) << c.Name;
        EXPECT_EQ(Record("XM")->ExcelColIndex, 1) << c.Name;
        // Caption and must-flag are the template's.
        EXPECT_TRUE(Record("XM")->IsMust) << c.Name;
        ASSERT_TRUE(Record("BZ")) << c.Name;
        EXPECT_EQ(Record("BZ")->ExcelColIndex, -1) << c.Name;
        // Every importable column of the template has its record, once.
        EXPECT_TRUE(Record("ZZHM")) << c.Name;
        int names = 0;
        // Adds 1 for each record of XM, so a duplicate taken over from the stored text would give
        // 2.
        for (const auto& r : Records) names += r.PropName == "XM";
        EXPECT_EQ(names, 1) << c.Name;
    }
}

TEST_F(MappingTest, WorkbooksWithoutHeaderOrRows) {
    std::string error;
    // The message names the column it misses: 姓名 for a header without a name. A good header with
    // no data row gets the same sentence with 证照号码. Neither these files nor a missing one may open
    // the dialog.
    EXPECT_FALSE(Run(Env.Workbook({{"甲", "乙"}, {"1", "2"}}), &error));
    EXPECT_EQ(error, "所选文件缺少[姓名]列或无数据行，请确认导入文件是否采用了系统内置模板！");
    EXPECT_FALSE(Run(Env.Workbook({OtherHeader}), &error));
    EXPECT_EQ(error, "所选文件缺少[证照号码]列或无数据行，请确认导入文件是否采用了系统内置模板！");
    EXPECT_FALSE(Run((Env.Folder / "missing.xlsx").string(), &error));
    EXPECT_EQ(Runner.Calls, 0);
}

}  // namespace
}  // namespace withholdview::import
