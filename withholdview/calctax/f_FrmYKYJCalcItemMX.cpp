/*
 * Builds the read-only dialogs that explain one calculation record, and opens the one that fits
 * its income item. Each constructor lays out blocks of edits through AddBlock, which also
 * remembers every field, so filling is driven by that table and not by code per edit. ShowDialog
 * sets CalcItem, then calls DoLoadData to read the detail rows into Records, then shows the
 * dialog. The first show event runs InitUIData once, which takes values from the record's
 * properties or from the detail rows. That order has to stay: rows loaded after the first show
 * would not reach the edits.
 */
#include "withholdview/calctax/f_FrmYKYJCalcItemMX.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "rtl/Exceptions.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/panel/VornPanel.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdview/calctax/f_YKYJCalcTaxEnv.h"

namespace withholdview {

using namespace withholdcore;
using calctax::Amount;
using calctax::Rate;

namespace {

QString FromStd(const std::string& s) { return QString::fromStdString(s); }

// Integers go through their JSON text, so a large whole amount never passes through a double.
// Other numbers are written with four decimals and parsed: 12.345678 becomes "12.3457". Texts are
// parsed as they stand. Null, booleans, arrays and objects give zero, as does text that cannot be
// parsed, so one odd value does not stop the loading.
rtl::Currency ParseAmount(const nlohmann::json& v) {
    if (v.is_number_integer()) return rtl::Currency::Parse(v.dump());
    if (v.is_number()) {
        char text[64];
        // Fixed notation matters here: dump() would write 0.00001 as 1e-05, while "%.4f" gives
        // "0.0000".
        std::snprintf(text, sizeof text, "%.4f", v.get<double>());
        return rtl::Currency::TryParse(text).value_or(rtl::Currency());
    }
    if (v.is_string())
        return rtl::Currency::TryParse(v.get<std::string>()).value_or(rtl::Currency());
    return {};
}

// Reads the property as text by its name and parses it. A null item or unreadable text gives zero,
// so an edit showing zero may also mean that the record had no usable value.
rtl::Currency RecordValue(IYKYJCalcItem* item, const char* prop) {
    if (!item) return {};
    return rtl::Currency::TryParse(item->GetPropTextByName(prop)).value_or(rtl::Currency());
}

// The object name is what Edit() later searches for, so it has to equal the Name of the field
// table entry. The parent widget owns the edit. Right alignment is meant for amounts; text edits
// change it afterwards.
QLineEdit* NewEdit(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setFixedWidth(180);
    return e;
}

// The tax block every other-item dialog ends with.
std::span<const TMXField> TaxBlock() {
    // The array is static because the returned span only points at it; a local array would be gone
    // when the caller reads the fields.
    static constexpr TMXField fields[]{
        {"edtYNSSDE", "应纳税所得额：", TMXSource::Record, "YNSSDE"},
        {"edtSL", "税率/预扣率：", TMXSource::Record, "SL", true},
        {"edtSSKCS", "速算扣除数：", TMXSource::Record, "SSKCS"},
        {"edtYNSE", "应纳税额：", TMXSource::Record, "YNSE"},
        {"edtJMSE", "减免税额：", TMXSource::Record, "JMSE"},
        {"edtYINGKJSE", "应扣缴税额：", TMXSource::Record, "YINGKJSE"},
        {"edtYKJSE", "已扣缴税额：", TMXSource::Record, "YKJSE"},
        {"edtYBTSE", "应补(退)税额：", TMXSource::Record, "YBTSE"},
    };
    return fields;
}

// The other deductions of labour remuneration and annuity.
std::span<const TMXField> DeductionBlock() {
    // Mixes two sources: the single deductions come from the detail JSON, whereas JCFY and the
    // QTKC subtotal are read from the record. The subtotal is therefore not added up from the
    // edits above it.
    static constexpr TMXField fields[]{
        {"edtSYJKBX", "商业健康保险：", TMXSource::Json, "SYJKBX"},
        {"edtSYYLBX", "税延养老保险：", TMXSource::Json, "SYYLBX"},
        {"edtQT", "其他：", TMXSource::Json, "QT"},
        {"edtJCFY", "减除费用：", TMXSource::Record, "JCFY"},
        {"edtQTKC", "小计：", TMXSource::Record, "QTKC"},
        {"edtZYKCDJZE", "准予扣除的捐赠额：", TMXSource::Json, "ZYKCDJZE"},
    };
    return fields;
}

std::span<const TMXField> IncomeBlock() {
    static constexpr TMXField fields[]{
        {"edtSRE", "当期收入：", TMXSource::Record, "SRE"},
        {"edtMSSR", "免税收入：", TMXSource::Record, "MSSR"},
        {"edtFY", "费用：", TMXSource::Record, "FY"},
    };
    return fields;
}

// Runs one dialog of type D from creation to closing and turns a std::exception into a log entry
// and -1. The routine name serves the log only.
template <class D>
int32_t ShowDialog(const char* routine, IYKYJCalcItem* item) {
    try {
        // The dialog lives on the stack without a parent, so it and its child widgets are
        // destroyed when the modal loop ends or an exception leaves the block.
        D dialog;
        dialog.CalcItem = item;
        // The result is not tested: after a refused query the dialog still opens, with the
        // record's figures filled and the JSON-fed edits at zero, because Records is empty then.
        dialog.DoLoadData();
        dialog.ShowModal();
        return 0;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[") + routine + "]" + e.what());
    }
    return -1;
}

}  // namespace

// Uses find and not operator[], which would insert the missing key and cannot be called on a const
// map.
rtl::Currency TShowRecord::Value(const std::string& key) const {
    auto it = Values.find(key);
    return it == Values.end() ? rtl::Currency() : it->second;
}

// Keeps the order of the array, which matters because InitUIData takes the last record for the
// edits and the wages grids list the rows in this order. Broken JSON raises the parser's
// exception, and valid JSON that is not an array raises rtl::Exception. For example,
// [{"SRE":"100.00"},5] gives one record with SRE 100.00.
std::vector<TShowRecord> ReadShowRecords(const std::string& json) {
    const nlohmann::json list = nlohmann::json::parse(json);
    if (!list.is_array()) throw rtl::Exception("明细数据不是数组。");
    std::vector<TShowRecord> records;
    for (const auto& object : list) {
        if (!object.is_object()) continue;
        TShowRecord r;
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (it.key() == "SDXM") {
                // A code sent as a number is kept as its JSON text, so 101 becomes "101" and the
                // dictionary lookup still gets a string.
                r.SDXM = it->is_string() ? it->get<std::string>() : it->dump();
            } else {
                // Every key except SDXM is stored, whether or not a column or edit uses it, so a
                // new field only needs an entry in a table.
                r.Values[it.key()] = ParseAmount(*it);
            }
        }
        records.push_back(std::move(r));
    }
    return records;
}

// Creates the frame that the dialogs share: a scroll area, the title, the person block and the
// query manager. Derived constructors append their blocks below the person block, in the order of
// their calls.
Tfrm_CalcItemBase::Tfrm_CalcItemBase(const char* className, QWidget* parent)
    : Tfrm_CustomedDlg(parent), FClassName(className) {
    // Drops the leading T, so "Tfrm_CalcItem_QNJ" gives the object name "frm_CalcItem_QNJ".
    setObjectName(QString::fromUtf8(className).mid(1));
    resize(760, 620);
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(pnlBody);
    scroll->setObjectName("pnlMain");
    // Lets the content widget follow the width of the scroll area; without it FContent would stay
    // at its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    FContent = new QWidget(scroll);
    // AddBlock and AddGrid cast the layout of FContent back to QVBoxLayout without a check, so
    // this has to remain a QVBoxLayout.
    auto* column = new QVBoxLayout(FContent);
    column->setContentsMargins(20, 12, 20, 12);
    lblTitle = new QLabel(FContent);
    lblTitle->setObjectName("lblTitle");
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    column->addWidget(lblTitle);
    auto* person = new QGridLayout();
    edtXM = NewEdit(FContent, "edtXM");
    edtZZLX = NewEdit(FContent, "edtZZLX");
    edtZZHM = NewEdit(FContent, "edtZZHM");
    for (QLineEdit* e : {edtXM, edtZZLX, edtZZHM}) e->setAlignment(Qt::AlignLeft);
    // The order of the captions has to match the indexes 0 to 2 used for FPersonLabels below.
    for (const char* text : {"姓名：", "证照类型：", "证照号码："}) {
        auto* l = new QLabel(QString::fromUtf8(text), FContent);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(170);
        FPersonLabels.push_back(l);
    }
    person->addWidget(FPersonLabels[0], 0, 0);
    person->addWidget(edtXM, 0, 1);
    person->addWidget(FPersonLabels[1], 0, 2);
    person->addWidget(edtZZLX, 0, 3);
    person->addWidget(FPersonLabels[2], 1, 0);
    person->addWidget(edtZZHM, 1, 1);
    // Column 4 holds no widget and takes the spare width, so the label and edit pairs stay
    // together on the left.
    person->setColumnStretch(4, 1);
    column->addLayout(person);
    scroll->setWidget(FContent);
    body->addWidget(scroll);
    // An error here is logged and leaves QueryManager null, so the dialog can still be built;
    // DoLoadData checks for that case.
    try {
        rtl::Ref<IUlv_YKYJ_CategoryManager> category = withholdcore::Ulv_YKYJ_CategoryManager();
        if (category) category->GetQueryManager(QueryManager);
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + FClassName + ".FormCreate]" + e.what());
    }
}

// Lays the fields out two to a row, each as a label and an edit: index 3 goes to row 3 / 2 = 1,
// with its label in column 2 and its edit in column 3. Names have to be unique within a dialog,
// since Edit() returns a single match.
void Tfrm_CalcItemBase::AddBlock(const char* caption, std::span<const TMXField> fields) {
    auto* column = static_cast<QVBoxLayout*>(FContent->layout());
    auto* head = new QLabel(QString::fromUtf8(caption), FContent);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    column->addSpacing(8);
    column->addWidget(head);
    auto* grid = new QGridLayout();
    int i = 0;
    for (const TMXField& f : fields) {
        auto* label = new QLabel(QString::fromUtf8(f.Label), FContent);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(170);
        label->setMaximumWidth(170);
        label->setWordWrap(true);
        grid->addWidget(label, i / 2, (i % 2) * 2);
        grid->addWidget(NewEdit(FContent, f.Name), i / 2, (i % 2) * 2 + 1);
        // The field is copied, because the span may refer to an initializer list that ends with
        // the call. Its char pointers are copied as they are, so they have to point at text that
        // lasts, such as literals.
        FFields.push_back(f);
        ++i;
    }
    grid->setColumnStretch(4, 1);
    column->addLayout(grid);
}

QLineEdit* Tfrm_CalcItemBase::Edit(const QString& name) const {
    return FContent->findChild<QLineEdit*>(name);
}

// Fetches the detail rows of CalcItem, which has to be set before. A refusal by the query manager
// is shown to the user, while exceptions are only logged; both return false.
bool Tfrm_CalcItemBase::DoLoadData() {
    framework::TDebugScope trace(FClassName + ".DoLoadData");
    try {
        // Cleared before anything can fail, so no rows of an earlier load remain after an error.
        Records.clear();
        if (!QueryManager) throw rtl::Exception("创建查询管理接口失败！");
        std::string json;
        if (QueryManager->QueryCalcItemMX(CalcItem.Get(), json) != 0) {
            rtl::Ref<framework::IErrorInfo> error = QueryManager->LastError();
            calctax::ShowInfo(error ? error->GetErrorMsg() : std::string());
            return false;
        }
        // An empty answer counts as no rows. The parser would throw on empty text, so it gets an
        // empty array instead.
        Records = ReadShowRecords(json.empty() ? "[]" : json);
        return true;
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + FClassName + ".DoLoadData]" + e.what());
    }
    return false;
}

// Filling waits for the first show because InitUIData is virtual: called from the base constructor
// it would not reach the override of the derived dialog. FFilled keeps later show events from
// filling again.
void Tfrm_CalcItemBase::showEvent(QShowEvent* e) {
    Tfrm_CustomedDlg::showEvent(e);
    if (FFilled) return;
    FFilled = true;
    InitUIData();
}

// Takes the person from the record or, failing that, looks it up by NSRID. Without a person it
// returns before any figure is written, so the edits stay blank. Errors are caught here, so an
// override can carry on after calling this.
void Tfrm_CalcItemBase::InitUIData() {
    framework::TDebugScope trace(FClassName + ".InitUIData");
    try {
        if (!CalcItem) return;
        rtl::Ref<payeecore::INsrItem> person = CalcItem->GetNsrItem();
        if (!person) {
            rtl::Ref<payeecore::ITaxNsrManager> persons = payeecore::TaxNsrManager();
            if (persons) person = persons->GetNsrItemByNsrid(CalcItem->GetNSRID());
        }
        if (!person) return;
        edtXM->setText(FromStd(person->GetXM()));
        edtZZLX->setText(FromStd(
            framework::GetCodeDictService()->GetZZLXCodeDict()->GetNameByCode(person->GetZZLX())));
        edtZZHM->setText(FromStd(person->GetZZHM()));
        // The JSON-fed edits show the last object's values.
        const TShowRecord last = Records.empty() ? TShowRecord{} : Records.back();
        for (const TMXField& f : FFields) {
            QLineEdit* edit = Edit(QString::fromUtf8(f.Name));
            if (!edit) continue;
            // Source decides how Key is read: as a key of the last JSON row or as a property name
            // of the record.
            const rtl::Currency value = f.Source == TMXSource::Json
                                            ? last.Value(f.Key)
                                            : RecordValue(CalcItem.Get(), f.Key);
            edit->setText(f.IsRate ? Rate(value) : Amount(value));
        }
    } catch (const std::exception& e) {
        framework::DebugLogError("[" + FClassName + ".InitUIData]" + e.what());
    }
}

// --- wages

namespace {
using TCols = std::span<const Tfrm_CalcItem_GZXJMX::TCol>;
// Pairs of caption and JSON key, in column order. AddGrid puts the item name into column 0, so the
// first pair becomes column 1.
TCols MSSRCols() {
    static constexpr Tfrm_CalcItem_GZXJMX::TCol c[]{{"本期收入", "SRE"},
                                                    {"上期累计收入", "LJSRE"},
                                                    {"本期免税收入", "MSSD"},
                                                    {"上期累计免税收入", "LSMSSR"}};
    return c;
}
// The total BQZXKCHJ is read from the rows like the other columns; nothing is summed in the
// dialog.
TCols ZXKCCols() {
    static constexpr Tfrm_CalcItem_GZXJMX::TCol c[]{{"基本养老保险费", "JBYLAOBXF"},
                                                    {"基本医疗保险费", "JBYLBXF"},
                                                    {"失业保险费", "SYBXF"},
                                                    {"住房公积金", "ZFGJJ"},
                                                    {"本期合计", "BQZXKCHJ"}};
    return c;
}
TCols ZXFJKCCols() {
    static constexpr Tfrm_CalcItem_GZXJMX::TCol c[]{
        {"子女教育", "ZNJYZCLJ"}, {"大病医疗", "DBYLZCLJ"}, {"住房贷款利息", "ZFDKLXZCLJ"},
        {"住房租金", "ZFZJZCLJ"}, {"赡养老人", "SYLRZCLJ"}, {"继续教育", "JXJYZCLJ"}};
    return c;
}
TCols QTKCCols() {
    static constexpr Tfrm_CalcItem_GZXJMX::TCol c[]{{"年金", "NJ"},
                                                    {"商业健康险", "SYJKBX"},
                                                    {"税延养老险", "SYYLBX"},
                                                    {"其他", "QT"},
                                                    {"准予扣除的捐赠额", "ZYKCDJZE"}};
    return c;
}
}  // namespace

// Builds a captioned grid inside its own panel and hands that panel back through host. The panel
// is the grid's parent, which InitUIData relies on when it sets the height. Rows are added later;
// only the headers and the key list are made here.
QTreeWidget* Tfrm_CalcItem_GZXJMX::AddGrid(const char* caption, const char* panel, const char* name,
                                           QWidget*& host, TCols cols) {
    auto* column = static_cast<QVBoxLayout*>(FContent->layout());
    host = new QWidget(FContent);
    host->setObjectName(panel);
    auto* box = new QVBoxLayout(host);
    box->setContentsMargins(0, 8, 0, 0);
    auto* head = new QLabel(QString::fromUtf8(caption), host);
    QFont bold = head->font();
    bold.setBold(true);
    head->setFont(bold);
    box->addWidget(head);
    auto* grid = new QTreeWidget(host);
    grid->setObjectName(name);
    QStringList headers{QStringLiteral("所得项目名称")};
    for (const auto& c : cols) headers << QString::fromUtf8(c.first);
    grid->setHeaderLabels(headers);
    viewlib::SetVSTStyle(*grid);
    grid->header()->setStyleSheet(
        QStringLiteral("QHeaderView{background:white;}QHeaderView::section{background:#F4F6F9;"
                       "border:0;border-right:1px solid #ECEDF1;"
                       "border-bottom:1px solid #ECEDF1;}"));
    // The panel is made as tall as its rows, so scrolling is left to the surrounding scroll area.
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->header()->setStretchLastSection(false);
    grid->setColumnWidth(0, 150);
    for (int c = 1; c < headers.size(); ++c) grid->setColumnWidth(c, 125);
    box->addWidget(grid);
    column->addWidget(host);
    // Stores the JSON keys on the grid itself, so InitUIData can fill any of the grids without
    // knowing its column table. The lambda is called at once, so capturing cols by reference is
    // fine.
    grid->setProperty("keys", [&] {
        QStringList keys;
        for (const auto& c : cols) keys << QString::fromUtf8(c.second);
        return keys;
    }());
    return grid;
}

Tfrm_CalcItem_GZXJMX::Tfrm_CalcItem_GZXJMX(QWidget* parent)
    : Tfrm_CalcItemBase("Tfrm_CalcItem_GZXJMX", parent) {
    SetTitle(QStringLiteral("工资薪金明细查看"));
    lblTitle->setText(QStringLiteral("工资薪金明细查看"));
    // Replaces the base size. The widest grid has six amount columns and needs 150 + 6 * 125 = 900
    // pixels, which fits beside the 20-pixel margins.
    resize(1010, 700);
    VSTMSSR = AddGrid("收入及免税", "pnlMSSR", "VSTMSSR", pnlMSSR, MSSRCols());
    VSTZXKC = AddGrid("专项扣除", "pnlZXKC", "VSTZXKC", pnlZXKC, ZXKCCols());
    VSTZXFJKC = AddGrid("累计专项附加扣除", "pnlZXFJKC", "VSTZXFJKC", pnlZXFJKC, ZXFJKCCols());
    VSTQTKC = AddGrid("其他扣除等信息", "pnlQTKC", "VSTQTKC", pnlQTKC, QTKCCols());
    // Has its own list instead of TaxBlock, because the captions speak of cumulative figures and
    // the deduction totals come first. All of these values come from the record, none from the
    // detail rows.
    AddBlock("税款计算",
             {{"edtZXKC", "累计专项扣除：", TMXSource::Record, "ZXKC"},
              {"edtZXFJKC", "累计专项附加扣除合计：", TMXSource::Record, "ZXFJKC"},
              {"edtQTKC", "累计其他扣除：", TMXSource::Record, "QTKC"},
              {"edtJC", "累计减除费用：", TMXSource::Record, "JCFY"},
              {"edtLJZYKCDJZE", "累计准予扣除的捐赠额：", TMXSource::Record, "ZYKCDJZE"},
              {"edtYNSSDE", "累计应纳税所得额：", TMXSource::Record, "YNSSDE"},
              {"edtSL", "税率/预扣率：", TMXSource::Record, "SL", true},
              {"edtSSKCS", "速算扣除数：", TMXSource::Record, "SSKCS"},
              {"edtYNSE", "累计应纳税额：", TMXSource::Record, "YNSE"},
              {"edtJMSE", "累计减免税额：", TMXSource::Record, "JMSE"},
              {"edtYINGKJSE", "累计应扣缴税额：", TMXSource::Record, "YINGKJSE"},
              {"edtYKJSE", "已扣缴税额：", TMXSource::Record, "YKJSE"},
              {"edtYBTSE", "应补(退)税额：", TMXSource::Record, "YBTSE"}});
}

// Fills the person and edits through the base, then rebuilds the four grids from Records, one line
// per detail row. The base handles its own errors, so the grids are filled even if the edits were
// not.
void Tfrm_CalcItem_GZXJMX::InitUIData() {
    Tfrm_CalcItemBase::InitUIData();
    try {
        auto dict = framework::GetCodeDictService()->GetSDXMCodeDict();
        // The number beside each grid is the height in pixels that its panel needs besides the
        // rows.
        const std::pair<QTreeWidget*, int> grids[] = {
            {VSTMSSR, 76}, {VSTZXKC, 116}, {VSTZXFJKC, 116}, {VSTQTKC, 116}};
        for (const auto& [grid, extra] : grids) {
            grid->clear();
            const QStringList keys = grid->property("keys").toStringList();
            for (const TShowRecord& r : Records) {
                // Without a dictionary the raw code is shown in place of the item name.
                QStringList cells{FromStd(dict ? dict->GetNameByCode(r.SDXM) : r.SDXM)};
                for (const QString& key : keys) cells << Amount(r.Value(key.toStdString()));
                auto* row = new QTreeWidgetItem(grid, cells);
                for (int c = 1; c < cells.size(); ++c)
                    row->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
            }
            // Every row shows without scrolling.
            const int rowHeight = 40;
            // The panel gets the fixed height, not the grid, which takes what the caption leaves.
            // Three records give 3 * 40 + 76 = 196 pixels for VSTMSSR and 236 for the others.
            grid->parentWidget()->setFixedHeight(rowHeight * static_cast<int>(Records.size()) +
                                                 extra);
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[Tfrm_CalcItem_GZXJMX.InitUIData]") + e.what());
    }
}

// --- the other items

Tfrm_CalcItem_LWBCMX::Tfrm_CalcItem_LWBCMX(QWidget* parent)
    : Tfrm_CalcItemBase("Tfrm_CalcItem_LWBCMX", parent) {
    SetTitle(QStringLiteral("劳务报酬所得明细查看"));
    lblTitle->setText(QStringLiteral("劳务报酬所得明细查看"));
    AddBlock("收入", IncomeBlock());
    AddBlock("其他扣除", DeductionBlock());
    AddBlock("税款计算", TaxBlock());
}

Tfrm_CalcItem_QTMX::Tfrm_CalcItem_QTMX(QWidget* parent)
    : Tfrm_CalcItemBase("Tfrm_CalcItem_QTMX", parent) {
    // No title is set here, since it depends on the record, which is assigned only after
    // construction; InitUIData sets it.
    AddBlock("收入", IncomeBlock());
    AddBlock("其他扣除", {{"edtQT", "其他：", TMXSource::Json, "QT"},
                          {"edtJCFY", "减除费用：", TMXSource::Record, "JCFY"},
                          {"edtZYKCDJZE", "准予扣除的捐赠额：", TMXSource::Json, "ZYKCDJZE"}});
    AddBlock("税款计算", TaxBlock());
}

// One dialog serves two kinds of income. Code "0600" selects the first title; every other code,
// and also a missing record, gets the second. The title is set before the base runs, so it is
// right even if no person is found.
void Tfrm_CalcItem_QTMX::InitUIData() {
    const std::string code = CalcItem ? CalcItem->GetSDXM() : std::string();
    const QString title = code == "0600" ? QStringLiteral("特许权使用费明细查看")
                                         : QStringLiteral("稿酬所得明细查看");
    SetTitle(title);
    lblTitle->setText(title);
    Tfrm_CalcItemBase::InitUIData();
}

Tfrm_CalcItem_QNJ::Tfrm_CalcItem_QNJ(QWidget* parent)
    : Tfrm_CalcItemBase("Tfrm_CalcItem_QNJ", parent) {
    SetTitle(QStringLiteral("全年一次性奖金收入明细查看"));
    lblTitle->setText(QStringLiteral("全年一次性奖金收入明细查看"));
    AddBlock("收入", {{"edtSRE", "全年一次奖金收入：", TMXSource::Record, "SRE"},
                      {"edtMSSR", "免税收入：", TMXSource::Record, "MSSR"},
                      {"edtYGZXJSDYJCFYECE", "当月工资薪金所得低于减除费用差额", TMXSource::Json,
                       "YGZXJSDYJCFYECE"}});
    // ZYKCDJZE is read from the record here, whereas DeductionBlock takes it from the JSON rows.
    AddBlock("其他扣除", {{"edtSYJKBX", "商业健康保险：", TMXSource::Json, "SYJKBX"},
                          {"edtSYYLBX", "税延养老保险：", TMXSource::Json, "SYYLBX"},
                          {"edtQT", "其他：", TMXSource::Json, "QT"},
                          {"edtNJ", "企业(职业)年金：", TMXSource::Json, "NJ"},
                          {"edtQTKC", "小计：", TMXSource::Record, "QTKC"},
                          {"edtZYKCDJZE", "准予扣除的捐赠额：", TMXSource::Record, "ZYKCDJZE"}});
    AddBlock("税款计算", TaxBlock());
    // Has to follow the tax block, which creates edtSL; before that Edit() would find nothing.
    if (QLineEdit* sl = Edit(QStringLiteral("edtSL"))) sl->setEnabled(false);
}

Tfrm_CalcItem_NJLQMX::Tfrm_CalcItem_NJLQMX(QWidget* parent)
    : Tfrm_CalcItemBase("Tfrm_CalcItem_NJLQMX", parent) {
    SetTitle(QStringLiteral("年金领取所得明细查看"));
    lblTitle->setText(QStringLiteral("年金领取所得明细查看"));
    // Lists its own income fields because IncomeBlock would add the FY edit, which this dialog
    // does not show.
    AddBlock("收入", {{"edtSRE", "当期收入：", TMXSource::Record, "SRE"},
                      {"edtMSSR", "免税收入：", TMXSource::Record, "MSSR"}});
    AddBlock("其他扣除", DeductionBlock());
    AddBlock("税款计算", TaxBlock());
}

int32_t ShowYKYJCalcItemMX(IYKYJCalcItem* item) {
    return ShowDialog<Tfrm_CalcItem_GZXJMX>("ShowYKYJCalcItemMX", item);
}
int32_t ShowYKYJCalcItemMX_LWBC(IYKYJCalcItem* item) {
    return ShowDialog<Tfrm_CalcItem_LWBCMX>("ShowYKYJCalcItemMX_LWBC", item);
}
int32_t ShowYKYJCalcItemMX_QT(IYKYJCalcItem* item) {
    return ShowDialog<Tfrm_CalcItem_QTMX>("ShowYKYJCalcItemMX_QT", item);
}
int32_t ShowYKYJCalcItemMX_QNJ(IYKYJCalcItem* item) {
    return ShowDialog<Tfrm_CalcItem_QNJ>("ShowYKYJCalcItemMX_QNJ", item);
}
int32_t ShowYKYJCalcItemMX_NJLQ(IYKYJCalcItem* item) {
    return ShowDialog<Tfrm_CalcItem_NJLQMX>("ShowYKYJCalcItemMX_NJLQ", item);
}

// Maps the detail kind of a tab to its dialog and passes the result on. A value outside the listed
// kinds opens nothing and gives -1.
int32_t ShowCalcItemDetail(calctax::TDetailKind kind, IYKYJCalcItem* item) {
    switch (kind) {
        case calctax::TDetailKind::Wages:
            return ShowYKYJCalcItemMX(item);
        case calctax::TDetailKind::Labour:
            return ShowYKYJCalcItemMX_LWBC(item);
        case calctax::TDetailKind::Other:
            return ShowYKYJCalcItemMX_QT(item);
        case calctax::TDetailKind::Bonus:
            return ShowYKYJCalcItemMX_QNJ(item);
        case calctax::TDetailKind::Annuity:
            return ShowYKYJCalcItemMX_NJLQ(item);
    }
    return -1;
}

}  // namespace withholdview
