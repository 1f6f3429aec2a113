/*
 * Builds and drives one modal policy list window in two variants, chosen by a TZBXKind that
 * decides the columns, the query boxes and the texts. A show function creates the controller,
 * hands it to the dialog and blocks until the dialog closes; the first show event then checks the
 * month and loads the rows. Button handlers pass the query and the ticked rows to the controller,
 * which leaves its result in Shown, and RefreshGrid copies that into the grid. The controller
 * therefore owns the data and the filter state, and the grid is stale until RefreshGrid runs.
 */
#include "withholdview/reduction/f_FrmZBXInsurance.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <span>

#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/ca/f_CAManagerIntf.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/panel/VornPanel.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdview/f_YKYJScheduleMgrs.h"

namespace withholdview {

using namespace withholdcore;

namespace {

// How a column shows its property.
enum class TShow { Text, Country, CertType, Amount, State };

// One grid column of a variant. An empty Prop marks a column with no property behind it, for which
// CellText returns an empty text.
struct TZBXColumn {
    const char* Caption;
    const char* Prop;
    int Width;
    bool Fixed;
    TShow Show;
};

// The table of a variant, used both to build the grid and to interpret its column numbers in
// CellText, so position matters. Column 7 is the amount NDBF for health but the plain text BSJYM
// for pension. The arrays are static, which keeps the returned span valid after the call.
std::span<const TZBXColumn> Columns(TZBXKind kind) {
    static constexpr TZBXColumn health[]{{"", "", 35, true, TShow::Text},
                                         {"工号", "GH", 80, true, TShow::Text},
                                         {"姓名", "XM", 100, true, TShow::Text},
                                         {"国籍", "GJ", 120, true, TShow::Country},
                                         {"证照类型", "ZZLX", 130, false, TShow::CertType},
                                         {"证照号码", "ZZHM", 165, false, TShow::Text},
                                         {"税优识别码", "SYSBM", 165, false, TShow::Text},
                                         {"年度保费", "NDBF", 103, false, TShow::Amount},
                                         {"年度可抵扣保费", "NDKDKBF", 115, false, TShow::Amount},
                                         {"月度保费", "YDBF", 100, false, TShow::Amount},
                                         {"月度可抵扣保费", "YDKDKBF", 115, false, TShow::Amount},
                                         {"保单生效日期", "BDSXRQ", 100, false, TShow::Text},
                                         {"抵扣状态", "DKZT", 100, false, TShow::State},
                                         {"更新时间", "SJXGSJ", 100, false, TShow::Text}};
    static constexpr TZBXColumn pension[]{{"", "", 35, true, TShow::Text},
                                          {"工号", "GH", 100, true, TShow::Text},
                                          {"姓名", "XM", 100, true, TShow::Text},
                                          {"国籍", "GJ", 120, true, TShow::Country},
                                          {"证照类型", "ZZLX", 130, false, TShow::CertType},
                                          {"证照号码", "ZZHM", 165, false, TShow::Text},
                                          {"税延养老账户编号", "SYYLZHBH", 165, false, TShow::Text},
                                          {"报税校验码", "BSJYM", 100, false, TShow::Text},
                                          {"月度保费", "YDBF", 100, false, TShow::Amount},
                                          {"年度保费", "NDBF", 100, false, TShow::Amount},
                                          {"月度平均保费", "YDPJBF", 110, false, TShow::Amount},
                                          {"交费起期", "JFQQ", 100, false, TShow::Text},
                                          {"交费止期", "JFQZ", 100, false, TShow::Text},
                                          {"申报扣除月份", "SBKCYF", 100, false, TShow::Text},
                                          {"抵扣状态", "DKZT", 100, false, TShow::State},
                                          {"更新时间", "SJXGSJ", 100, false, TShow::Text}};
    // The arrays have different lengths, 14 and 16, so one side is turned into a span explicitly
    // to give both branches a common type.
    return kind == TZBXKind::Health ? std::span<const TZBXColumn>(health) : pension;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption) {
    auto* b = new QPushButton(QString::fromUtf8(caption), parent);
    b->setObjectName(name);
    b->setMinimumSize(86, 30);
    return b;
}

// The one-line box: the conditions go into the download's request, and a paste of several
// lines is refused, not run together.
QLineEdit* Edit(QWidget* parent, const char* name, int length) {
    auto* e = new viewlib::TUlvEdit(parent);
    e->setObjectName(name);
    e->SetMaxTextLength(length);
    // Enter keeps reaching the dialog's default button.
    e->TabOnEnter = false;
    e->setFixedWidth(150);
    return e;
}

// Colours are set by hand because the filter buttons are not checkable and keep no pressed state
// of their own.
void StyleFilter(QPushButton* b, bool down) {
    b->setStyleSheet(down
                         ? "QPushButton{background:#4382C4;color:white;border:1px solid #4382C4;}"
                         : "QPushButton{background:white;color:#666666;border:1px solid #DDDDDD;}");
}

// Runs one list from creation to closing. The name serves as trace label and log prefix. An
// exception is logged and becomes -1, so callers never see a std::exception; a failed load inside
// the dialog is only reported there and still ends in 0.
int32_t ShowList(TZBXKind kind, const char* name, const std::string& sdxm) {
    framework::TDebugScope trace(name);
    try {
        // Stays null when there is no category manager, and the controller is then built with the
        // null reference.
        rtl::Ref<IUlv_YKYJ_ZBXZDDKManager> credentials;
        if (auto category = withholdcore::Ulv_YKYJ_CategoryManager())
            category->GetZBXZDDKManager(credentials);
        auto ctrl = std::make_unique<TZBXListController>(kind, NewZBXPolicies(kind), credentials);
        // The income item has to be in place before ShowModal, because showing the dialog triggers
        // the first load.
        ctrl->SDXM = sdxm;
        TTfrmZBXInsurance dialog(kind, std::move(ctrl));
        dialog.ShowModal();
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + name + "]" + e.what());
    }
    return -1;
}

}  // namespace

// Builds the widgets only; no rows are loaded here. The parameter ctrl is empty once the
// initializer list has moved it, so the body must go through the member Ctrl.
TTfrmZBXInsurance::TTfrmZBXInsurance(TZBXKind kind, std::unique_ptr<TZBXListController> ctrl)
    : Tfrm_CustomedDlg(nullptr), Ctrl(std::move(ctrl)) {
    // Looked up at the moment of a download rather than stored now, so a type that changes while
    // the window is open is picked up. Without global variables or a certificate manager the
    // result is an empty string.
    CAType = [] {
        auto root = framework::GetGlobalVars();
        auto ca = root ? root->GetCAManager() : rtl::Ref<framework::ICAManager>();
        return ca ? ca->GetCryptType() : std::string();
    };
    setObjectName(kind == TZBXKind::Health ? "TTfrmZBXSYJKBX" : "TTfrmZBXSYYLBX");
    const QString title = QString::fromUtf8(Ctrl->Texts().Title);
    setWindowTitle(title);
    SetTitle(title);
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(12, 6, 12, 6);

    pnlTools = new QWidget(pnlBody);
    pnlTools->setObjectName("pnlTools");
    auto* tools = new QHBoxLayout(pnlTools);
    tools->setContentsMargins(0, 0, 0, 0);
    btnAutoFill = Button(pnlTools, "btnAutoFill", "自动扣除");
    btnDownload = Button(pnlTools, "btnDownload", Ctrl->Texts().DownloadCaption);
    btnQuery = Button(pnlTools, "btnQuery", "展开查询条件");
    btnQuery->setCheckable(true);
    btnQuery->setMinimumWidth(110);
    btnExport = Button(pnlTools, "btnExport", "导出");
    btnPrint = Button(pnlTools, "btnPrint", "打印");
    for (QPushButton* b : {btnAutoFill, btnDownload, btnQuery, btnExport, btnPrint})
        tools->addWidget(b);
    tools->addStretch(1);
    body->addWidget(pnlTools);
    if (kind == TZBXKind::Pension) {
        auto* note = new QLabel(
            QStringLiteral("“月度平均保费”仅出现于年度凭证下每月抵扣参考，默认为年度保费/"
                           "（交费止期-交费起期+1），"
                           "如需调整，可在自动扣除后进入税延养老保险附表页面自行修改“月度保费”。"),
            pnlBody);
        note->setObjectName("lblNote");
        note->setWordWrap(true);
        body->addWidget(note);
    }

    pnlQuery = new QWidget(pnlBody);
    pnlQuery->setObjectName("pnlQuery");
    auto* query = new QHBoxLayout(pnlQuery);
    query->setContentsMargins(0, 0, 0, 0);
    edtXM = Edit(pnlQuery, "edtXM", 50);
    query->addWidget(new QLabel(QStringLiteral("姓名："), pnlQuery));
    query->addWidget(edtXM);
    // Just the boxes of the current variant are created. The other pointers stay null, and Query
    // relies on that to tell which conditions exist.
    if (kind == TZBXKind::Health) {
        edtSYSBM = Edit(pnlQuery, "edtSYSBM", 18);
        query->addWidget(new QLabel(QStringLiteral("税优识别码："), pnlQuery));
        query->addWidget(edtSYSBM);
    } else {
        edtSYYLZHBH = Edit(pnlQuery, "edtSYYLZHBH", 18);
        edtBSJYM = Edit(pnlQuery, "edtBSJYM", 18);
        query->addWidget(new QLabel(QStringLiteral("税延养老账户编号："), pnlQuery));
        query->addWidget(edtSYYLZHBH);
        query->addWidget(new QLabel(QStringLiteral("报税校验码："), pnlQuery));
        query->addWidget(edtBSJYM);
    }
    btnSearch = Button(pnlQuery, "btnSearch", "查询");
    query->addWidget(btnSearch);
    query->addStretch(1);
    // The panel starts folded, which matches the unchecked state and the unfold caption of
    // btnQuery.
    pnlQuery->hide();
    body->addWidget(pnlQuery);

    auto* filters = new QHBoxLayout();
    btnAll = Button(pnlBody, "btnAll", "全部");
    btnDone = Button(pnlBody, "btnDone", "本月已扣除");
    btnUnDone = Button(pnlBody, "btnUnDone", "本月未扣除");
    // The buttons get the tags 70, 71 and 72 in this order. FilterButtonClick subtracts 70, so
    // all, done and undone become the filter states 0, 1 and 2; reordering the buttons would
    // change what they filter.
    int tag = 70;
    for (QPushButton* b : {btnAll, btnDone, btnUnDone}) {
        b->setProperty("Tag", tag++);
        filters->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] { FilterButtonClick(b); });
    }
    filters->addStretch(1);
    body->addLayout(filters);
    StyleFilter(btnAll, true);
    StyleFilter(btnDone, false);
    StyleFilter(btnUnDone, false);

    pnlData = new QWidget(pnlBody);
    pnlData->setObjectName("pnlData");
    body->addWidget(pnlData, 1);
    Grid = std::make_unique<viewlib::TVSTGridViewer>(pnlData);
    viewlib::InitVst(Grid.get(), true, false);
    Grid->SetSortable(true);
    Grid->SetEditable(false);
    Grid->SetValueObject(std::make_shared<viewlib::TBusinessValueObject>());
    // Columns are added in table order, so the number the grid passes to OnGetText can be used as
    // an index into the same table.
    for (const TZBXColumn& c : Columns(kind)) {
        viewlib::TVSTColumn* column = Grid->Columns.Add();
        column->Caption = QString::fromUtf8(c.Caption);
        column->PropName = QString::fromUtf8(c.Prop);
        column->Width = c.Width;
        column->Fixed = c.Fixed;
        column->ReadOnly = true;
        column->Alignment = c.Show == TShow::Amount ? 1 : 0;
    }
    Grid->BuildColumns();
    // The grid asks for its texts through this hook, so code names and formatted amounts are
    // worked out on display and the rows keep their raw values.
    Grid->Events.OnGetText = [this](framework::IBusinessObject*, framework::IBusinessObject* row,
                                    QString& text, int column,
                                    int) { text = CellText(row, column); };
    resize(1280, 600);

    connect(btnAutoFill, &QPushButton::clicked, this, &TTfrmZBXInsurance::btnAutoFillClick);
    connect(btnDownload, &QPushButton::clicked, this, &TTfrmZBXInsurance::btnDownloadClick);
    connect(btnQuery, &QPushButton::clicked, this, &TTfrmZBXInsurance::btnQueryClick);
    connect(btnSearch, &QPushButton::clicked, this, &TTfrmZBXInsurance::btnSearchClick);
    connect(btnExport, &QPushButton::clicked, this, &TTfrmZBXInsurance::btnExportClick);
    connect(btnPrint, &QPushButton::clicked, this, &TTfrmZBXInsurance::btnPrintClick);
}

// Defined here because the header only forward-declares the grid viewer, and destroying the
// unique_ptr needs the complete type.
TTfrmZBXInsurance::~TTfrmZBXInsurance() = default;

// Qt can send a show event more than once for the same window, so the loading is tied to the first
// one.
void TTfrmZBXInsurance::showEvent(QShowEvent* e) {
    Tfrm_CustomedDlg::showEvent(e);
    if (FShownOnce) return;
    // Set before FormShow, whose message box may process events; another show event arriving then
    // finds the flag set and does not load again.
    FShownOnce = true;
    FormShow();
}

// The month is given to the controller first, then the month check decides whether automatic
// deduction is available, and the load comes last. If the declaration info cannot be read, the
// error is logged and the window still opens, with whatever was read up to that point.
void TTfrmZBXInsurance::FormShow() {
    bool declared = false;
    try {
        rtl::Ref<IUlv_DeclareInfo> info = CurrentDeclareInfo();
        // Without declaration info the month counts as not declared.
        declared = info && info->GetSBBZ() == 2;
        if (info) Ctrl->SDYF = info->GetSDYF();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + objectName().toStdString() + ".FormShow]" +
                                 e.what());
    }
    Ctrl->MonthCheck(declared);
    btnAutoFill->setEnabled(Ctrl->AutoFillEnabled);
    if (!Ctrl->LoadData(Query()))
        framework::GlobalVarsUIService()->ShowMessage("加载数据失败。", "", svclib::mkInfo);
    RefreshGrid();
}

// Turns a raw property into display text according to the column's TShow. A missing row or a
// column outside the table gives an empty text, while a failed lookup gives the word error, so one
// bad cell does not stop the grid from painting.
QString TTfrmZBXInsurance::CellText(framework::IBusinessObject* row, int column) {
    const auto& columns = Columns(Ctrl->Kind());
    if (!row || column < 0 || column >= static_cast<int>(columns.size())) return {};
    const TZBXColumn& c = columns[column];
    if (!*c.Prop) return {};
    try {
        const std::string value = row->GetPropTextByName(c.Prop);
        auto dicts = framework::GetCodeDictService();
        switch (c.Show) {
            case TShow::Country:
                return QString::fromStdString(dicts->GetGJDQCodeDict()->GetNameByCode(value));
            case TShow::CertType:
                return QString::fromStdString(dicts->GetZZLXCodeDict()->GetNameByCode(value));
            case TShow::Amount:
                // A text that does not parse as an amount is shown as zero, not as an error.
                return QString::fromStdString(
                    rtl::Currency::TryParse(value).value_or(rtl::Currency()).ToString(2));
            case TShow::State:
                return QString::fromStdString(Ctrl->Policies().DKZTCaption(value));
            case TShow::Text:
                return QString::fromStdString(value);
        }
    } catch (const std::exception&) {
    }
    return QStringLiteral("error");
}

// Has to follow each change of Ctrl->Shown. Clearing and refilling sit between BeginUpdate and
// EndUpdate so that the half-filled list is not presented as a finished one.
void TTfrmZBXInsurance::RefreshGrid() {
    Grid->BeginUpdate();
    Grid->DataList.clear();
    for (const auto& row : Ctrl->Shown) Grid->DataList.push_back(row);
    Grid->EndUpdate();
    Grid->RefreshData();
}

// Collects the conditions as typed, without trimming. Fields whose box does not exist in this
// variant keep their default.
TZBXQuery TTfrmZBXInsurance::Query() const {
    TZBXQuery q;
    q.XM = edtXM->text().toStdString();
    if (edtSYSBM) q.SYSBM = edtSYSBM->text().toStdString();
    if (edtSYYLZHBH) q.SYYLZHBH = edtSYYLZHBH->text().toStdString();
    if (edtBSJYM) q.BSJYM = edtBSJYM->text().toStdString();
    return q;
}

std::vector<framework::IBusinessObject*> TTfrmZBXInsurance::Selected() const {
    // Ticks and selection go together in this grid.
    return Grid->GetCheckedList();
}

void TTfrmZBXInsurance::btnAutoFillClick() {
    btnAutoFill->setEnabled(false);
    if (Ctrl->AutoFill(Selected(), Query())) RefreshGrid();
    // Takes the controller's flag instead of plain true, so the button stays off when automatic
    // deduction is not available.
    btnAutoFill->setEnabled(Ctrl->AutoFillEnabled);
}

void TTfrmZBXInsurance::btnDownloadClick() {
    btnDownload->setEnabled(false);
    // CAType is a public, replaceable function, so an unset one is tolerated and counts as an
    // empty type.
    if (Ctrl->Download(CAType ? CAType() : std::string(), Query())) RefreshGrid();
    // Enabled again on every way out.
    btnDownload->setEnabled(true);
}

void TTfrmZBXInsurance::btnQueryClick() {
    const bool show = !pnlQuery->isVisible();
    pnlQuery->setVisible(show);
    // A checkable button flips itself on a click, so its state is set from the panel to keep the
    // two from drifting apart.
    btnQuery->setChecked(show);
    btnQuery->setText(show ? QStringLiteral("收折查询条件") : QStringLiteral("展开查询条件"));
}

// A new search drops the state filter and goes back to showing all rows. After a failed load the
// user is told, and the grid is still redrawn from what the controller holds.
void TTfrmZBXInsurance::btnSearchClick() {
    if (!Ctrl->LoadData(Query()))
        framework::GlobalVarsUIService()->ShowMessage("加载数据失败。", "", svclib::mkInfo);
    // Going through FilterButtonClick resets the button colours together with the controller's
    // state. With state 0 this branch is skipped, which is why the refresh below is still needed.
    if (Ctrl->FilterState != 0) FilterButtonClick(btnAll);
    RefreshGrid();
}

void TTfrmZBXInsurance::btnExportClick() { Ctrl->Export(Grid->GetCheckedList()); }

void TTfrmZBXInsurance::btnPrintClick() { Ctrl->Print(Grid->GetCheckedList()); }

// The filter works on the controller's rows through ApplyFilter, without a load from this method.
// For btnDone the tag 71 gives state 1.
void TTfrmZBXInsurance::FilterButtonClick(QPushButton* button) {
    for (QPushButton* b : {btnAll, btnDone, btnUnDone}) StyleFilter(b, b == button);
    Ctrl->ApplyFilter(button->property("Tag").toInt() - 70);
    RefreshGrid();
}

int32_t ShowSYJKBX(const std::string& sdxm) {
    return ShowList(TZBXKind::Health, "ShowSYJKBX", sdxm);
}

int32_t ShowSYYLBX(const std::string& sdxm) {
    return ShowList(TZBXKind::Pension, "ShowSYYLBX", sdxm);
}

}  // namespace withholdview
