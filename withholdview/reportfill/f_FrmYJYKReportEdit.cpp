/*
 * Shows a modal dialog that adds, edits or views one row of a withholding report.
 * ShowYKYJReportEdit checks its arguments, builds the form on the stack, then runs InitObj,
 * InitForm and the modal loop in that order. The constructor builds the controls of all report
 * kinds from one table, and the kind found from the manager decides what is shown. The user works
 * on FEditItem, an item apart from the grid's row: an edit goes from the controls into it, is
 * calculated there and comes back to the controls. The grid's row or the month's list changes
 * after the manager has saved.
 */
#include "withholdview/reportfill/f_FrmYJYKReportEdit.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Exceptions.h"
#include "rtl/PluginOwned.h"
#include "rtl/Text.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/controls/SlotGuard.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/controls/ViewHelpers.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "viewlib/views/f_KTDKDJHintMgr.h"
#include "viewlib/views/f_ReportFillWidgets.h"

namespace withholdview {

using namespace withholdcore;
using reportedit::TEditKind;

namespace {

constexpr const char* EditClassTag = "TFrm_YJYKReportEdit.";

// Points at the form on ShowYKYJReportEdit's stack while that call runs and is null otherwise. It
// owns nothing.
TFrm_YJYKReportEdit* GEditForm = nullptr;

void LogEditError(const char* op, const std::exception& e) {
    framework::DebugLogError(std::string("[") + EditClassTag + op + "]" + e.what());
}

struct TEditTrace : framework::TDebugScope {
    explicit TEditTrace(const char* name) : TDebugScope(std::string(EditClassTag) + name) {}
};

void ShowInfo(const std::string& text) {
    framework::GlobalVarsUIService()->ShowMessage(text, "", svclib::mkInfo);
}

rtl::Ref<codedict::ISDXMCodeDict> SDXMDict() {
    return framework::GetCodeDictService()->GetSDXMCodeDict();
}

// One field of a group: its control, caption and kind (money, text, choice, person search).
enum class TFieldKind { Money, Text, Choice, Search };
// The defaults let an amount be written with two strings: {"edtFY", "费用："} is a money field 130
// wide. Control names need a three-letter prefix, because label names are made by cutting off the
// first three characters.
struct TFieldSpec {
    const char* Control;
    const char* Caption;
    TFieldKind Kind = TFieldKind::Money;
    int Width = 130;
};
// A titled group of fields, three to a line, inside the item's panel (none: the body itself).
struct TGroupSpec {
    // Groups with the same Outer share one wrapper widget, so a whole set can be shown or hidden
    // at once. Null puts the group straight into the scrolled content.
    const char* Outer;
    const char* Panel;
    // Null leaves out the heading, as for the single choice line of pnlSDXM.
    const char* Title;
    std::vector<TFieldSpec> Fields;
};

// Made once and ended by the plug-in's free.
std::vector<TGroupSpec> MakeGroups() {
    using K = TFieldKind;
    // The order here is the order on screen from top to bottom. Control names must be unique
    // across all groups, because lookups search the whole dialog by object name; hence edtQT,
    // edtQT1 and edtQT3 for the same caption in different panels.
    return {
        {nullptr,
         "pnlNsr",
         "基础信息",
         {{"edtGH", "工号：", K::Search},
          {"edtXM", "姓名：", K::Search},
          {"edtZZHM", "证照号码：", K::Search, 170},
          {"edtZZLX", "证照类型：", K::Text},
          {"edtQSRQ", "所得期间起：", K::Text},
          {"edtZZRQ", "所得期间止：", K::Text}}},
        {nullptr, "pnlSDXM", nullptr, {{"cbxSDXM", "所得项目：", K::Choice, 170}}},
        {nullptr,
         "pnlSRMS",
         "本期收入及免税收入",
         {{"edtSRE", "本期收入："},
          {"edtMSSD", "本期免税收入："},
          {"edtFY", "费用："},
          {"edtYGZXJYJCFYBZCE", "当月工资薪金所得低于减除费用差额："}}},
        {"pnlQT_GZXJ",
         "pnlZXKC",
         "本期专项扣除",
         {{"edtJBYLAOBXF", "基本养老保险费："},
          {"edtJBYLBXF", "基本医疗保险费："},
          {"edtSYBXF", "失业保险费："},
          {"edtZFGJJ", "住房公积金："},
          {"edtBQZXKCHJ", "小计："}}},
        {"pnlQT_GZXJ",
         "pnlZXFJKC",
         "累计专项附加扣除",
         {{"edtZNJYZCLJ", "子女教育："},
          {"edtZFDKLXZCLJ", "住房贷款利息："},
          {"edtZFZJZCLJ", "住房租金："},
          {"edtJXJYZCLJ", "继续教育："},
          {"edtSYLRZCLJ", "赡养老人："},
          {"edtZXFJKCHJLJ", "小计："}}},
        {"pnlQT_GZXJ",
         "pnlQTKC",
         "本期其他扣除",
         {{"edtNJ", "企业(职业)年金："},
          {"edtSYJKBX", "商业健康保险："},
          {"edtSYYLBX", "税延养老保险："},
          {"edtQT", "其他："},
          {"edtBQQTKCHJ", "小计："},
          {"edtZYKCDJZE", "准予扣除的捐赠额："}}},
        // The deduction choice last, so that the bonus, which hides it, leaves no gap.
        {"pnlQT_GZXJ",
         "pnlQT",
         "本期其他",
         {{"edtJMSE", "减免税额："},
          {"edtYKJSE", "已扣缴税额："},
          {"edtBZ", "备注：", K::Text},
          {"cbxJCFY", "减除费用：", K::Choice}}},
        {"pnlQT_LWBC",
         "pnlQTKC3",
         "本期其他扣除",
         {{"edtSYJKBX3", "商业健康保险："},
          {"edtSYYLBX3", "税延养老保险："},
          {"edtQT3", "其他："},
          {"edtBQQTKCHJ3", "小计："},
          {"edtZYKCDJZE2", "准予扣除的捐赠额："}}},
        {"pnlQT_LWBC",
         "pnlQT3",
         "本期其他",
         {{"edtJMSE3", "减免税额："},
          {"edtYKJSE3", "已扣缴税额："},
          {"edtBZ3", "备注：", K::Text}}},
        {"pnlQT_GSSD_TXQSYF",
         "pnlQTKC2",
         "本期其他扣除",
         {{"edtQT1", "其他："},
          {"edtBQQTKCHJ1", "小计："},
          {"edtZYKCDJZE3", "准予扣除的捐赠额："}}},
        {"pnlQT_GSSD_TXQSYF",
         "pnlQT2",
         "本期其他",
         {{"edtJMSE1", "减免税额："},
          {"edtYKJSE1", "已扣缴税额："},
          {"edtBZ1", "备注：", K::Text}}},
        {"pnlQT_NJLQ",
         "pnlNJLQ_SRE",
         "本期收入及免税收入",
         {{"edtNJLQ_SRE", "年金领取收入额："},
          {"edtYWSJFE", "已完税缴费额："},
          {"edtQBJFE", "全部缴费额："},
          {"cbxFTYFS", "分摊月份数：", K::Choice},
          {"cbxSFYCXLQ", "是否一次性领取：", K::Choice},
          {"edtNJLQ_MSSD", "免税收入："}}},
        {"pnlQT_NJLQ",
         "pnlNJLQ_QTKC",
         "本期其他扣除",
         {{"edtNJLQ_SYJKBX", "商业健康保险："},
          {"edtNJLQ_SYYLBX", "税延养老保险："},
          {"edtNJLQ_QT", "其他："},
          {"edtNJLQ_BQQTKCHJ", "小计："},
          {"edtNJLQ_ZYKCDJZE", "准予扣除的捐赠额："}}},
        {"pnlQT_NJLQ",
         "pnlNJLQ_QT",
         "本期其他",
         {{"edtNJLQ_JMSE", "减免税额："},
          {"edtNJLQ_YJSE", "已扣缴税额："},
          {"edtNJLQ_BZ", "备注：", K::Text}}},
    };
}

const std::vector<TGroupSpec>& Groups() {
    static rtl::TPluginOwned<const std::vector<TGroupSpec>> groups;
    return groups.Get(MakeGroups);
}

// Makes the widget that fits the field's kind and names it. The object name is the handle by which
// bindings, labels and verification messages later find the control.
QWidget* MakeField(QWidget* parent, const TFieldSpec& layout) {
    QWidget* w = nullptr;
    switch (layout.Kind) {
        case TFieldKind::Money: {
            auto* e = new viewlib::TUlvEdit(parent);
            e->SetInputStyle(viewlib::TInputStyle::ISNumber);
            e->SetDecimalLength(2);
            e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // An amount opens as a readable zero, so an untouched field holds a number and not an
            // empty text.
            e->setText(QStringLiteral("0.00"));
            w = e;
            break;
        }
        case TFieldKind::Text:
            w = new viewlib::TUlvEdit(parent);
            break;
        case TFieldKind::Choice:
            w = new viewlib::TUlvComboBox(parent);
            break;
        case TFieldKind::Search:
            w = new viewlib::TIntelligentSearch(parent);
            break;
    }
    w->setObjectName(layout.Control);
    w->setFixedSize(layout.Width, 28);
    return w;
}

// A group's panel: the title, then label and field pairs packed to the left in the same columns
// in every group. A label is named "lbl_" followed by its control's name without the prefix.
QWidget* MakeGroup(QWidget* parent, const TGroupSpec& layout) {
    auto* panel = new QWidget(parent);
    panel->setObjectName(layout.Panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(6);
    // The heading's name comes from the panel's: pnlSRMS gives lbl_SRMS, which ApplyLayout uses to
    // retitle the group.
    if (layout.Title)
        column->addWidget(reportfill::TextLabel(
            panel, ("lbl_" + QString::fromUtf8(layout.Panel).mid(3)).toUtf8().constData(),
            QString::fromUtf8(layout.Title), true));
    auto* grid = new QGridLayout();
    grid->setContentsMargins(10, 0, 10, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(6);
    // Three label and control pairs fill columns 0 to 5. The empty column 6 takes the spare width,
    // which keeps the pairs packed to the left.
    grid->setColumnStretch(6, 1);
    column->addLayout(grid);
    int count = 0;
    for (const TFieldSpec& field : layout.Fields) {
        QWidget* control = MakeField(panel, field);
        // edtSRE gets the label lbl_SRE. FieldLabel and ApplyLayout rely on this naming.
        QLabel* label = reportfill::TextLabel(
            panel, ("lbl_" + QString::fromUtf8(field.Control).mid(3)).toUtf8().constData(),
            QString::fromUtf8(field.Caption));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setFixedWidth(132);
        label->setWordWrap(true);
        // Three pairs to a row: the fifth field has count 4, so its label goes to row 1, column 2
        // and its control to row 1, column 3.
        grid->addWidget(label, count / 3, (count % 3) * 2);
        grid->addWidget(control, count / 3, (count % 3) * 2 + 1);
        ++count;
    }
    return panel;
}

}  // namespace

// --- building

TFrm_YJYKReportEdit::TFrm_YJYKReportEdit(IUlv_YKYJ_TaxItemManager* manager, IUlv_YKYJ_TaxItem* row,
                                         int mode, TRowChangedProc changed, TRowMoveProc move,
                                         QWidget* parent)
    : Tfrm_CustomedDlg(parent),
      FManager(manager),
      FTaxItem(row),
      FMode(mode),
      FKind(KindOf(manager)),
      FOnChanged(std::move(changed)),
      FOnMove(std::move(move)) {
    setObjectName("Frm_YJYKReportEdit");
    // Without the follow-help dictionary the labels keep their captions.
    FHintMgr = std::make_unique<TKTDKDJHintMgr>(
        false, [](const std::string& key, const std::string& section) {
            // The dictionary is asked for at each lookup and may be absent, which gives an empty
            // hint.
            auto dict = framework::GetCodeDictService()->GetFollowHelpCodeDict();
            return dict ? dict->HintByPropName(key, section) : std::string();
        });
    // Only widgets are made here. The data, the mode and the kind's layout are applied by InitObj
    // and InitForm.
    BuildForm();
}

TFrm_YJYKReportEdit::~TFrm_YJYKReportEdit() = default;

// Asks the manager for each kind's interface in turn, and the first match wins. A manager with
// none of the five interfaces is taken as GZXJ, so a new kind needs its own test here or it will
// get the wage layout.
TEditKind TFrm_YJYKReportEdit::KindOf(IUlv_YKYJ_TaxItemManager* manager) {
    if (rtl::Query<IUlv_YKYJ_TaxItemManagerLWBC>(manager)) return TEditKind::LWBC;
    if (rtl::Query<IUlv_YKYJ_TaxItemManagerGCSD>(manager)) return TEditKind::GCSD;
    if (rtl::Query<IUlv_YKYJ_TaxItemManagerTXQSYFSD>(manager)) return TEditKind::TXQSYFSD;
    if (rtl::Query<IUlv_YKYJ_TaxItemManagerQNJ>(manager)) return TEditKind::QNJ;
    if (rtl::Query<IUlv_YKYJ_TaxItemManagerNJLQ>(manager)) return TEditKind::NJLQ;
    return TEditKind::GZXJ;
}

// Builds the groups of all kinds whatever FKind is, so the lookups by name below find their
// controls in any kind. ApplyLayout later hides what the kind does not use.
void TFrm_YJYKReportEdit::BuildForm() {
    resize(950, 560);
    jspMain = new QScrollArea(pnlBody);
    jspMain->setObjectName("jspMain");
    jspMain->setWidgetResizable(true);
    jspMain->setFrameShape(QFrame::NoFrame);
    jspMain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A widget can hold one layout only, so one is made just when the base dialog has not set it.
    if (!pnlBody->layout()) new QVBoxLayout(pnlBody);
    pnlBody->layout()->setContentsMargins(0, 0, 0, 0);
    pnlBody->layout()->addWidget(jspMain);
    auto* content = new QWidget(jspMain);
    content->setObjectName("pnlContent");
    // Without auto fill the white window colour set below would not be painted.
    content->setAutoFillBackground(true);
    QPalette pal = content->palette();
    pal.setColor(QPalette::Window, Qt::white);
    content->setPalette(pal);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 8, 16, 8);
    column->setSpacing(4);
    jspMain->setWidget(content);

    for (const TGroupSpec& group : Groups()) {
        QWidget* outer = content;
        if (group.Outer) {
            // The first group that names a wrapper creates it and the later ones find it: pnlZXKC
            // makes pnlQT_GZXJ, then pnlZXFJKC, pnlQTKC and pnlQT join it.
            outer = content->findChild<QWidget*>(group.Outer);
            if (!outer) {
                outer = new QWidget(content);
                outer->setObjectName(group.Outer);
                auto* outerColumn = new QVBoxLayout(outer);
                outerColumn->setContentsMargins(0, 0, 0, 0);
                column->addWidget(outer);
            }
        }
        QWidget* panel = MakeGroup(outer, group);
        if (group.Outer)
            outer->layout()->addWidget(panel);
        else
            column->addWidget(panel);
    }
    // Takes the height left over, so the groups stay at the top when the content is shorter than
    // the dialog.
    column->addStretch(1);

    // These lookups must follow the loop above, and their names must match the table, since the
    // pointers are used directly afterwards.
    pnlNsr = Control("pnlNsr");
    pnlSDXM = Control("pnlSDXM");
    pnlSRMS = Control("pnlSRMS");
    edtGH = findChild<viewlib::TIntelligentSearch*>("edtGH");
    edtXM = findChild<viewlib::TIntelligentSearch*>("edtXM");
    edtZZHM = findChild<viewlib::TIntelligentSearch*>("edtZZHM");
    edtGH->DefaultText = QStringLiteral("请输入工号");
    edtXM->DefaultText = QStringLiteral("请输入姓名");
    edtZZHM->DefaultText = QStringLiteral("请输入证照号码");
    edtZZLX = Edit("edtZZLX");
    edtQSRQ = Edit("edtQSRQ");
    edtZZRQ = Edit("edtZZRQ");
    cbxSDXM = findChild<viewlib::TUlvComboBox*>("cbxSDXM");
    cbxJCFY = findChild<viewlib::TUlvComboBox*>("cbxJCFY");
    cbxFTYFS = findChild<viewlib::TUlvComboBox*>("cbxFTYFS");
    cbxSFYCXLQ = findChild<viewlib::TUlvComboBox*>("cbxSFYCXLQ");
    // Read-only also keeps those of them that are bound out of SetViewToData's write loop and of
    // CheckData's amount check.
    for (const char* name : {"edtZZLX", "edtFY", "edtYGZXJYJCFYBZCE"})
        Edit(name)->setReadOnly(true);
    // ApplyLayout does not show this pair again. Being hidden, the field also fails IsShown, so it
    // is neither loaded nor written.
    for (const char* name : {"edtYGZXJYJCFYBZCE", "lbl_YGZXJYJCFYBZCE"}) Control(name)->hide();

    // The tip line under the wage item's other amounts.
    QWidget* qt = Control("pnlQT");
    // As a child of pnlQT the tip line appears only where that group does.
    pnlTips = new QWidget(qt);
    pnlTips->setObjectName("pnlTips");
    auto* tipRow = new QHBoxLayout(pnlTips);
    tipRow->setContentsMargins(33, 1, 30, 0);
    lblTips = reportfill::TextLabel(pnlTips, "lblTips", QString(), false, "#FF6600");
    lblTips->setWordWrap(true);
    tipRow->addWidget(lblTips);
    qt->layout()->addWidget(pnlTips);
    // The line takes no room until InitObj has a tip and raises it to 30.
    pnlTips->setFixedHeight(0);

    btnBtnPrev = reportfill::Button(pnl_Bottom, "btnBtnPrev", QStringLiteral("上一条"));
    btnBtnNext = reportfill::Button(pnl_Bottom, "btnBtnNext", QStringLiteral("下一条"));
    btnSave = reportfill::Button(pnl_Bottom, "btnSave", QStringLiteral("保存"));
    btnCancel = reportfill::Button(pnl_Bottom, "btnCancel", QStringLiteral("取消"));
    btnBtnPrev->hide();
    btnBtnNext->hide();

    connect(btnSave, &QAbstractButton::clicked, this,
            viewlib::Slot("btnSaveClick", [this] { btnSaveClick(); }));
    connect(btnCancel, &QAbstractButton::clicked, this,
            viewlib::Slot("btnCancelClick", [this] { btnCancelClick(); }));
    connect(btnBtnPrev, &QAbstractButton::clicked, this,
            viewlib::Slot("btnBtnPrevClick", [this] { btnBtnPrevClick(); }));
    connect(btnBtnNext, &QAbstractButton::clicked, this,
            viewlib::Slot("btnBtnNextClick", [this] { btnBtnNextClick(); }));
    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // filling the dialog does not start a lookup.
    connect(cbxSDXM, &QComboBox::activated, this,
            viewlib::Slot("cbxSDXMChange", [this] { cbxSDXMChange(); }));
    // One handler serves the three boxes, because each entry carries the person's index in
    // FPersons whichever box it was picked from.
    for (viewlib::TIntelligentSearch* s : {edtGH, edtXM, edtZZHM})
        s->OnCompleteSelect = [this](viewlib::TIntelligentSearch*, const QVariant& data) {
            OnNsrCompleteSelect(data);
        };
    // The focus events of these four feed the income and exempt amount rules in edtSREExit and
    // edtMSSDExit.
    for (const char* name : {"edtSRE", "edtNJLQ_SRE", "edtMSSD", "edtNJLQ_MSSD"})
        Edit(name)->installEventFilter(this);
}

// Searches all descendants of the dialog by object name and gives null when none matches.
QWidget* TFrm_YJYKReportEdit::Control(const QString& name) const {
    return findChild<QWidget*>(name);
}

// Gives null as well when the named control is of another type.
viewlib::TUlvEdit* TFrm_YJYKReportEdit::Edit(const QString& name) const {
    return findChild<viewlib::TUlvEdit*>(name);
}

// Tells whether the control would be seen once the dialog is open. InitForm uses it before
// ShowModal, when isVisible would still be false for everything.
bool TFrm_YJYKReportEdit::IsShown(QWidget* control) const {
    return control && control->isVisibleTo(const_cast<TFrm_YJYKReportEdit*>(this));
}

// Watches the focus changes and then leaves the event to the base class, so the edit still gets
// its normal focus handling.
bool TFrm_YJYKReportEdit::eventFilter(QObject* watched, QEvent* e) {
    const QString name = watched->objectName();
    if (e->type() == QEvent::FocusIn && (name == "edtSRE" || name == "edtNJLQ_SRE"))
        edtSREEnter();
    else if (e->type() == QEvent::FocusOut && (name == "edtSRE" || name == "edtNJLQ_SRE"))
        edtSREExit();
    else if (e->type() == QEvent::FocusOut && (name == "edtMSSD" || name == "edtNJLQ_MSSD"))
        edtMSSDExit();
    return Tfrm_CustomedDlg::eventFilter(watched, e);
}

// --- preparing

std::string TFrm_YJYKReportEdit::CurrentSDYF() const {
    // The month comes from the category's declare manager. When either manager is missing the
    // result is an empty text.
    rtl::Ref<IUlv_YKYJ_CategoryManager> category = withholdcore::Ulv_YKYJ_CategoryManager();
    rtl::Ref<IYKYJDeclareManager> declare;
    if (category) category->GetDeclareManager(declare);
    return declare ? declare->GetSDYF() : std::string();
}

// Creates the item to edit and the tip text. It must come before InitForm, which loads the
// controls from FEditItem. An exception is logged and returned as false, and the caller then does
// not open the dialog.
bool TFrm_YJYKReportEdit::InitObj() {
    TEditTrace trace("InitObj");
    try {
        // A new row starts with the kind's own code from its layout. An existing row keeps its
        // code, because CreateEditTaxItem makes the item by FSDXM.
        FSDXM = FMode == reportedit::ModeAdd || !FTaxItem ? reportedit::LayoutOf(FKind).NewCode
                                                          : FTaxItem->GetSDXM();
        CreateEditTaxItem();
        std::string tip;
        // Without this dictionary the tip stays empty and its line stays closed.
        if (auto dict = framework::GetCodeDictService()->GetZHCSCodeDict()) {
            const std::string month = CurrentSDYF();
            tip = reportedit::TipText(dict->GetDDZGPJGZBySDYF(month).ToDouble(),
                                      dict->GetZYKCGJJBySDYF(month).ToDouble(),
                                      dict->GetZYKCNJBySDYF(month).ToDouble());
        }
        if (!tip.empty()) {
            pnlTips->setFixedHeight(30);
            lblTips->setText(QString::fromStdString(tip));
        }
        return true;
    } catch (const std::exception& e) {
        LogEditError("InitObj", e);
        return false;
    }
}

// Replaces FEditItem with a new item of the code in FSDXM, so FSDXM must be set first. Outside add
// mode it is then filled from FTaxItem, which keeps typed values off the grid's row until they are
// saved.
void TFrm_YJYKReportEdit::CreateEditTaxItem() {
    TEditTrace trace("CreateEditTaxItem");
    FEditItem = nullptr;
    // A status other than 0 and a null item are both failures. The exception ends in the handler
    // of the calling InitObj, DoSave or Navigate.
    if (FManager->NewTaxItem(FEditItem, FSDXM) != 0 || !FEditItem)
        throw rtl::Exception("创建TaxItemManager.NewTaxItem所得项目[" + FSDXM + "]对象失败！");
    if (FMode != reportedit::ModeAdd && FTaxItem) {
        FEditItem->CopyFrom(FTaxItem.Get());
        // Lets CheckData pass for an existing row. In add mode the flag is set by
        // GetHistoryTaxItemData, after a person has been chosen.
        FCopyReady = true;
    }
}

// Fills and arranges the built form. The lists and the layout come first, then the enabled states,
// and only then bindings, data, change handlers and the snapshot, because each of these depends on
// what was set before it.
bool TFrm_YJYKReportEdit::InitForm() {
    TEditTrace trace("InitForm");
    try {
        // A failure here is only logged: the labels keep their captions and the dialog still
        // opens.
        try {
            FHintMgr->ExchangeLabels(FManager->GetSDXM(), this, true);
        } catch (const std::exception& e) {
            LogEditError("InitForm", e);
        }
        SetTitle(QString::fromStdString(FManager->GetSDXMName()) +
                 QString::fromUtf8(reportedit::ModeSuffix(FMode)));
        // Only a new row lets the user pick a person; in the other modes the search boxes are
        // disabled further down.
        if (FMode == reportedit::ModeAdd) {
            FPersons.clear();
            rtl::Ref<payeecore::INsrItems> persons = FManager->GetNsrItems();
            for (int32_t i = 0; persons && i < persons->GetCount(); ++i) {
                rtl::Ref<payeecore::INsrItem> p = persons->GetNsrItem(i);
                if (!p) continue;
                // The index is taken before the push, so it is the person's place in FPersons and
                // not i, which also counts skipped null entries. With a null second entry the
                // third person gets index 1.
                const QVariant index(static_cast<int>(FPersons.size()));
                FPersons.push_back(p);
                const QString gh = QString::fromStdString(p->GetGH());
                const QString xm = QString::fromStdString(p->GetXM());
                const QString py = QString::fromStdString(p->GetXM_PY());
                // A person without a GH is left out of this list but can still be found by name or
                // by ZZHM.
                if (!gh.isEmpty())
                    edtGH->AddItemWithPinyin(QStringLiteral("%1[%2]").arg(gh, xm), py, index);
                if (!xm.isEmpty())
                    edtXM->AddItemWithPinyin(
                        gh.isEmpty() ? xm : QStringLiteral("%1[%2]").arg(xm, gh), py, index);
                edtZZHM->AddItemWithPinyin(
                    QStringLiteral("%1[%2]").arg(QString::fromStdString(p->GetZZHM()), xm), py,
                    index);
            }
        }
        jspMain->verticalScrollBar()->setValue(0);
        // Captions and codes are cleared together because ApplyLayout refills both and they must
        // stay matched.
        cbxSDXM->clear();
        cbxSDXM->SetRelateItems({});
        ApplyLayout();
        edtQSRQ->setEnabled(false);
        edtZZRQ->setEnabled(false);

        btnSave->show();
        btnBtnPrev->hide();
        btnBtnNext->hide();
        // The person and the code of an existing row are fixed, so these four are disabled. In
        // exchange the user can step through the rows.
        if (FMode != reportedit::ModeAdd) {
            btnBtnPrev->show();
            btnBtnNext->show();
            for (QWidget* w : std::initializer_list<QWidget*>{edtGH, edtXM, edtZZHM, cbxSDXM})
                w->setEnabled(false);
        }
        if (FMode == reportedit::ModeView) {
            // Read-only edits can still be selected and copied from, while the combo boxes have to
            // be disabled to stop a choice.
            for (viewlib::TUlvEdit* e : findChildren<viewlib::TUlvEdit*>()) e->setReadOnly(true);
            for (viewlib::TUlvComboBox* c : findChildren<viewlib::TUlvComboBox*>())
                c->setEnabled(false);
            btnSave->setEnabled(false);
        }
        // Without the navigation buttons: 取消 in place of 保存, 保存 in place of 下一条.
        if (FMode == reportedit::ModeAdd)
            reportfill::BottomBar(pnl_Bottom, {}, {btnSave, btnCancel});
        else
            reportfill::BottomBar(pnl_Bottom, {}, {btnBtnPrev, btnBtnNext, btnSave, btnCancel});

        // This order matters. SetViewChangeEvent walks FBindings and connects only shown and
        // enabled controls, so layout and bindings must be ready. The snapshot comes last, so that
        // the loaded values count as unchanged.
        BuildBindings();
        SetDataToView();
        SetViewChangeEvent(true);
        TakeSnapshot();
        return true;
    } catch (const std::exception& e) {
        LogEditError("InitForm", e);
        return false;
    }
}

// Fits the form built for all kinds to FKind. What it hides is also left out of loading, writing
// and checking, since those steps test IsShown.
void TFrm_YJYKReportEdit::ApplyLayout() {
    const reportedit::TEditLayout& layout = reportedit::LayoutOf(FKind);
    // At most one of the four wrappers stays visible, the one the layout names as ItemPanel.
    for (const char* panel : {"pnlQT_GZXJ", "pnlQT_LWBC", "pnlQT_GSSD_TXQSYF", "pnlQT_NJLQ"})
        Control(panel)->setVisible(QLatin1String(panel) == QLatin1String(layout.ItemPanel));
    for (const char* panel : layout.HiddenPanels) Control(panel)->hide();
    pnlSRMS->setVisible(layout.ShowSRMS);
    pnlSDXM->setVisible(!layout.Choices.empty());
    // Gathered in the same order as the captions, so the code at a position belongs to the caption
    // at that position.
    QStringList codes;
    for (const auto& [name, code] : layout.Choices) {
        cbxSDXM->addItem(QString::fromUtf8(name));
        codes << QString::fromUtf8(code);
    }
    // The wage kind offers normal wages after the choices of its layout, with the code 0101 that
    // opens the special deductions.
    if (FKind == TEditKind::GZXJ) {
        cbxSDXM->addItem(QStringLiteral("正常工资薪金"));
        codes << QStringLiteral("0101");
    }
    cbxSDXM->SetRelateItems(codes);
    for (const char* name : {"edtFY", "lbl_FY"}) Control(name)->setVisible(layout.ShowFY);
    for (const char* name : {"cbxJCFY", "lbl_JCFY"}) Control(name)->setVisible(layout.ShowJCFY);
    cbxJCFY->clear();
    // SetDataToView reads this box by the path in its tag and not by the path of its binding.
    cbxJCFY->SetExtraTag(QStringLiteral("BQQTKC.JCFY"));
    // One fixed entry, and disabled, so SetViewChangeEvent attaches no change handler to it.
    if (FKind == TEditKind::GZXJ) {
        cbxJCFY->addItem(QStringLiteral("5000.00"));
        cbxJCFY->setEnabled(false);
    }
    // This kind reuses the income group of the others under captions of its own. The casts hold
    // because MakeGroup creates these names as QLabel.
    if (FKind == TEditKind::QNJ) {
        static_cast<QLabel*>(Control("lbl_SRE"))->setText(QStringLiteral("全年一次性奖金收入"));
        static_cast<QLabel*>(Control("lbl_MSSD"))->setText(QStringLiteral("免税收入："));
        static_cast<QLabel*>(Control("lbl_SRMS"))->setText(QStringLiteral("收入及减除费用"));
    }
    if (FKind == TEditKind::NJLQ) {
        cbxFTYFS->clear();
        // Offers 0 to 12, thirteen entries, so an entry's index equals its number.
        for (int i = 0; i <= 12; ++i) cbxFTYFS->addItem(QString::number(i));
        cbxSFYCXLQ->clear();
        cbxSFYCXLQ->addItem(QStringLiteral("是"));
        cbxSFYCXLQ->addItem(QStringLiteral("否"));
    }
    // Stays false when the setting cannot be read, which leaves the pension fields disabled while
    // the dialog still opens.
    bool canSyylbx = false;
    try {
        canSyylbx = framework::GlobalVarsSysConfig()->GetCanSyylbxUse();
    } catch (const std::exception& e) {
        LogEditError("ApplyLayout", e);
    }
    for (const char* name : reportedit::PensionEdits()) Control(name)->setEnabled(canSyylbx);
    // The cumulative special deductions open with the first person or item choice.
    for (const char* name : reportedit::SpecialDeductionEdits())
        Control(name)->setEnabled(FMode != reportedit::ModeAdd && FSDXM == "0101");
    // The height depends on the kind and the width is kept.
    resize(width(), layout.FormHeight);
}

// Pairs each property path of the kind with its control. A path without a control is passed over.
// The order of the pairs also decides which refused field ShowFirstRefusal picks.
void TFrm_YJYKReportEdit::BuildBindings() {
    FBindings.clear();
    for (const reportedit::TBinding& b : reportedit::BindingsOf(FKind)) {
        QWidget* control = Control(QString::fromUtf8(b.Control));
        if (!control) continue;
        FBindings.emplace_back(b.Path, control);
        // Marks a computed field. SetViewToData recognises it by this flag and does not write it
        // back.
        if (b.ReadOnly)
            if (auto* e = qobject_cast<QLineEdit*>(control)) e->setReadOnly(true);
    }
}

// Connects or disconnects the change handlers of the bound controls. A call that asks for the
// present state returns at once, so handlers are not connected twice.
void TFrm_YJYKReportEdit::SetViewChangeEvent(bool on) {
    if (on == FEventsOn) return;
    FEventsOn = on;
    for (auto& binding : FBindings) {
        QWidget* control = binding.second;
        if (!on) {
            // Removes every connection from this control to the dialog, not just the one made
            // below.
            disconnect(control, nullptr, this, nullptr);
            continue;
        }
        // Judged when connecting: a control enabled afterwards gets its handler at the next round
        // of off and on.
        if (!IsShown(control) || !control->isEnabled()) continue;
        // textEdited reports typing and not setText, so loading values does not start a
        // calculation.
        if (auto* e = qobject_cast<QLineEdit*>(control))
            connect(e, &QLineEdit::textEdited, this,
                    [this, control] { edtControlChange(control); });
        else if (auto* c = qobject_cast<QComboBox*>(control))
            connect(c, &QComboBox::activated, this, [this, control] { edtControlChange(control); });
    }
}

// --- data and view

std::string TFrm_YJYKReportEdit::ReadField(const std::string& path) {
    // Property names are looked up in upper case, whatever case the binding uses.
    const std::string upper = rtl::UpperCase(path);
    // Paths the manager has no column for (the cumulative deductions) come from the row itself.
    if (FManager->GetColumnInfos()->IndexOfPropName(upper) < 0) {
        // A property that neither the manager nor the item knows reads as an empty text, not as an
        // error.
        if (!FEditItem->HasProp(upper)) return {};
        const std::string text = FEditItem->GetPropTextByName(upper);
        // An amount is formatted with two decimals to look like the other money fields; a text
        // that is no amount is returned as it is.
        if (auto c = rtl::Currency::TryParse(text)) return c->ToString(2);
        return text;
    }
    return FManager->GetTextByPropName(FEditItem.Get(), upper);
}

// Takes the same two routes as ReadField. A path unknown to both is ignored, and an exception from
// a setter goes on to SetViewToData, which notes the control in FUntaken.
void TFrm_YJYKReportEdit::WriteField(const std::string& path, const std::string& text) {
    const std::string upper = rtl::UpperCase(path);
    if (FManager->GetColumnInfos()->IndexOfPropName(upper) < 0) {
        if (FEditItem->HasProp(upper)) FEditItem->SetPropTextByName(upper, text);
        return;
    }
    FManager->SetTextByPropName(FEditItem.Get(), upper, text);
}

// Loads FEditItem into the controls. `except` is the control being typed in: it keeps its text, so
// the value is not reformatted and the cursor does not move between keystrokes.
void TFrm_YJYKReportEdit::SetDataToView(QWidget* except) {
    try {
        if (!FEditItem) return;
        edtGH->SetText(QString::fromStdString(FEditItem->GetGH()));
        edtXM->SetText(QString::fromStdString(FEditItem->GetXM()));
        edtZZHM->SetText(QString::fromStdString(FEditItem->GetZZHM()));
        std::string zzlx;
        if (auto dict = viewlib::GetZZLXCodeDict())
            zzlx = dict->GetNameByCode(FEditItem->GetZZLX());
        edtZZLX->setText(QString::fromStdString(zzlx));
        edtQSRQ->setText(
            QString::fromStdString(FManager->GetTextByPropName(FEditItem.Get(), "QSRQ")));
        edtZZRQ->setText(
            QString::fromStdString(FManager->GetTextByPropName(FEditItem.Get(), "ZZRQ")));
        if (auto dict = SDXMDict()) {
            // Looks for the code's name among the captions. When it is not there the index stays
            // as it was, and the test below may still select by code.
            const int i = cbxSDXM->findText(
                QString::fromStdString(dict->GetNameByCode(FEditItem->GetSDXM())));
            if (i >= 0) cbxSDXM->setCurrentIndex(i);
        }
        // With the choice line hidden, or nothing selected, the caption is no guide, so the entry
        // is taken by its code.
        if (cbxSDXM->currentIndex() < 0 || !pnlSDXM->isVisibleTo(this))
            cbxSDXM->SelectByRelateItem(QString::fromStdString(FEditItem->GetSDXM()));
        for (auto& [path, control] : FBindings) {
            // A control in FUntaken holds a text the item refused. Loading the item's value over
            // it would wipe out what the user typed before CheckData can report it.
            if (control == except || !IsShown(control) || FUntaken.contains(control)) continue;
            if (auto* e = qobject_cast<QLineEdit*>(control)) {
                e->setText(QString::fromStdString(ReadField(path)));
            } else if (auto* c = dynamic_cast<viewlib::TUlvComboBox*>(control)) {
                const std::string key = c == cbxJCFY ? c->ExtraTag().toStdString() : path;
                const int i = c->findText(QString::fromStdString(ReadField(key)));
                // A text that is not in the list falls back to the first entry, so the box does
                // not stay blank.
                c->setCurrentIndex(i >= 0 ? i : 0);
            }
        }
    } catch (const std::exception& e) {
        LogEditError("SetDataToView", e);
    }
}

// Writes the controls into FEditItem: first the person, the save type, the code and the month,
// then the bound fields. It does not calculate or check; edtControlChange and DoSave do that next.
void TFrm_YJYKReportEdit::SetViewToData() {
    try {
        if (!FEditItem) return;
        FEditItem->SetGH(edtGH->Text().toStdString());
        FEditItem->SetXM(edtXM->Text().toStdString());
        FEditItem->SetZZHM(edtZZHM->Text().toStdString());
        if (auto dict = viewlib::GetZZLXCodeDict())
            FEditItem->SetZZLX(dict->GetCodeByName(edtZZLX->text().toStdString()));
        // With all three boxes emptied, the person chosen earlier no longer applies and must not
        // be set on the item below.
        if (edtGH->Text().trimmed().isEmpty() && edtXM->Text().trimmed().isEmpty() &&
            edtZZHM->Text().trimmed().isEmpty())
            FNsrItem = nullptr;
        // A new row for which LoadExistData found data is saved as an update, not as a second
        // insert. DoSave reads this tag back to choose its follow-up.
        const bool update =
            FMode == reportedit::ModeEdit || (FMode == reportedit::ModeAdd && FExistData);
        FEditItem->SetTagValue("SAVETYPE", update ? "UPDATE" : "INSERT");
        if (FMode == reportedit::ModeAdd && FNsrItem) FEditItem->SetNsrItem(FNsrItem);
        // Only these two kinds take the code from the choice box; for the others it is the
        // manager's own.
        if (FKind == TEditKind::GZXJ || FKind == TEditKind::LWBC) {
            const QString code = cbxSDXM->SelectedRelateItem();
            if (!code.isEmpty()) FEditItem->SetSDXM(code.toStdString());
        } else {
            FEditItem->SetSDXM(FManager->GetSDXM());
        }
        FEditItem->SetSDYF(CurrentSDYF());
        FEditItem->SetGXBZ(1);
        // Rebuilt on each pass, so a field leaves the set as soon as its text can be written.
        FUntaken.clear();
        for (auto& [path, control] : FBindings) {
            // A hidden field is not written, so the item keeps the value it has there.
            if (!IsShown(control)) continue;
            QString text;
            if (auto* e = qobject_cast<QLineEdit*>(control))
                text = e->text();
            else if (auto* c = qobject_cast<QComboBox*>(control))
                text = c->currentText();
            // Computed fields are read, never written.
            if (auto* e = qobject_cast<QLineEdit*>(control); e && e->isReadOnly()) continue;
            try {
                WriteField(path, text.toStdString());
            } catch (const std::exception& e) {
                // A text the field cannot hold is refused by CheckData; the others go on, and
                // the field keeps what was typed.
                FUntaken.insert(control);
                LogEditError("SetViewToData", e);
            }
        }
    } catch (const std::exception& e) {
        LogEditError("SetViewToData", e);
    }
}

// Goes by FSDXM and not by the box, so FSDXM must be updated before the call, as cbxSDXMChange
// does.
void TFrm_YJYKReportEdit::EnableSpecialDeductions() {
    for (const char* name : reportedit::SpecialDeductionEdits())
        Control(name)->setEnabled(FSDXM == "0101");
}

// Common follow-up to choosing a person or a code. The controls are written first, so the item
// holds the new choice before the lookup. Without a person it stops there, as there is nobody to
// look up.
void TFrm_YJYKReportEdit::TakeChoice() {
    EnableSpecialDeductions();
    SetViewToData();
    if (!FNsrItem) return;
    FEditItem->SetNsrItem(FNsrItem);
    GetHistoryTaxItemData(FEditItem.Get());
}

void TFrm_YJYKReportEdit::OnNsrCompleteSelect(const QVariant& data) {
    try {
        // Missing data becomes -1. That and any index outside FPersons clear the chosen person.
        const int index = data.isValid() ? data.toInt() : -1;
        FNsrItem = index >= 0 && index < int(FPersons.size()) ? FPersons[index] : nullptr;
        TakeChoice();
    } catch (const std::exception& e) {
        LogEditError("OnNsrCompleteSelect", e);
    }
}

void TFrm_YJYKReportEdit::cbxSDXMChange() {
    try {
        const QString code = cbxSDXM->SelectedRelateItem();
        // An empty code leaves FSDXM at its last value.
        if (!code.isEmpty()) FSDXM = code.toStdString();
        TakeChoice();
    } catch (const std::exception& e) {
        LogEditError("cbxSDXMChange", e);
    }
}

// Looks for data already kept for the chosen person and then reloads the controls. It works on
// `row`, which TakeChoice passes as FEditItem itself, so the result lands in the item being
// edited.
void TFrm_YJYKReportEdit::GetHistoryTaxItemData(IUlv_YKYJ_TaxItem* row) {
    TEditTrace trace("GetHistoryTaxItemData");
    // Assumed ready, and taken back below when no fresh item can be made. CheckData then refuses
    // to save and shows FCopyError.
    FCopyReady = true;
    if (FManager->LoadExistData(row, FExistData) == -1) {
        ShowInfo(FManager->GetLastError()->GetErrorMsg());
        return;
    }
    // With nothing on file the item is reset from a new one, so amounts entered for the person
    // chosen before do not stay.
    if (!FExistData) {
        rtl::Ref<IUlv_YKYJ_TaxItem> fresh;
        if (FManager->NewTaxItem(fresh, row->GetSDXM()) != 0 || !fresh) {
            FCopyReady = false;
            FCopyError = FManager->GetLastError()->GetErrorMsg();
        } else {
            fresh->SetNsrItem(row->GetNsrItem());
            row->CopyFrom(fresh.Get());
        }
    }
    // Turning the handlers off and on also connects the special deduction fields that TakeChoice
    // has just enabled.
    SetViewChangeEvent(false);
    SetDataToView();
    SetViewChangeEvent(true);
}

// Runs at each keystroke or choice: writes the controls to the item, calculates it and shows the
// results everywhere but in the changed control.
void TFrm_YJYKReportEdit::edtControlChange(QWidget* control) {
    try {
        SetViewChangeEvent(false);
        SetViewToData();
        FEditItem->Calc("");
        SetDataToView(control);
    } catch (const std::exception& e) {
        LogEditError("edtControlChange", e);
    }
    // Stands outside the try so the handlers return after a failed calculation too. Otherwise
    // later typing would go unnoticed.
    SetViewChangeEvent(true);
}

void TFrm_YJYKReportEdit::edtSREEnter() {
    // Kept so that edtSREExit can tell a changed income from a mere visit to the field.
    if (FEditItem) FSREOnEnter = FEditItem->GetSRE();
}

// For code 0500 a changed income resets the exempt amount to its minimum, replacing what was
// entered there. Entering with 1000 and leaving with 1000 keeps the exempt amount.
void TFrm_YJYKReportEdit::edtSREExit() {
    auto gc = rtl::Query<IUlv_YKYJ_TaxItemGCSD>(FEditItem);
    if (FSDXM != "0500" || !gc) return;
    // The item must hold the typed income before it is compared and before the minimum is worked
    // out from the item.
    SetViewToData();
    if (gc->GetSRE() == FSREOnEnter) return;
    gc->SetMSSD(gc->MinMSSD());
    SetViewChangeEvent(false);
    SetDataToView();
    SetViewChangeEvent(true);
}

// Raises the exempt amount of code 0500 to its minimum but does not lower it: with a minimum of
// 200, a typed 150 becomes 200 and 250 stays.
void TFrm_YJYKReportEdit::edtMSSDExit() {
    auto gc = rtl::Query<IUlv_YKYJ_TaxItemGCSD>(FEditItem);
    if (FSDXM != "0500" || !gc) return;
    SetViewToData();
    const rtl::Currency least = gc->MinMSSD();
    if (gc->GetMSSD() >= least) return;
    gc->SetMSSD(least);
    SetViewChangeEvent(false);
    SetDataToView();
    SetViewChangeEvent(true);
}

// --- saving

bool TFrm_YJYKReportEdit::CheckData() {
    TEditTrace trace("CheckData");
    // Messages of the last check go first, so that ShowFirstRefusal stops at a field refused this
    // time.
    for (auto& [path, control] : FBindings) {
        if (auto* e = dynamic_cast<viewlib::TUlvEdit*>(control)) e->SetCustomedHintText({});
        if (auto* c = dynamic_cast<viewlib::TUlvComboBox*>(control)) c->SetCustomedHintText({});
    }
    // The user cannot type into this field; it is filled from the item. Empty therefore means that
    // no usable person has been chosen.
    if (edtZZLX->text().trimmed().isEmpty()) {
        ShowInfo("纳税人信息不全，系统不能进行保存，请检查！");
        if (edtGH->isEnabled())
            edtGH->setFocus();
        else
            edtXM->setFocus();
        return false;
    }
    if (!FCopyReady) {
        ShowInfo(FCopyError);
        return false;
    }
    // Each amount as it was typed: a sign or a size the field cannot hold is refused at the
    // field, never changed into another amount.
    viewlib::TUlvEdit* refused = nullptr;
    // Goes on after the first bad amount, so each one gets its message at once while the focus
    // goes to one field. Hidden and read-only fields are not the user's input and are passed over.
    for (auto& [path, control] : FBindings) {
        auto* e = dynamic_cast<viewlib::TUlvEdit*>(control);
        if (!e || !e->Rules().Numeric() || e->isReadOnly() || !IsShown(e)) continue;
        const QString error = viewlib::TEditRules::AmountError(FieldLabel(e), e->text(), false);
        if (error.isEmpty()) continue;
        e->SetCustomedHintText(error);
        if (!refused) refused = e;
    }
    if (refused) {
        ShowFirstRefusal();
        return false;
    }
    const std::string param =
        FMode == reportedit::ModeEdit ? "SAVETYPE=UPDATE;" : "SAVETYPE=INSERT;";
    if (FManager->VerifyObject(FEditItem.Get(), param) == 0) return true;
    // A verification result other than 0 does not yet refuse the save. The entries are shown
    // first, and 0 from DoSetVerifyInfos lets it go on.
    const bool passed = DoSetVerifyInfos() == 0;
    if (!passed) ShowFirstRefusal();
    return passed;
}

// Turns the label's caption into a name for messages: edtSRE leads to lbl_SRE, and "本期收入：" becomes
// "本期收入". Without a label the result is empty.
QString TFrm_YJYKReportEdit::FieldLabel(QWidget* control) const {
    QString text;
    if (auto* label = findChild<QLabel*>("lbl_" + control->objectName().mid(3)))
        text = label->text();
    text = text.trimmed();
    if (text.endsWith(QChar(0xFF1A))) text.chop(1);  // the full-width colon
    return text;
}

void TFrm_YJYKReportEdit::ShowFirstRefusal() {
    // The first refused field takes the focus, which shows its balloon at once.
    for (auto& [path, control] : FBindings) {
        // A hidden or disabled control cannot take the focus, so the search goes on to the next
        // one.
        if (!IsShown(control) || !control->isEnabled()) continue;
        auto* e = dynamic_cast<viewlib::TUlvEdit*>(control);
        auto* c = dynamic_cast<viewlib::TUlvComboBox*>(control);
        if ((e && e->ErrorState()) || (c && !c->CustomedHintText().isEmpty())) {
            control->setFocus();
            return;
        }
    }
}

// Spreads the item's verification messages over the fields concerned. Returns -1 when there is no
// text or it cannot be parsed, otherwise the outcome worked out from the entries.
int TFrm_YJYKReportEdit::DoSetVerifyInfos() {
    TEditTrace trace("DoSetVerifyInfos");
    const std::string text = FEditItem->GetErrorMsg();
    if (text.empty()) {
        ShowInfo("错误信息不明确，请确认！");
        framework::DebugLogError("后台无有效的组织错误信息");
        return -1;
    }
    std::vector<reportedit::TVerifyEntry> entries;
    if (!reportedit::ParseVerifyInfos(text, entries)) {
        ShowInfo("错误信息不明确，请确认！");
        return -1;
    }
    for (const auto& entry : entries) {
        // Hints are not pinned to a field: the one for FTYFS is shown as a message and the others
        // are skipped.
        if (entry.Hint) {
            if (rtl::SameText(entry.PropName, "FTYFS")) ShowInfo(entry.ErrorMsg);
            continue;
        }
        QWidget* control = nullptr;
        for (auto& [path, c] : FBindings)
            if (rtl::SameText(path, entry.PropName)) {
                control = c;
                break;
            }
        const QString prop = QString::fromStdString(entry.PropName);
        // Controls outside the bindings are found by the naming rule: ZZHM leads to edtZZHM, and
        // failing that to cbxZZHM.
        if (!control) control = Control("edt" + prop);
        if (!control) control = Control("cbx" + prop);
        const QString msg = QString::fromStdString(entry.ErrorMsg);
        if (!control) {
            // With no control to carry it, the message goes to the log.
            framework::DebugLogError(
                QStringLiteral("属性[%1]的错误，无法在界面上展示:%2").arg(prop, msg).toStdString());
        } else if (auto* e = dynamic_cast<viewlib::TUlvEdit*>(control)) {
            e->SetCustomedHintText(msg);
        } else if (auto* s = dynamic_cast<viewlib::TIntelligentSearch*>(control)) {
            s->SetCustomedHintText(msg);
        } else if (auto* c = dynamic_cast<viewlib::TUlvComboBox*>(control)) {
            c->SetCustomedHintText(msg);
        } else {
            framework::DebugLogError(
                QStringLiteral("属性[%1]的错误，是非标准控件，无法在界面上展示:%2")
                    .arg(prop, msg)
                    .toStdString());
        }
    }
    return reportedit::VerifyOutcome(entries);
}

// Writes the controls to the item, checks it and has the manager save it. True means saved;
// AskSaveChanges uses the answer to decide whether the dialog may be left.
bool TFrm_YJYKReportEdit::DoSave() {
    TEditTrace trace("DoSave");
    try {
        // Must come before CheckData, because the manager verifies the item and not the controls.
        SetViewToData();
        if (!CheckData()) return false;
        const bool update = FMode == reportedit::ModeEdit || FExistData;
        FEditItem->SetGXBZ(1);
        const int32_t result =
            FManager->SaveObject(FEditItem.Get(), update ? "SAVETYPE=UPDATE;" : "SAVETYPE=INSERT;");
        const std::string saveType = FEditItem->GetTagValue("SAVETYPE");
        if (result != 0) {
            // The dialog stays open with the user's input, and the manager's last error is shown.
            viewlib::ShowResultInfo(FMode == reportedit::ModeAdd ? QStringLiteral("新增报表")
                                                                 : QStringLiteral("修改报表"),
                                    FManager->GetLastError().Get(), QStringLiteral("关闭"));
            return false;
        }
        // After an insert the dialog stays open, empty and ready for the next person.
        if (saveType == "INSERT") {
            // The month's list, so that counts and paging take the new row at once.
            if (auto all = FManager->GetAllTaxItems()) all->AddTaxItem(FEditItem);
            ShowInfo("新增成功！");
            FSaved = true;
            if (FOnChanged) FOnChanged(0);
            FNsrItem = nullptr;
            // The next row starts as an insert until a lookup finds existing data for it.
            FExistData = false;
            // The item just saved now belongs to the month's list, so typing for the next row
            // needs a new one.
            CreateEditTaxItem();
            SetViewChangeEvent(false);
            SetDataToView();
            SetViewChangeEvent(true);
            TakeSnapshot();
            return true;
        }
        FSaved = true;
        // The row on the current page is found by key and refreshed from the saved item, and
        // FTaxItem then points to it. When the key is not on this page no row is copied.
        const std::string key = FEditItem->GetRowKey();
        rtl::Ref<IUlv_YKYJ_TaxItems> page = FManager->GetPageTaxItems();
        for (int32_t i = 0; page && i < page->GetCount(); ++i) {
            rtl::Ref<IUlv_YKYJ_TaxItem> row = page->GetTaxItem(i);
            if (row && row->GetRowKey() == key) {
                FTaxItem = row;
                row->CopyFrom(FEditItem.Get());
                break;
            }
        }
        ShowInfo("修改成功！");
        // The callback gets 1 after an update and 0 after an insert, in both cases once the lists
        // hold the saved values.
        if (FOnChanged) FOnChanged(1);
        // The saved values become the new baseline, so closing right away asks nothing.
        TakeSnapshot();
        return true;
    } catch (const std::exception& e) {
        LogEditError("DoSave", e);
        return false;
    }
}

void TFrm_YJYKReportEdit::btnSaveClick() { DoSave(); }

// --- closing and stepping

QString TFrm_YJYKReportEdit::SnapshotText() const {
    // Joins the texts of the visible inputs into one string for comparison, so an edit that is
    // typed back to its old value counts as no change.
    QString text;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (!w->isVisibleTo(const_cast<TFrm_YJYKReportEdit*>(this))) continue;
        // Inputs only: a scroll bar or another part that shows once the dialog is laid out is
        // no change of the user's.
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // The search boxes' own line edits are read through their boxes.
            if (e->objectName().isEmpty()) continue;
            text += e->text();
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            text += c->currentText();
        } else if (auto* s = dynamic_cast<viewlib::TIntelligentSearch*>(w)) {
            text += s->Text();
        } else {
            continue;
        }
        // The separator keeps neighbouring fields apart: "12" and "3" would otherwise give the
        // same text as "1" and "23".
        text += QLatin1Char('\x1f');
    }
    return text;
}

// Returns true when the dialog may move on or close. View mode and unchanged data pass without a
// question.
bool TFrm_YJYKReportEdit::AskSaveChanges() {
    if (FMode == reportedit::ModeView || !IsChanged()) return true;
    switch (framework::GlobalVarsUIService()->AskThree("提示消息", "您的数据尚未保存,是否保存?",
                                                       "保存;不保存;取消")) {
        case 1:
            // A failed save keeps the dialog open, so the user can correct the fields.
            return DoSave();
        case 2:
            return true;
        // Any answer but the first two counts as cancel.
        default:
            return false;
    }
}

void TFrm_YJYKReportEdit::closeEvent(QCloseEvent* e) {
    // FClosingAsked is set when reject has already asked, so the user is not asked twice during
    // one close.
    if (!FClosingAsked && !AskSaveChanges()) {
        e->ignore();
        return;
    }
    FClosingAsked = false;
    Tfrm_CustomedDlg::closeEvent(e);
}

void TFrm_YJYKReportEdit::reject() {
    if (!AskSaveChanges()) return;
    // Set before the base call, because that call may lead to closeEvent.
    FClosingAsked = true;
    Tfrm_CustomedDlg::reject();
}

void TFrm_YJYKReportEdit::btnCancelClick() { reject(); }

void TFrm_YJYKReportEdit::btnBtnPrevClick() { Navigate(0); }

void TFrm_YJYKReportEdit::btnBtnNextClick() { Navigate(1); }

// Moves to the previous row for 0 and the next one for 1. FOnMove finds the row and reports
// whether either end is reached.
void TFrm_YJYKReportEdit::Navigate(int direction) {
    try {
        // Unsaved changes are settled before the move, because the edited item is replaced below.
        if (!FOnMove || !AskSaveChanges()) return;
        bool noNext = false, noPrev = false;
        rtl::Ref<IUlv_YKYJ_TaxItem> row = FOnMove(direction, noNext, noPrev);
        if (row) {
            FTaxItem = row;
            // Must be set before CreateEditTaxItem, which makes the new item by this code.
            FSDXM = row->GetSDXM();
            CreateEditTaxItem();
            SetViewChangeEvent(false);
            SetDataToView();
            SetViewChangeEvent(true);
            TakeSnapshot();
        }
        // Updated even when no row came back, so the button at the end of the list is disabled.
        btnBtnPrev->setEnabled(!noPrev);
        btnBtnNext->setEnabled(!noNext);
    } catch (const std::exception& e) {
        LogEditError(direction == 1 ? "btnBtnNextClick" : "btnBtnPrevClick", e);
    }
}

void TFrm_YJYKReportEdit::wheelEvent(QWheelEvent* e) {
    QScrollBar* bar = jspMain->verticalScrollBar();
    if (bar->isVisible()) {
        // Each wheel event moves one single step whatever its angle. With a step of 20 and the bar
        // at 40, turning down gives 60 and turning up gives 20.
        bar->setValue(bar->value() + (e->angleDelta().y() < 0 ? 1 : -1) * bar->singleStep());
        e->accept();
        return;
    }
    Tfrm_CustomedDlg::wheelEvent(e);
}

// --- entry

bool CheckBaseData(IUlv_YKYJ_TaxItem* row, IUlv_YKYJ_TaxItemManager* manager, int mode) {
    // A manager is needed in any mode, while a row is needed only when one is to be edited or
    // viewed.
    if (!manager) return false;
    if (mode == reportedit::ModeAdd) return true;
    if (!row) return false;
    auto dict = SDXMDict();
    // The row's code must be in the dictionary, and a missing dictionary refuses the row as well.
    return dict && dict->IndexOfCode(row->GetSDXM()) != -1;
}

// Null when no dialog is open. The pointer must not be kept, since the form ends with
// ShowYKYJReportEdit.
TFrm_YJYKReportEdit* CurrentReportEdit() { return GEditForm; }

// Returns 0 when at least one save succeeded while the dialog was open, even if the user then
// cancelled, and otherwise -1. The call blocks until the dialog closes.
int ShowYKYJReportEdit(IUlv_YKYJ_TaxItemManager* manager, IUlv_YKYJ_TaxItem* row, int mode,
                       TRowChangedProc changed, TRowMoveProc move) {
    framework::DebugEnter("ShowYKYJReportEdit");
    int result = -1;
    try {
        if (!CheckBaseData(row, manager, mode)) {
            ShowInfo("所得项目基础数据有问题：所得项目为空，请联系服务商！");
        } else {
            TFrm_YJYKReportEdit form(manager, row, mode, std::move(changed), std::move(move));
            GEditForm = &form;
            // Declared after the form and so destroyed before it: GEditForm is cleared while the
            // form still exists, also when an exception leaves the block.
            struct TClear {
                ~TClear() { GEditForm = nullptr; }
            } clear;
            if (!form.InitObj())
                ShowInfo("基础数据有问题，请联系服务商！");
            else if (form.InitForm())
                form.ShowModal();
            result = form.Saved() ? 0 : -1;
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[ShowYKYJReportEdit]") + e.what());
        result = -1;
    }
    // Outside the try, so the leave entry matches the enter entry after a caught exception too.
    framework::DebugLeave("ShowYKYJReportEdit");
    return result;
}

}  // namespace withholdview
