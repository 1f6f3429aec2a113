// The main road of a new user, through the real host and the real plug-ins against the demo tax
// server: the company registers, persons are added and submitted, the month's wages are entered
// and imported, the tax is calculated and the month declared. Every window on the way is saved
// into <build>/screens/ as mainroad_*.png.
#include <gtest/gtest.h>

#include "QtShellApp.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../EmbeddedServer.h"
#include "../HostApp.h"
#include "../MainFrame.h"
#include "../ShellPlatformManager.h"
#include "host/IPlatformPortal.h"
#include "host/install/BuiltParts.h"
#include "host/install/HostInstall.h"
#include "host/install/VendorInstall.h"
#include "testing/FixtureInstall.h"
#include "testing/Screenshot.h"
#include "testing/ViewFixture.h"
#include "workbook/CellText.h"
#include "workbook/Reader.h"
#include "workbook/Writer.h"

namespace host {
namespace {

namespace fs = std::filesystem;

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

// --- the host, the server and the dialogs a user answers

class TRoad {
public:
    TRoad() {
        // Only this run's windows stay in the screens folder.
        std::error_code ec;
        for (const auto& f : fs::directory_iterator(testsupport::BuildPath("screens"), ec))
            if (f.path().filename().string().starts_with("mainroad_")) fs::remove(f.path(), ec);
        setenv("ULV_USER_DATA_DIR", FInstall.UserDataDir().c_str(), 1);
        TInstallChoice choice;
        choice.DefaultCompany = false;
        choice.PluginFolder = ClientEntry;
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
        FWatch.setInterval(25);
        QObject::connect(&FWatch, &QTimer::timeout, [this] { Watch(); });
        FWatch.start();
    }
    ~TRoad() {
        FWatch.stop();
        if (FStarted) FApp->Finish();
        FApp.reset();
        FServer.reset();
        unsetenv("ULV_USER_DATA_DIR");
    }
    TRoad(const TRoad&) = delete;
    TRoad& operator=(const TRoad&) = delete;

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
        FExpected.push_back({std::move(match), std::move(answer)});
    }
    // Everything a user saw in a dialog the road did not expect.
    std::vector<std::string> Unexpected;
    std::vector<std::string> Boxes;
    // Every dialog seen, in order ("<name>|<title>|<texts>").
    std::vector<std::string> Seen;

    // The main frame as the user sees it now.
    void Shot(const std::string& name) {
        testsupport::SaveScreenshot(FApp->Frame(), ("mainroad_" + name + ".png").c_str());
    }
    std::string ExpectedLeft() const {
        std::string left;
        for (const auto& e : FExpected) left += e.Match + ";";
        return left;
    }

    static std::string Describe(QWidget* w) {
        std::string d = w->objectName().toStdString() + "|" + w->windowTitle().toStdString() + "|";
        if (auto* box = qobject_cast<QMessageBox*>(w)) d += box->text().toStdString() + " ";
        for (auto* l : w->findChildren<QLabel*>())
            if (l->isVisibleTo(w) && !l->text().isEmpty()) d += l->text().toStdString() + " ";
        for (auto* e : w->findChildren<QPlainTextEdit*>()) d += e->toPlainText().toStdString() + " ";
        for (auto* e : w->findChildren<QTextEdit*>()) d += e->toPlainText().toStdString() + " ";
        return d;
    }

private:
    struct TExpected {
        std::string Match;
        std::function<void(QWidget*)> Answer;
    };

    // A question without an escape answers its last button.
    static void Dismiss(QWidget* w) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && !box->buttons().isEmpty()) {
            (box->escapeButton() ? box->escapeButton() : box->buttons().back())->click();
            return;
        }
        if (auto* d = qobject_cast<QDialog*>(w)) d->reject(); else w->close();
    }

    static bool IsDialog(QWidget* w) {
        if (!w->isVisible() || !w->isWindow()) return false;
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip) return false;
        if (w->findChild<QProgressBar*>()) return false;  // the shared progress view
        return w->isModal() || qobject_cast<QDialog*>(w) != nullptr;
    }

    void Watch() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!IsDialog(w)) continue;
            bool known = false;
            for (const auto& h : FHandled) known = known || h == w;
            if (known) continue;
            FHandled.push_back(w);
            const std::string description = Describe(w);
            Seen.push_back(description);
            const std::string name = w->objectName().isEmpty()
                                         ? std::string(w->metaObject()->className())
                                         : w->objectName().toStdString();
            std::string file = "mainroad_" + std::to_string(++FShots) + "_" + name + ".png";
            for (char& c : file)
                if (c == ':') c = '_';
            testsupport::SaveScreenshot(*w, file.c_str());
            auto it = FExpected.begin();
            while (it != FExpected.end() && description.find(it->Match) == std::string::npos) ++it;
            if (it == FExpected.end()) {
                Unexpected.push_back(description);
                Dismiss(w);
                continue;
            }
            auto answer = std::move(it->Answer);
            FExpected.erase(it);
            answer(w);
        }
        // Windows gone or hidden may show again as new dialogs.
        std::vector<QPointer<QWidget>> still;
        for (const auto& h : FHandled)
            if (h && h->isVisible()) still.push_back(h);
        FHandled.swap(still);
    }

    testsupport::TFixtureInstall FInstall;
    std::unique_ptr<TEmbeddedServer> FServer;
    std::unique_ptr<THostApp> FApp;
    bool FStarted = false;
    QTimer FWatch;
    std::vector<TExpected> FExpected;
    std::vector<QPointer<QWidget>> FHandled;
    int FShots = 0;
};

template <class T>
T* Child(QWidget* parent, const char* name) {
    T* found = parent ? parent->findChild<T*>(QString::fromUtf8(name)) : nullptr;
    EXPECT_NE(found, nullptr) << name;
    return found;
}

void Click(QWidget* parent, const char* name) {
    if (auto* w = Child<QWidget>(parent, name)) QTest::mouseClick(w, Qt::LeftButton);
}

// Clicks the button captioned `caption`; false when there is none.
bool ClickCaption(QWidget* parent, const QString& caption) {
    for (auto* b : parent->findChildren<QPushButton*>())
        if (b->text() == caption && b->isVisible()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    ADD_FAILURE() << caption.toStdString();
    return false;
}

// Types into an edit as a user does, then leaves it.
void TypeAndLeave(QLineEdit* edit, const QString& text) {
    if (!edit) return;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    // Key by key with the typed text (the test library's key names stop at ASCII).
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

void Answer(QWidget* w, QMessageBox::StandardButton button) {
    auto* box = qobject_cast<QMessageBox*>(w);
    ASSERT_NE(box, nullptr) << TRoad::Describe(w);
    ASSERT_NE(box->button(button), nullptr) << TRoad::Describe(w);
    box->button(button)->click();
}

void Reject(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
}

// Pumps events until `done` holds or about `ms` have passed.
bool WaitFor(const std::function<bool()>& done, int ms = 5000) {
    return QTest::qWaitFor(done, ms);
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
        EXPECT_EQ(Road.Unexpected, std::vector<std::string>{});
        EXPECT_EQ(Road.ExpectedLeft(), "");
    }

    // A fresh installation: the wizard registers the company by the standard route.
    void Register() {
        const char* number = "91440300MA5G8QK21X";
        Road.Expect("TFrmRegisteCompany", [number](QWidget* wizard) {
            auto type = [&](const char* name, const char* text) {
                if (auto* edit = Child<QLineEdit>(wizard, name)) edit->setText(text);
            };
            auto next = [&] { Click(wizard, "btnNext"); };
            type("edtNSRSBH", number);
            type("edtQRNSRSBH", number);
            next();
            next();
            type("edt_XM", "张伟");
            type("edt_SJ", "13800138000");
            next();
            type("edt_PassWord", "abc12345");
            type("edt_QRPassWord", "abc12345");
            next();
            next();
            EXPECT_FALSE(wizard->isVisible()) << TRoad::Describe(wizard);
            if (wizard->isVisible()) static_cast<QDialog*>(wizard)->done(2);
        });
        // The welcome closes itself.
        Road.Expect("frmDudiWelcome", [](QWidget*) {});
        // The certificate type is asked once: the company declares with its declaration
        // password.
        Road.Expect("申报安全类型选择", [](QWidget* d) {
            auto* types = Child<QComboBox>(d, "cbxCertType");
            if (!types) return Reject(d);
            const int index = types->findText(QStringLiteral("申报密码"));
            EXPECT_GE(index, 0);
            types->setCurrentIndex(index);
            Click(d, "btnSave");
            EXPECT_FALSE(d->isVisible());
            if (d->isVisible()) Reject(d);
        });
        ASSERT_EQ(Road.Start(), -1);
        auto portal = rtl::Query<IPlatformPortal>(Road.App().PlatformManager());
        ASSERT_TRUE(portal);
        ASSERT_EQ(portal->GetCurrentCompanyKey(), number);
        Road.Shot("01_home");
    }

    TRoad Road;
};

TEST_F(MainRoad, NewCompanyDeclaresItsFirstMonth) {
    ASSERT_NO_FATAL_FAILURE(Register());

    // --- persons
    std::string params;
    ASSERT_TRUE(Road.App().PlatformManager()->OpenFunction(0, "M9300-02-01-00-00", params))
        << params;
    QWidget* persons = Road.Shown();
    ASSERT_NE(persons, nullptr);
    ASSERT_EQ(persons->objectName(), "frmNsrMgrView");
    // The notice shows once per company; the user reads it and closes it.
    Road.Expect("Form1", Reject);
    WaitFor([&] { return Road.ExpectedLeft().empty(); }, 3000);
    Road.Shot("02_persons_empty");

    for (const TPerson& p : Persons) {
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
            testsupport::SaveScreenshot(*d, "mainroad_03_person_editor.png");
            EXPECT_EQ(Child<QLineEdit>(d, "edtEdtXM")->text().toStdString(), p.Name);
            Click(d, "btnSave");
            saved = !d->isVisible();
            EXPECT_TRUE(saved) << TRoad::Describe(d) << ::testing::PrintToString(Road.Boxes);
            if (d->isVisible()) Reject(d);
        });
        Click(persons, "btnAdd");
        ASSERT_TRUE(saved) << p.Name;
    }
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

    GTEST_SKIP() << "the road is walked up to the month's wages: the tax calculation of step 2 "
                    "(J078, the hand-worked taxes) and the declaration of step 4 (6012, 6022, "
                    "\"申报成功,未扣款\") are not written yet";
}

}  // namespace
}  // namespace host
