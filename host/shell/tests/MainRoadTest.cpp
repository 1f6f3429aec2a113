// The main road of a new user, through the real host and the real plug-ins against the demo tax
// server: the company registers, persons are added and submitted, the month's wages are entered
// and imported, the tax is calculated and the month declared. Every window on the way is saved
// into <build>/screens/ as mainroad_*.png.
#include <gtest/gtest.h>

#include "QtShellApp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../EmbeddedServer.h"
#include "../HostApp.h"
#include "../MainFrame.h"
#include "../ShellPlatformManager.h"
#include "DemoHost.h"
#include "RoadDialogs.h"
#include "RoadFigures.h"
#include "host/IPlatformPortal.h"
#include "host/install/BuiltParts.h"
#include "host/install/HostInstall.h"
#include "host/install/VendorInstall.h"
#include "svclib/HttpClient.h"
#include "testing/ErrorChannel.h"
#include "testing/FixtureInstall.h"
#include "testing/Screenshot.h"
#include "testing/ViewFixture.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"
#include "workbook/Writer.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using namespace qttest::figures;

// --- what the road enters

struct TPerson {
    const char* Name;
    const char* First17;
    std::string Id() const { return std::string(First17) + testsupport::IdCheckChar(First17); }
};

// Three persons at home, employed since 2020, so that every month of the year counts.
const TPerson Persons[] = {{"李明轩", "11010519850612001"},
                           {"王雅琴", "31011519900815002"},
                           {"陈国华", "44030519781103003"}};

// --- the month's tax, worked by hand

// The company declared the earlier months of the year elsewhere, so the tax authority answers
// their sums when the month is calculated. Each earlier month carries the same income and
// pension (special deduction) of a person; the income month holds what the road enters (the
// editor's row with its pension, the workbook's rows without one). Amounts in cents.
struct TPayroll {
    const TPerson* Person;
    int64_t EarlierIncome, EarlierPension;
    int64_t Income, Pension;
};
const TPayroll Payroll[] = {{&Persons[0], 1200000, 80000, 1200000, 80000},
                            {&Persons[1], 950050, 0, 950050, 0},
                            {&Persons[2], 1500000, 120000, 1500000, 0}};

// The cumulative taxable income of a person's months 1..months, `months` of them earlier ones.
int64_t TaxableOfEarlier(const TPayroll& p, int months) {
    return std::max<int64_t>(0, months * (p.EarlierIncome - p.EarlierPension - BasicDeduction));
}

// What the calculation must give for income month `month` (1-12) of a person employed all year.
TWorkedTax WorkedTax(const TPayroll& p, int month) {
    return WorkTax((month - 1) * p.EarlierIncome + p.Income, month,
                   (month - 1) * p.EarlierPension + p.Pension, 0,
                   CumulativeTax(TaxableOfEarlier(p, month - 1)));
}

// The figures of November, worked by hand (yuan):
//
//          累计收入额 减除费用 专项扣除 应纳税所得额 税率 速算扣除 应纳税额 已预缴 应补(退)
// 李明轩    132000.00 55000.00  8800.00     68200.00  10%  2520.00  4300.00 3680.00   620.00
// 王雅琴    104505.50 55000.00     0.00     49505.50  10%  2520.00  2430.55 1980.50   450.05
// 陈国华    165000.00 55000.00 12000.00     98000.00  10%  2520.00  7280.00 6280.00  1000.00
//
// e.g. 李明轩: 11 x 12000 = 132000; 132000 - 11 x 5000 - 11 x 800 = 68200, at 10% less 2520 =
// 4300; the ten earlier months: 10 x (12000 - 800 - 5000) = 62000 -> 6200 - 2520 = 3680 paid;
// 4300 - 3680 = 620 to withhold. 陈国华 had 1200 pension a month before, none this month.
constexpr TWorkedTax November[] = {
    {13200000, 5500000, 880000, 0, 6820000, 10, 252000, 430000, 368000, 62000},
    {10450550, 5500000, 0, 0, 4950550, 10, 252000, 243055, 198050, 45005},
    {16500000, 5500000, 1200000, 0, 9800000, 10, 252000, 728000, 628000, 100000}};

// After the first calculation the month is corrected in the report fill: 王雅琴's income typed
// into its cell (10000.00 for 9500.50) and 陈国华's pension of the month entered (1200.00).
const TPayroll Corrected[] = {Payroll[0],
                              {&Persons[1], 950050, 0, 1000000, 0},
                              {&Persons[2], 1500000, 120000, 1500000, 120000}};

// November once corrected (yuan); 李明轩 as before:
//
//          累计收入额 减除费用 专项扣除 应纳税所得额 税率 速算扣除 应纳税额 已预缴 应补(退)
// 王雅琴    105005.00 55000.00     0.00     50005.00  10%  2520.00  2480.50 1980.50   500.00
// 陈国华    165000.00 55000.00 13200.00     96800.00  10%  2520.00  7160.00 6280.00   880.00
//
// 王雅琴: 10 x 9500.50 + 10000 = 105005; less 55000 = 50005, at 10% less 2520 = 2480.50;
// 2480.50 - 1980.50 paid = 500. 陈国华: 11 x 1200 = 13200 pension; 165000 - 55000 - 13200 =
// 96800 -> 9680 - 2520 = 7160; 7160 - 6280 = 880. Due 620 + 500 + 880 = 2000.00.
constexpr TWorkedTax NovemberCorrected[] = {
    November[0],
    {10500500, 5500000, 0, 0, 5000500, 10, 252000, 248050, 198050, 50000},
    {16500000, 5500000, 1320000, 0, 9680000, 10, 252000, 716000, 628000, 88000}};

const char* const CompanyNumber = "91440300MA5G8QK21X";

// --- the host, the server and the dialogs a user answers

class TRoad {
public:
    TRoad() {
        setenv("ULV_USER_DATA_DIR", FInstall.UserDataDir().c_str(), 1);
        TInstallChoice choice;
        choice.DefaultCompany = false;
        LayOutDefaultInstall(FInstall.Root(), BuiltPartsOfThisProgram(), choice);
        {
            std::ofstream host(FInstall.Root() / TShellPlatformManager::HostSettingsEntry);
            host << "[Host]\nXZQHDM=4403\n";
        }
        const TDemoServerKeys keys = ReadDemoServerKeys(FInstall.Root());
        FServer = std::make_unique<TEmbeddedServer>(InstallKey(FInstall.Root(), "ConfigFileKey"),
                                                    ShippedDemoAccount, ShippedDemoPassword,
                                                    keys.ServerPrivateKeyPem,
                                                    keys.ClientPublicKeyPem);
        EXPECT_TRUE(FServer->Start()) << FServer->LastError();
        THostOptions options;
        options.InstallRoot = FInstall.Root();
        options.ServerUrl = FServer->BaseUrl();
        options.CAFile = FServer->CertificateFile();
        FApp = std::make_unique<THostApp>(options);
        FApp->Shell().SetMessageBox([this](const std::string& text) { Boxes.push_back(text); });
        FDialogs = std::make_unique<qttest::TDialogWatch>("mainroad_");
    }
    ~TRoad() {
        FDialogs.reset();
        if (FStarted) FApp->Finish();
        FApp.reset();
        FServer.reset();
        unsetenv("ULV_USER_DATA_DIR");
    }
    TRoad(const TRoad&) = delete;
    TRoad& operator=(const TRoad&) = delete;

    std::filesystem::path LogFolder() const { return FInstall.UserDataDir() / "log"; }
    int Start() {
        FStarted = true;
        return FApp->Start();
    }
    THostApp& App() { return *FApp; }
    const fs::path& Root() const { return FInstall.Root(); }
    QWidget* Shown() {
        auto* stack = qobject_cast<QStackedWidget*>(FApp->Frame().Container());
        return stack ? stack->currentWidget() : nullptr;
    }

    // A dialog the user answers once it shows: `match` is its object name, its title or a part
    // of one of its texts; `answer` runs on it (from the dialog's own modal loop).
    void Expect(std::string match, std::function<void(QWidget*)> answer) {
        FDialogs->Expect(std::move(match), std::move(answer));
    }
    // Everything a user saw in a dialog the road did not expect.
    const std::vector<std::string>& Unexpected() const { return FDialogs->Unexpected; }
    std::vector<std::string> Boxes;

    // The tax authority keeps a declaration of a month made before this client, through its test
    // entry as the demo run loads one; false with the reason when refused.
    bool DeclaredElsewhere(const std::string& body, std::string& answer) {
        return qttest::figures::DeclaredElsewhere(*FServer, body, answer);
    }

    // The newest file named `name` anywhere in the installation (the client's work folders).
    fs::path Newest(const std::string& name) const {
        fs::path newest;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(FInstall.Root(), ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename() == name &&
                (newest.empty() || fs::last_write_time(it->path(), ec) >
                                       fs::last_write_time(newest, ec)))
                newest = it->path();
        return newest;
    }

    // The main frame as the user sees it now.
    void Shot(const std::string& name) {
        testsupport::SaveScreenshot(FApp->Frame(), (Prefix + name + ".png").c_str());
    }
    // The road's windows go to the screens folder under `prefix`; only this run's stay there.
    // Call it before the road expects its first dialog.
    std::string Prefix = "mainroad_";
    void UsePrefix(const std::string& prefix) {
        Prefix = prefix;
        FDialogs = std::make_unique<qttest::TDialogWatch>(prefix);
        std::error_code ec;
        for (const auto& f : fs::directory_iterator(buildpaths::BuildPath("screens"), ec))
            if (f.path().filename().string().starts_with(prefix)) fs::remove(f.path(), ec);
    }
    std::string ExpectedLeft() const { return FDialogs->ExpectedLeft(); }
    qttest::TDialogWatch& Dialogs() { return *FDialogs; }
    static std::string Describe(QWidget* w) { return qttest::TDialogWatch::Describe(w); }

private:
    testsupport::TFixtureInstall FInstall;
    std::unique_ptr<TEmbeddedServer> FServer;
    std::unique_ptr<THostApp> FApp;
    bool FStarted = false;
    std::unique_ptr<qttest::TDialogWatch> FDialogs;
};

using qttest::Answer;
using qttest::Child;
using qttest::Click;
using qttest::Reject;
using qttest::TypeAndLeave;
using qttest::WaitFor;

// The text of each element `name` in `xml`, in order.
std::vector<std::string> Elements(const std::string& xml, const std::string& name) {
    std::vector<std::string> found;
    const std::string open = "<" + name + ">", close = "</" + name + ">";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const size_t from = at + open.size(), to = xml.find(close, from);
        if (to == std::string::npos) break;
        found.push_back(xml.substr(from, to - from));
    }
    return found;
}

// An amount of the declaration file in cents ("800", "800.5" and "800.50" alike).
int64_t Cents(const std::string& amount) {
    return static_cast<int64_t>(std::llround(std::strtod(amount.c_str(), nullptr) * 100));
}

// The month's wages of the other persons as a payroll program writes them: the template's
// columns in another order (income, id, name and kind first), one row a person.
std::string WriteWageWorkbook(const fs::path& root, const fs::path& file,
                              const std::vector<std::pair<const TPerson*, const char*>>& rows) {
    const fs::path templ =
        root / ClientEntry / "Help/zy/综合所得预扣预缴-正常工资薪金所得.xls";
    auto reader = workbook::OpenWorkbook(templ);
    auto sheet = reader->OpenSheet(0);
    workbook::Row first;
    EXPECT_TRUE(sheet->NextRow(first));
    std::vector<std::string> header;
    for (const auto& cell : first.Cells) header.push_back(workbook::DisplayText(cell));
    std::reverse(header.begin(), header.end());
    auto column = [&](const std::string& caption) {
        for (size_t c = 0; c < header.size(); ++c)
            if (header[c] == caption || header[c] == "*" + caption) return c;
        ADD_FAILURE() << caption;
        return size_t(0);
    };
    size_t front = 0;
    for (const char* caption : {"本期收入", "证照号码", "姓名", "证照类型"})
        std::swap(header[front++], header[column(caption)]);
    workbook::WorkbookWriter writer(file);
    const size_t out = writer.AddSheet();
    for (size_t c = 0; c < header.size(); ++c)
        writer.WriteText(out, 0, static_cast<uint32_t>(c), header[c]);
    uint32_t r = 1;
    for (const auto& [person, income] : rows) {
        writer.WriteText(out, r, static_cast<uint32_t>(column("姓名")), person->Name);
        writer.WriteText(out, r, static_cast<uint32_t>(column("证照类型")), "居民身份证");
        writer.WriteText(out, r, static_cast<uint32_t>(column("证照号码")), person->Id());
        writer.WriteText(out, r, static_cast<uint32_t>(column("本期收入")), income);
        ++r;
    }
    writer.Close();
    return file.string();
}

// --- the road

class MainRoad : public ::testing::Test {
protected:
    void TearDown() override {
        EXPECT_EQ(Road.Unexpected(), std::vector<std::string>{});
        EXPECT_EQ(Road.ExpectedLeft(), "");
    }

    // A fresh installation: the wizard registers the company by the standard route, its
    // declaration security type chosen by its shown text.
    void Register(const char* certType = "数字证书（CA）") {
        const char* number = CompanyNumber;
        qttest::ExpectRegistration(Road.Dialogs(), number, certType);
        ASSERT_EQ(Road.Start(), -1);
        auto portal = rtl::Query<IPlatformPortal>(Road.App().PlatformManager());
        ASSERT_TRUE(portal);
        ASSERT_EQ(portal->GetCurrentCompanyKey(), number);
        Road.Shot("01_home");
    }

    // The persons page of the menu, its once-per-company notice read and closed.
    QWidget* OpenPersons() {
        std::string params;
        EXPECT_TRUE(Road.App().PlatformManager()->OpenFunction(0, "M9300-02-01-00-00", params))
            << params;
        QWidget* persons = Road.Shown();
        if (!persons || persons->objectName() != "frmNsrMgrView") {
            ADD_FAILURE() << (persons ? persons->objectName().toStdString() : "no page");
            return nullptr;
        }
        Road.Expect("Form1", Reject);
        WaitFor([&] { return Road.ExpectedLeft().empty(); }, 3000);
        return persons;
    }

    // "添加", the editor filled as a user does and saved; false when it stayed open.
    bool AddPerson(QWidget* persons, const TPerson& p) {
        bool saved = false;
        Road.Expect("frmNsrEditView", [&](QWidget* d) {
            // The person's data is laid into the controls by a 100 ms timer after the show.
            QTest::qWait(400);
            TypeAndLeave(Child<QLineEdit>(d, "edtEdtXM"), QString::fromUtf8(p.Name));
            TypeAndLeave(Child<QLineEdit>(d, "edtEdtZZHM"), QString::fromStdString(p.Id()));
            if (auto* employee = Child<QComboBox>(d, "cbbEdtSFGY"))
                employee->setCurrentText(QStringLiteral("是"));
            if (auto* since = Child<QWidget>(d, "dtpEdtRZSGRQ"))
                TypeAndLeave(since->findChild<QLineEdit*>(), QStringLiteral("2020-01-02"));
            TypeAndLeave(Child<QLineEdit>(d, "edtEdtLXDH"), QStringLiteral("13912345678"));
            testsupport::SaveScreenshot(*d, (Road.Prefix + "03_person_editor.png").c_str());
            EXPECT_EQ(Child<QLineEdit>(d, "edtEdtXM")->text().toStdString(), p.Name);
            Click(d, "btnSave");
            saved = !d->isVisible();
            EXPECT_TRUE(saved) << TRoad::Describe(d) << ::testing::PrintToString(Road.Boxes);
            if (d->isVisible()) Reject(d);
        });
        Click(persons, "btnAdd");
        return saved;
    }

    TRoad Road;
};

TEST_F(MainRoad, NewCompanyDeclaresItsFirstMonth) {
    Road.UsePrefix("mainroad_");
    ASSERT_NO_FATAL_FAILURE(Register());

    // --- persons
    QWidget* persons = OpenPersons();
    ASSERT_NE(persons, nullptr);
    Road.Shot("02_persons_empty");

    for (const TPerson& p : Persons) ASSERT_TRUE(AddPerson(persons, p)) << p.Name;
    Road.Shot("04_persons_added");

    // Submitted (J063): the question answered yes.
    Road.Expect("报送", [](QWidget* w) { Answer(w, QMessageBox::Yes); });
    Road.Boxes.clear();
    Click(persons, "btnBSDJ");
    Road.Shot("05_persons_submitted");
    EXPECT_EQ(Road.Boxes, std::vector<std::string>{"人员信息报送成功，请稍后获取反馈。"});
    // The feedback (J064): every person accepted, shown in the result window.
    Road.Boxes.clear();
    std::string feedback;
    Road.Expect("人员信息反馈结果", [&](QWidget* w) {
        feedback = TRoad::Describe(w);
        Reject(w);
    });
    Click(persons, "btnHQFK");
    EXPECT_NE(feedback.find("本次反馈共有[3]位人员，其中报送成功[3]位，报送失败[0]位"),
              std::string::npos)
        << feedback;
    for (const TPerson& p : Persons)
        EXPECT_NE(feedback.find(p.Id() + " 报送成功。"), std::string::npos) << feedback;
    EXPECT_EQ(Road.Boxes, std::vector<std::string>{});
    Road.Shot("06_persons_feedback");

    // --- "下一步，报表填写": the withholding main view with its income items.
    Click(persons, "btnSBBBS");
    QWidget* main = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        main = Road.Shown();
        return main && main->objectName() == "frm_YKYJView_Main";
    })) << (Road.Shown() ? Road.Shown()->objectName().toStdString() : "");
    Road.Shot("07_main_view");
    // The navigation follows to the withholding function the person view opened.
    if (auto* navigation = Child<QListWidget>(&Road.App().Frame(), "Navigation"))
        EXPECT_EQ(navigation->currentItem() ? navigation->currentItem()->text() : QString(),
                  QStringLiteral("综合所得申报"));

    // --- the wage report fill, opened by "填写" of "正常工资薪金所得"
    auto* items = Child<QTreeWidget>(main, "VSTMain");
    ASSERT_NE(items, nullptr);
    ASSERT_GT(items->topLevelItemCount(), 0);
    ASSERT_EQ(items->topLevelItem(0)->text(0), QStringLiteral("正常工资薪金所得"));
    // The month has no wages yet: the user enters them without the wizard.
    Road.Expect("还没有生成过正常工资薪金明细数据",
                [](QWidget* w) { Answer(w, QMessageBox::No); });
    const QRect fill = items->visualRect(items->model()->index(0, 4));
    QTest::mouseClick(items->viewport(), Qt::LeftButton, {}, fill.center());
    QWidget* report = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        report = Road.Shown();
        return report && report->objectName() == "frm_YKYJView_ReportFill";
    })) << (Road.Shown() ? Road.Shown()->objectName().toStdString() : "");
    WaitFor([&] { return Road.ExpectedLeft().empty(); }, 1000);
    Road.Shot("08_wage_report_empty");

    // One row through the row editor: the person chosen by name, the month's income typed.
    const TPerson& first = Persons[0];
    bool added = false;
    Road.Boxes.clear();
    Road.Expect("Frm_YJYKReportEdit", [&](QWidget* d) {
        QTest::qWait(200);
        auto* search = Child<QWidget>(d, "edtXM");
        if (!search) return Reject(d);
        QTest::mouseClick(search, Qt::LeftButton);
        auto* pop = search->findChild<QWidget*>("IntelligentSearchPop");
        EXPECT_TRUE(pop && pop->isVisible());
        if (pop) {
            auto* typed = pop->findChild<QLineEdit*>("Edit");
            for (const QChar c : QString::fromUtf8(first.Name))
                QTest::sendKeyEvent(QTest::Click, typed, Qt::Key_unknown, QString(c),
                                    Qt::NoModifier);
            auto* list = pop->findChild<QListWidget*>();
            EXPECT_TRUE(list && list->count() > 0);
            if (list && list->count() > 0)
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                                  list->visualItemRect(list->item(0)).center());
        }
        TypeAndLeave(Child<QLineEdit>(d, "edtSRE"), QStringLiteral("12000.00"));
        TypeAndLeave(Child<QLineEdit>(d, "edtJBYLAOBXF"), QStringLiteral("800.00"));
        testsupport::SaveScreenshot(*d, "mainroad_09_row_editor.png");
        Click(d, "btnSave");
        added = true;
        // The editor offers an empty row for the next person; the user closes it.
        Click(d, "btnCancel");
        if (d->isVisible()) Reject(d);
    });
    Click(report, "btn_Add");
    ASSERT_TRUE(WaitFor([&] { return Road.ExpectedLeft().empty(); }, 3000));
    EXPECT_TRUE(added) << ::testing::PrintToString(Road.Boxes);
    EXPECT_NE(std::find(Road.Boxes.begin(), Road.Boxes.end(), "新增成功！"), Road.Boxes.end())
        << ::testing::PrintToString(Road.Boxes);
    Road.Shot("10_wage_report_one_row");

    // The rest of the month from a workbook: "导入" → "导入数据", the standard template, the
    // file, the columns mapped, the correct rows submitted.
    const fs::path payroll = Road.Root() / "工资表.xlsx";
    WriteWageWorkbook(Road.Root(), payroll, {{&Persons[1], "9500.50"}, {&Persons[2], "15000.00"}});
    // The options dialog, titled after the item: the standard template, "导入".
    Road.Expect("|正常工资薪金所得|", [](QWidget* d) {
        QRadioButton* standard = nullptr;
        for (auto* b : d->findChildren<QRadioButton*>())
            if (b->text().contains(QStringLiteral("标准模板导入"))) standard = b;
        EXPECT_TRUE(standard && standard->isChecked()) << TRoad::Describe(d);
        if (!ClickCaption(d, QStringLiteral("导入"))) Reject(d);
    });
    Road.Expect("导入Excel文件", [&](QWidget* d) {
        auto* files = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(files, nullptr) << TRoad::Describe(d);
        const QString path = QString::fromStdString(payroll.string());
        files->selectFile(path);
        if (auto* name = files->findChild<QLineEdit*>("fileNameEdit")) name->setText(path);
        QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
    });
    std::string proposed;
    Road.Expect("导入规则设置", [&](QWidget* d) {
        if (auto* grid = Child<QTreeWidget>(d, "VSTDataView"))
            for (int i = 0; i < grid->topLevelItemCount(); ++i)
                if (grid->topLevelItem(i)->text(1) == QStringLiteral("*本期收入"))
                    proposed = grid->topLevelItem(i)->text(2).toStdString();
        if (!ClickCaption(d, QStringLiteral("下一步"))) Reject(d);
    });
    Road.Boxes.clear();
    auto* import = Child<QWidget>(report, "pc_Import");
    ASSERT_NE(import, nullptr);
    QTest::mouseClick(import, Qt::LeftButton);
    auto* entries = import->findChild<QWidget*>("FrmPopMenuControl");
    ASSERT_TRUE(entries && entries->isVisible());
    QTest::mouseClick(entries, Qt::LeftButton, {}, QPoint(20, 14));  // "导入数据"
    QWidget* result = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        result = report->findChild<QWidget*>("frmYKYJShowExcelContent");
        return result && result->isVisible();
    }, 10000)) << Road.ExpectedLeft() << ::testing::PrintToString(Road.Boxes);
    EXPECT_EQ(Road.ExpectedLeft(), "");
    EXPECT_EQ(proposed, "本期收入");
    Road.Shot("11_import_result");
    EXPECT_NE(TRoad::Describe(result).find("共读取【2】条信息,其中【2】信息正确,【0】条信息有误"),
              std::string::npos)
        << TRoad::Describe(result);
    ASSERT_TRUE(ClickCaption(result, QStringLiteral("提交数据")));
    auto finish = [&]() -> QPushButton* {
        for (auto* b : result->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("完成") && b->isVisible()) return b;
        return nullptr;
    };
    ASSERT_TRUE(WaitFor([&] { return finish() != nullptr; }))
        << ::testing::PrintToString(Road.Boxes);
    Road.Shot("12_import_done");
    QTest::mouseClick(finish(), Qt::LeftButton);
    WaitFor([&] { return !result->isVisible(); }, 2000);
    Road.Shot("13_wage_report_month");
    // The month: the editor's row and the workbook's two.
    const std::string month = TRoad::Describe(report);
    EXPECT_NE(month.find("36500.50"), std::string::npos) << month;
    EXPECT_NE(month.find("共3条记录"), std::string::npos) << month;

    // "返回": the main view again, its wage item filled.
    Click(report, "btnBack");
    ASSERT_TRUE(WaitFor([&] {
        main = Road.Shown();
        return main && main->objectName() == "frm_YKYJView_Main";
    })) << (Road.Shown() ? Road.Shown()->objectName().toStdString() : "");
    Road.Shot("14_main_view_filled");

    // --- step 2: the month's tax. The income month is the month before today's. The company
    // declared its earlier months of the year elsewhere, so the calculation asks the tax
    // authority for their sums (J078) unless the month is January.
    for (size_t i = 0; i < std::size(Payroll); ++i)
        EXPECT_EQ(WorkedTax(Payroll[i], 11), November[i]) << Payroll[i].Person->Name;
    const QDate income = QDate::currentDate().addMonths(-1);
    const int monthOfYear = income.month();
    const std::string djxh = DemoDjxh(CompanyNumber);
    for (const TPayroll& p : Payroll)
        for (int k = 1; k < monthOfYear; ++k) {
            const int64_t paid = CumulativeTax(TaxableOfEarlier(p, k)) -
                                 CumulativeTax(TaxableOfEarlier(p, k - 1));
            const std::string body =
                R"({"djxh":")" + djxh + R"(","sfzjlxdm":"201","sfzjhm":")" + p.Person->Id() +
                R"(","sdxmDm":"0101","sdyf":")" +
                QDate(income.year(), k, 1).toString("yyyyMM").toStdString() + R"(","sre":")" +
                Yuan(p.EarlierIncome) + R"(","zxkc":")" + Yuan(p.EarlierPension) +
                R"(","yjse":")" + Yuan(paid) + R"("})";
            std::string answer;
            ASSERT_TRUE(Road.DeclaredElsewhere(body, answer)) << body << " " << answer;
        }
    // Calculates the month from the main view and checks every person's figures and the
    // totals against `payroll`; answers the tax due.
    auto calculate = [&](const TPayroll* payroll, const std::string& shot) -> int64_t {
        EXPECT_NE(Attention(main).find("(请重新计税)"), std::string::npos) << Attention(main);
        Road.Boxes.clear();
        Click(main, "btnTaxCalc");
        std::map<std::string, TWorkedTax> worked;
        for (size_t i = 0; i < std::size(Payroll); ++i)
            worked[payroll[i].Person->Name] = WorkedTax(payroll[i], monthOfYear);
        QWidget* calc = CalculatedView(main, worked);
        EXPECT_NE(calc, nullptr) << ::testing::PrintToString(Road.Boxes);
        if (!calc) return -1;
        Road.Shot(shot);
        // The tax columns, scrolled into view.
        for (auto* bar : calc->findChildren<QScrollBar*>())
            if (bar->orientation() == Qt::Horizontal && bar->isVisible())
                bar->setValue(bar->maximum());
        QApplication::processEvents();
        Road.Shot(shot + "_taxes");
        EXPECT_EQ(Child<QLabel>(calc, "lbl_NY")->text(),
                  income.toString(QStringLiteral("yyyy年MM月")));
        const TGridRows taxes = GridRows(calc, QStringLiteral("姓名"));
        EXPECT_EQ(taxes.size(), std::size(Payroll));
        int64_t due = 0, cumulativeIncome = 0;
        for (size_t i = 0; i < std::size(Payroll); ++i) {
            const TPayroll& p = payroll[i];
            const TWorkedTax t = WorkedTax(p, monthOfYear);
            due += t.YBTSE;
            cumulativeIncome += t.SRE;
            ExpectTaxRow(taxes, p.Person->Name, t);
        }
        EXPECT_EQ(Child<QLabel>(calc, "lblRS")->text(), QStringLiteral("3"));
        // The month's totals are cumulative, as the rows are.
        EXPECT_EQ(Child<QLabel>(calc, "lblSRZE")->text().toStdString(), Yuan(cumulativeIncome));
        EXPECT_EQ(Child<QLabel>(calc, "lblYBTSE")->text().toStdString(), Yuan(due));
        EXPECT_EQ(Road.Boxes, std::vector<std::string>{});
        // The main view no longer asks for a calculation.
        WaitFor([&] { return Attention(main).empty(); }, 2000);
        EXPECT_EQ(Attention(main), "");
        return due;
    };
    ASSERT_GE(calculate(Payroll, "15_tax_calculated"), 0);

    // --- the month corrected in the report fill after its calculation, as users do: 王雅琴's
    // income typed into its cell and left by a click on another cell, 陈国华's pension entered.
    for (size_t i = 0; i < std::size(Corrected); ++i)
        EXPECT_EQ(WorkedTax(Corrected[i], 11), NovemberCorrected[i]) << Corrected[i].Person->Name;
    Click(main, "btnTXBB");
    QTreeWidget* itemsAgain = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        itemsAgain = VisibleChild<QTreeWidget>(main, "VSTMain");
        return itemsAgain && itemsAgain->topLevelItemCount() > 0;
    }));
    QTest::mouseClick(itemsAgain->viewport(), Qt::LeftButton, {},
                      itemsAgain->visualRect(itemsAgain->model()->index(0, 4)).center());
    ASSERT_TRUE(WaitFor([&] {
        report = Road.Shown();
        return report && report->objectName() == "frm_YKYJView_ReportFill" && report->isVisible();
    })) << (Road.Shown() ? Road.Shown()->objectName().toStdString() : "");
    QTreeView* grid = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (grid = VisibleChild<QTreeView>(report, "vstMain")); }))
        << [&] {
               std::string trees;
               for (auto* t : report->findChildren<QTreeView*>())
                   trees += t->objectName().toStdString() + (t->isVisible() ? "+ " : "- ");
               return trees;
           }();
    ASSERT_TRUE(WaitFor([&] { return grid->model()->rowCount() == 3; }));
    const QAbstractItemModel& cells = *grid->model();
    const int nameColumn = ColumnCaptioned(cells, QStringLiteral("*姓名"));
    const int incomeColumn = ColumnCaptioned(cells, QStringLiteral("*本期收入"));
    const int pensionColumn = ColumnCaptioned(cells, QStringLiteral("基本养老保险费"));
    ASSERT_TRUE(nameColumn >= 0 && incomeColumn >= 0 && pensionColumn >= 0);
    const int wang = RowWith(cells, nameColumn, QString::fromUtf8(Corrected[1].Person->Name));
    const int chen = RowWith(cells, nameColumn, QString::fromUtf8(Corrected[2].Person->Name));
    ASSERT_TRUE(wang >= 0 && chen >= 0);
    QLineEdit* editor = ClickCell(grid, cells.index(wang, incomeColumn));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("10000.00"));
    // The click on 陈国华's pension ends the income edit and opens that cell.
    editor = ClickCell(grid, cells.index(chen, pensionColumn));
    EXPECT_EQ(CellAmount(cells, wang, incomeColumn), "10000.00");
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("1200.00"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(CellAmount(cells, chen, pensionColumn), "1200.00");
    Road.Shot("16a_wage_report_corrected");
    Click(report, "btnBack");
    ASSERT_TRUE(WaitFor([&] {
        main = Road.Shown();
        return main && main->objectName() == "frm_YKYJView_Main";
    })) << (Road.Shown() ? Road.Shown()->objectName().toStdString() : "");
    // The changed rows ask for the month to be calculated again.
    const int64_t due = calculate(Corrected, "16b_tax_recalculated");
    ASSERT_GE(due, 0);

    // --- step 4: the month declared (6012), then its feedback fetched (6022).
    Click(main, "btnSBBBS");
    QWidget* declare = nullptr;
    ASSERT_TRUE(WaitFor([&] {
        declare = main->findChild<QWidget*>("frm_YKYJReportDeclare");
        return declare && declare->isVisible();
    })) << ::testing::PrintToString(Road.Boxes);
    auto* status = Child<QLabel>(declare, "lblStatus");
    auto* action = Child<QPushButton>(declare, "btnTwo");
    auto* memo = Child<QPlainTextEdit>(declare, "mmoInfo");
    auto* reports = Child<QTreeWidget>(declare, "VSTMain");
    ASSERT_TRUE(status && action && memo && reports);
    EXPECT_EQ(status->text(), QStringLiteral("未申报"));
    EXPECT_EQ(action->text(), QStringLiteral("发送申报"));
    ASSERT_GT(reports->topLevelItemCount(), 0);
    const QTreeWidgetItem* summary = reports->topLevelItem(0);
    EXPECT_EQ(summary->text(0), QStringLiteral("综合所得预扣预缴表"));
    EXPECT_EQ(summary->text(1), QStringLiteral("3"));
    EXPECT_EQ(summary->text(5).toStdString(), Yuan(due));
    Road.Shot("17_declaration");
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return action->text() == QStringLiteral("获取反馈"); }, 20000))
        << memo->toPlainText().toStdString() << ::testing::PrintToString(Road.Boxes);
    // Sent and taken: the tax authority processes it until the feedback says otherwise.
    EXPECT_EQ(status->text(), QStringLiteral("申报处理中"));
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("申报表发送成功，请稍后获取反馈。"));
    WaitFor([&] { return !Attention(main).empty(); }, 2000);
    EXPECT_EQ(Attention(main), "(请及时获取反馈)");
    Road.Shot("18_declared");
    // The declaration file sent: each person's row with the month's income, the pension under
    // jbylbxf (medical insurance, none here, under jbyilbxf) and the tax of the corrected month.
    const fs::path taxml = Road.Newest("TaxMLBd_A061005019.xml");
    ASSERT_FALSE(taxml.empty());
    std::string declared;
    {
        std::ifstream in(taxml, std::ios::binary);
        declared.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::vector<std::string> details = Elements(declared, "zhsdykyjbgbLjMx");
    EXPECT_EQ(details.size(), std::size(Corrected)) << declared;
    int64_t pensions = 0;
    for (const TPayroll& p : Corrected) {
        pensions += p.Pension;
        const auto row = std::find_if(details.begin(), details.end(), [&](const std::string& d) {
            return d.find("<sfzjhm>" + p.Person->Id() + "</sfzjhm>") != std::string::npos;
        });
        if (row == details.end()) {
            ADD_FAILURE() << p.Person->Name << " " << declared;
            continue;
        }
        const TWorkedTax t = WorkedTax(p, monthOfYear);
        const std::pair<const char*, int64_t> figures[] = {
            {"bqsre", p.Income}, {"jbylbxf", p.Pension}, {"jbyilbxf", 0},
            {"ljzxkcHj", t.ZXKC}, {"ybtse", t.YBTSE}};
        for (const auto& [element, cents] : figures) {
            const std::vector<std::string> text = Elements(*row, element);
            EXPECT_EQ(text.size(), 1u) << p.Person->Name << " " << element;
            if (!text.empty())
                EXPECT_EQ(Yuan(Cents(text[0])), Yuan(cents))
                    << p.Person->Name << " " << element << " " << text[0];
        }
    }
    const std::vector<std::string> totalPension = Elements(declared, "hjJbylbxf");
    ASSERT_EQ(totalPension.size(), 1u) << declared;
    EXPECT_EQ(Yuan(Cents(totalPension[0])), Yuan(pensions));
    QTest::mouseClick(action, Qt::LeftButton);
    ASSERT_TRUE(WaitFor([&] { return status->text() == QStringLiteral("申报成功,未扣款"); },
                        20000))
        << status->text().toStdString() << " " << memo->toPlainText().toStdString()
        << ::testing::PrintToString(Road.Boxes);
    EXPECT_NE(memo->toPlainText().indexOf(QStringLiteral("“获取反馈”操作完成。")), -1)
        << memo->toPlainText().toStdString();
    Road.Shot("19_feedback");
    WaitFor([&] { return Attention(main).empty(); }, 2000);
    EXPECT_EQ(Attention(main), "");
    EXPECT_EQ(Road.Boxes, std::vector<std::string>{});
    // Nothing on the road failed: the log's error channel is empty.
    EXPECT_EQ(testsupport::ErrorChannelLines(Road.LogFolder()), std::vector<std::string>{});
}

// Under the declaration password the submission asks for it while it seals. A company that set
// none yet is told so and sets its first one before it is asked; the server then checks that
// one, and cancelling stops the submission without a word.
TEST_F(MainRoad, SubmissionUnderThePasswordTypeAsksForThePassword) {
    Road.UsePrefix("passwordroad_");
    ASSERT_NO_FATAL_FAILURE(Register("申报密码"));
    QWidget* persons = OpenPersons();
    ASSERT_NE(persons, nullptr);
    ASSERT_TRUE(AddPerson(persons, Persons[0]));
    Road.Expect("报送", [](QWidget* w) { Answer(w, QMessageBox::Yes); });
    Road.Expect("TfrmSZSBMM", [](QWidget* d) {
        TypeAndLeave(Child<QLineEdit>(d, "edtSbmm1"), QStringLiteral("Abc12345x"));
        TypeAndLeave(Child<QLineEdit>(d, "edtSbmm2"), QStringLiteral("Abc12345x"));
        Click(d, "btnOK");
        EXPECT_FALSE(d->isVisible());
    });
    Road.Expect("TfrmSbmm", [](QWidget* d) {
        TypeAndLeave(Child<QLineEdit>(d, "edtSbmm"), QStringLiteral("Other1234x"));
        Click(d, "btnOK");
        EXPECT_TRUE(d->isVisible());
        Click(d, "btnCancel");
    });
    Road.Boxes.clear();
    Click(persons, "btnBSDJ");
    EXPECT_EQ(Road.ExpectedLeft(), "");
    EXPECT_EQ(Road.Boxes,
              (std::vector<std::string>{
                  "您的企业尚未设置申报密码，请先设置申报密码，之后的报送和申报均使用该密码校验。",
                  "申报密码设置成功。", "申报密码错误。"}));
}

}  // namespace
}  // namespace host
