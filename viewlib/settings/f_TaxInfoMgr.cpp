/*
 * Builds the page from fixed-size widgets and keeps the work itself in FRules. A chosen file
 * leaves its path in FFilePath, and both toolbar buttons hand that path to FRules.DoSave with a
 * flag telling them apart. When DoSave returns true, the grid is filled again from FRules.Rows().
 * The grid's columns come from FColumns, so they have to be defined before they are shown, and the
 * cell texts follow the same order.
 */
#include "viewlib/settings/f_TaxInfoMgr.h"

#include <QHBoxLayout>
#include <QToolBar>
#include <QHeaderView>
#include <algorithm>
#include <exception>

namespace shellview::settings {

namespace {

constexpr int GridHeight = 335;
constexpr int RowHeight = 30;

}  // namespace

// FEnv is a reference, so the environment must outlive the page. It is also declared before
// FRules, which is built from the same environment. The widgets are created first, because
// PlaceGrid and InitForm use them without a null check.
template <class Base>
TTaxInfoPage<Base>::TTaxInfoPage(const TSettingsEnv& env, TTaxInfoBuild build, QWidget* owner)
    : Base(owner), FEnv(env), FRules(env, std::move(build)) {
    // The base is a template parameter, so its members are found only through this->. The local
    // copy lets the lines below use the plain name.
    QToolBar* ModuleToolbar = this->ModuleToolbar;
    this->setObjectName(QStringLiteral("Tfrm_TaxInfoMgr"));
    QFont font(QString::fromUtf8("微软雅黑"));
    font.setPixelSize(13);
    this->setFont(font);
    btnSave = new QToolButton(ModuleToolbar);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setText(QStringLiteral("导入"));
    ModuleToolbar->addWidget(btnSave);
    btnDownLoad = new QToolButton(ModuleToolbar);
    btnDownLoad->setObjectName(QStringLiteral("btnDownLoad"));
    btnDownLoad->setText(QString::fromUtf8(FRules.Build().DownloadCaption));
    ModuleToolbar->addWidget(btnDownLoad);

    pnlFile = new QWidget(this);
    pnlFile->setObjectName(QStringLiteral("pnlFile"));
    auto* fileRow = new QHBoxLayout(pnlFile);
    fileRow->setContentsMargins(0, 0, 0, 0);
    fileRow->addWidget(new QLabel(QStringLiteral("请选择导入文件："), pnlFile));
    edtPZBFileName = new QLineEdit(pnlFile);
    edtPZBFileName->setObjectName(QStringLiteral("edtPZBFileName"));
    // The edit shows only the file's name, while DoSave takes FFilePath. Typing here would change
    // the text and not the file used, so it is read-only.
    edtPZBFileName->setReadOnly(true);
    fileRow->addWidget(edtPZBFileName, 1);
    sBtnSelectPzbFile = new QPushButton(QStringLiteral("选择"), pnlFile);
    sBtnSelectPzbFile->setObjectName(QStringLiteral("sBtnSelectPzbFile"));
    fileRow->addWidget(sBtnSelectPzbFile);

    // Kept for the choice of the way; the page offers both as buttons instead.
    pnlDownload = new QWidget(this);
    pnlDownload->setObjectName(QStringLiteral("pnlDownload"));
    auto* wayRow = new QHBoxLayout(pnlDownload);
    wayRow->setContentsMargins(0, 0, 0, 0);
    wayRow->addWidget(new QLabel(QStringLiteral("下载方式："), pnlDownload));
    rbnDownload = new QRadioButton(QStringLiteral("网络下载"), pnlDownload);
    rbnDownload->setObjectName(QStringLiteral("rbnDownload"));
    rbnDownload->setChecked(true);
    wayRow->addWidget(rbnDownload);
    rbnMediumImp = new QRadioButton(QStringLiteral("介质导入"), pnlDownload);
    rbnMediumImp->setObjectName(QStringLiteral("rbnMediumImp"));
    wayRow->addWidget(rbnMediumImp);
    wayRow->addStretch(1);
    pnlDownload->hide();

    VSTGrid = new QTableWidget(this);
    VSTGrid->setObjectName(QStringLiteral("VSTGrid"));
    VSTGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VSTGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    VSTGrid->verticalHeader()->hide();
    VSTGrid->verticalHeader()->setDefaultSectionSize(RowHeight);
    VSTGrid->horizontalHeader()->setFixedHeight(30);
    VSTGrid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background: #eef3f8; border: none;"
                       " border-right: 1px solid #c8d0d8; border-bottom: 1px solid #c8d0d8;"
                       " padding-left: 4px; }"));

    this->setWindowTitle(QString::fromStdString(TaxInfoCaption(FEnv.RegionCode())));
    // 35 is the place without the download-way row. That row starts at 40 below the toolbar, so
    // the grid would cover it if it were shown.
    PlaceGrid(35);
    InitForm();

    QObject::connect(btnSave, &QToolButton::clicked, this, [this] { btnSaveClick(); });
    QObject::connect(btnDownLoad, &QToolButton::clicked, this, [this] { btnDownLoadClick(); });
    QObject::connect(sBtnSelectPzbFile, &QPushButton::clicked, this, [this] { sBtnSelectPzbFileClick(); });
    QObject::connect(rbnDownload, &QRadioButton::clicked, this, [this] { rbnDownloadClick(); });
    QObject::connect(rbnMediumImp, &QRadioButton::clicked, this, [this] { rbnMediumImpClick(); });
}

// Lays out by fixed pixels below the toolbar. The toolbar's sizeHint is taken because its real
// height is not settled while the constructor runs. The grid's width is the three visible columns
// of DefineColumns (180 + 170 + 170) plus 20, 540 in all, so a changed column width must be
// changed here too.
template <class Base>
void TTaxInfoPage<Base>::PlaceGrid(int top) {
    const int bar = this->ModuleToolbar->sizeHint().height();
    pnlFile->setGeometry(20, bar + 8, 600, 28);
    pnlDownload->setGeometry(20, bar + 40, 600, 24);
    VSTGrid->setGeometry(20, bar + top, 20 + 180 + 170 + 170, GridHeight);
}

// The two steps are guarded separately, so a failure while defining the columns is logged and the
// ones already added are still shown. Neither failure stops the page from being built.
template <class Base>
void TTaxInfoPage<Base>::InitForm() {
    try {
        DefineColumns();
    } catch (const std::exception& e) {
        FEnv.ErrorLog(std::string("[Tfrm_ConfigInfoMgr.InitForm]") + e.what());
    }
    try {
        ShowColumns();
    } catch (const std::exception& e) {
        FEnv.ErrorLog(std::string("[Tfrm_ConfigInfoMgr.ShowColumns]") + e.what());
    }
}

template <class Base>
void TTaxInfoPage<Base>::DefineColumns() {
    struct Def {
        const char* Caption;
        int Width;
        const char* Prop;
        bool Visible;
    };
    // Without this a second call would append the four columns again.
    FColumns.Clear();
    // The first column is hidden, but it still counts as column 0, so the visible texts start at
    // index 1.
    for (const Def& d : {Def{"", 50, "LXID", false}, Def{"项目名称", 180, "NAME", true},
                         Def{"原更新时间", 170, "GXSJ", true},
                         Def{"最新更新时间", 170, "NewGXSJ", true}}) {
        viewlib::TVSTColumn* column = FColumns.Add();
        column->SetCaption(QString::fromUtf8(d.Caption));
        column->SetWidth(d.Width);
        column->SetPropName(QString::fromLatin1(d.Prop));
        column->SetFixed(true);
        column->SetReadOnly(true);
        column->SetAlignment(0);
        column->SetVisible(d.Visible);
    }
}

// Copies FColumns into the grid. clear() drops the headers along with the cells, so every header
// is made anew. The grid owns the header items it is given.
template <class Base>
void TTaxInfoPage<Base>::ShowColumns() {
    VSTGrid->clear();
    VSTGrid->setColumnCount(FColumns.Count());
    for (int i = 0; i < FColumns.Count(); ++i) {
        const viewlib::TVSTColumn* column = FColumns.GetColumn(i);
        auto* header = new QTableWidgetItem(column->Caption);
        header->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        VSTGrid->setHorizontalHeaderItem(i, header);
        VSTGrid->setColumnWidth(i, column->Width);
        VSTGrid->setColumnHidden(i, !column->Visible);
    }
    // Keeps the user from dragging the columns away from the widths the grid was sized for.
    VSTGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

template <class Base>
void TTaxInfoPage<Base>::ShowRows() {
    SetRowCount(static_cast<int>(FRules.Rows().size()));
}

template <class Base>
void TTaxInfoPage<Base>::SetRowCount(int count) {
    const std::vector<TFakeRevenueItem>& rows = FRules.Rows();
    VSTGrid->clearContents();
    // A count outside the list is cut to it: with nine rows, 12 gives 9 and -1 gives 0. The loop
    // below can therefore index the list by grid row.
    VSTGrid->setRowCount(std::clamp(count, 0, static_cast<int>(rows.size())));
    for (int r = 0; r < VSTGrid->rowCount(); ++r) {
        const TFakeRevenueItem& row = rows[static_cast<size_t>(r)];
        // The order must match DefineColumns. The hidden first cell carries the running number
        // from 1, not a value of the item.
        const std::string texts[] = {std::to_string(r + 1), row.NAME, row.GXSJ, row.NewGXSJ};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(texts[c]));
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            // The grid takes ownership of the item.
            VSTGrid->setItem(r, c, item);
        }
    }
    VSTGrid->viewport()->update();
}

// A handler's failure is logged; it never reaches the event loop.
template <class Base>
template <class F>
void TTaxInfoPage<Base>::Handle(const char* name, F&& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        // The log line reads like "[Tfrm_TaxInfoMgr.btnSaveClick]" followed by the exception's
        // text. Whatever is not a std::exception has no text to give and is logged by name alone.
        FEnv.ErrorLog(std::string("[Tfrm_TaxInfoMgr.") + name + "]" + e.what());
    } catch (...) {
        FEnv.ErrorLog(std::string("[Tfrm_TaxInfoMgr.") + name + "]");
    }
}

// Passes true for the import from the chosen file. FFilePath is empty until a file has been
// chosen. A false result leaves the rows on screen as they were.
template <class Base>
void TTaxInfoPage<Base>::btnSaveClick() {
    Handle("btnSaveClick", [this] {
        if (FRules.DoSave(true, FFilePath)) ShowRows();
    });
}

template <class Base>
void TTaxInfoPage<Base>::btnDownLoadClick() {
    Handle("btnDownLoadClick", [this] {
        if (FRules.DoSave(false, FFilePath)) ShowRows();
    });
}

// The message is shown before the result is looked at, so a text that comes with a refusal still
// reaches the user. Without a choice, the earlier name and path both stay.
template <class Base>
void TTaxInfoPage<Base>::sBtnSelectPzbFileClick() {
    Handle("sBtnSelectPzbFileClick", [this] {
        std::string path, name, message;
        const bool chosen = FEnv.SelectRevenueFile(path, name, message);
        if (!message.empty()) FEnv.Message(message);
        if (!chosen) return;
        edtPZBFileName->setText(QString::fromStdString(name));
        FFilePath = path;
    });
}

template <class Base>
void TTaxInfoPage<Base>::rbnDownloadClick() {
    Handle("rbnDownloadClick", [this] { PlaceGrid(35); });
}

// Moves the grid down to 67, clear of the way row, which ends at 40 + 24 = 64 below the toolbar.
template <class Base>
void TTaxInfoPage<Base>::rbnMediumImpClick() {
    Handle("rbnMediumImpClick", [this] { PlaceGrid(67); });
}

// The method bodies are only in this file and the header declares these two instances extern.
// Another base needs a line in both places, or its plug-in will not link.
template class TTaxInfoPage<forms::Tfrm_CustomEx>;
template class TTaxInfoPage<forms::Tfrm_DUDICustomForm>;

}  // namespace shellview::settings
