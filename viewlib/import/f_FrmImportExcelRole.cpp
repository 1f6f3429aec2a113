/*
 * Lets the user match the columns of a workbook to the columns of the standard template.
 * TExcelRoleController owns the mapping and its rules; the dialog only draws the controller's
 * records, one grid row per record in the same order, and passes edits back by row number. A click
 * in the Excel column opens a search list over the cell, its commit goes to the controller, and
 * the grid is then rebuilt from the records. GetExcelRoleText runs the whole sequence and skips
 * the dialog when the controller recognises the standard template.
 */
#include "viewlib/import/f_FrmImportExcelRole.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <exception>

#include "framework/f_Debug.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/panel/VornPanel.h"

namespace withholdview::import {

namespace {

QString MappingText(const std::string& s) { return QString::fromStdString(s); }

// Column 1 of a required record in red, the drop-down glyph at the right of column 2.
class TRoleDelegate : public QStyledItemDelegate {
public:
    // The tree is the delegate's parent and so deletes it. VSTDataView must therefore already be
    // assigned in the form when the delegate is created.
    TRoleDelegate(TfrmImportExcelRole& form) : QStyledItemDelegate(form.VSTDataView), FForm(form) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.font = QFont(QStringLiteral("微软雅黑"), 10);
        // The colour is looked up by row number in the controller's records, which works because
        // RefreshGrid adds the rows in record order. The size test covers a paint that comes while
        // the two differ in length.
        const auto& records = FForm.Controller().Records();
        const size_t row = static_cast<size_t>(index.row());
        if (index.column() == 1 && row < records.size() && records[row].IsMust)
            opt.palette.setColor(QPalette::Text, Qt::red);
        QStyledItemDelegate::paint(p, opt, index);
        if (index.column() == 2) {
            const QRect r = option.rect;
            // A triangle 8 pixels wide and 4 high, ending 10 pixels before the cell's right edge:
            // for a right edge at 500 it spans 482 to 490, with its tip at 486. It is drawn after
            // the base paint so that the background does not cover it.
            const int x = r.right() - 10 - 8, y = r.center().y() + 3 - 2;
            p->save();
            p->setRenderHint(QPainter::Antialiasing);
            p->setBrush(QColor(128, 128, 128));
            p->setPen(Qt::NoPen);
            const QPointF glyph[] = {{double(x), double(y)}, {double(x + 8), double(y)},
                                     {double(x + 4), double(y + 4)}};
            p->drawPolygon(glyph, 3);
            p->restore();
        }
    }

private:
    TfrmImportExcelRole& FForm;
};

}  // namespace

// --- the in-grid editor

TExcelRoleVstEditLink::TExcelRoleVstEditLink(int kind, int mode, QString itemText, int maxLength,
                                             int decimals)
    : FKind(kind), FMode(mode), FItemText(std::move(itemText)), FMaxLength(maxLength),
      FDecimals(decimals) {}

// The editor is a child of the tree's viewport, so Qt may have deleted it earlier. The QPointer is
// null in that case and the delete does nothing.
TExcelRoleVstEditLink::~TExcelRoleVstEditLink() { delete FEditor.data(); }

// The cast relies on PrepareEdit, which creates a TIntelligentSearch for kind 2 and for no other
// kind. Before PrepareEdit the result is null.
viewlib::TIntelligentSearch* TExcelRoleVstEditLink::Search() const {
    return FKind == 2 ? static_cast<viewlib::TIntelligentSearch*>(FEditor.data()) : nullptr;
}

QString TExcelRoleVstEditLink::Text() const {
    if (!FEditor) return {};
    if (auto* search = Search()) return search->Text();
    if (auto* edit = qobject_cast<QLineEdit*>(FEditor.data())) return edit->text();
    return FEditor->property("text").toString();
}

// Creates the editor for one cell but does not show it. The expected order is PrepareEdit,
// SetBounds, BeginEdit, and then EndEdit or CancelEdit. A repeated call first deletes the editor
// of the previous cell.
bool TExcelRoleVstEditLink::PrepareEdit(QTreeWidget* tree, QTreeWidgetItem* node, int column,
                                        TCommit commit) {
    FTree = tree;
    FNode = node;
    FColumn = column;
    FCommit = std::move(commit);
    delete FEditor.data();
    const QString current = node ? node->text(column) : QString();
    switch (FKind) {
        case 0: {
            auto* edit = new QLineEdit(tree->viewport());
            if (FMaxLength > 0) edit->setMaxLength(FMaxLength);
            edit->setText(current);
            FEditor = edit;
            break;
        }
        case 1: {
            auto* edit = new QLineEdit(tree->viewport());
            edit->setText(current);
            FEditor = edit;
            break;
        }
        case 2: {
            auto* search = new viewlib::TIntelligentSearch(tree->viewport());
            search->BorderColor = QColor(0xE5, 0xE6, 0xE5);
            // The numbers count the items really listed, because empty parts are dropped before
            // numbering: "A\n\nB" gives A = 0 and B = 1. The number comes back as the data of the
            // selection.
            int index = 0;
            for (const QString& item : FItemText.split('\n', Qt::SkipEmptyParts))
                search->AddItem(item, index++);
            search->SetText(current);
            // Assigned after SetText, so filling in the cell's current text cannot reach the
            // handler. In mode 3 a selection commits at once; in other modes it is only remembered
            // until EndEdit is called.
            search->OnCompleteSelect = [this](viewlib::TIntelligentSearch*, const QVariant& data) {
                FSelected = data.toInt();
                if (FMode == 3) EndEdit();
            };
            FEditor = search;
            break;
        }
        default:
            // FEditor is null at this point, so a following BeginEdit or EndEdit returns false as
            // well.
            return false;
    }
    FEditor->hide();
    return true;
}

bool TExcelRoleVstEditLink::BeginEdit() {
    if (!FEditor) return false;
    FEditor->show();
    FEditor->setFocus();
    return true;
}

bool TExcelRoleVstEditLink::CancelEdit() {
    if (FEditor) FEditor->hide();
    return true;
}

// Hands the text to the commit callback, or writes it into the node itself when there is no
// callback. The editor is hidden and the focus returned to the tree only after the value was
// accepted.
bool TExcelRoleVstEditLink::EndEdit() {
    if (!FEditor) return false;
    const QString text = Text();
    if (FCommit) {
        if (!FCommit(FNode, FColumn, text, FSelected)) return false;
    } else if (FNode) {
        FNode->setText(FColumn, text);
    }
    FEditor->hide();
    if (FTree) FTree->setFocus();
    return true;
}

QRect TExcelRoleVstEditLink::GetBounds() const { return FEditor ? FEditor->geometry() : QRect(); }

void TExcelRoleVstEditLink::SetBounds(const QRect& rect) {
    if (!FEditor || !FTree) return;
    // Only the top and height of the given rectangle are used. The caller passes the rectangle of
    // the whole row, so the left edge and width come from the header section of the edited column,
    // with horizontal scrolling already taken into account.
    const int left = FTree->header()->sectionViewportPosition(FColumn);
    FEditor->setGeometry(left, rect.top(), FTree->header()->sectionSize(FColumn), rect.height());
}

// --- the dialog

TfrmImportExcelRole::TfrmImportExcelRole(QWidget* parent)
    : viewlib::Tfrm_CustomedDlg(parent), FController(std::make_unique<TExcelRoleController>()) {
    SetTitle(QStringLiteral("导入规则设置"));
    resize(720, 540);
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(16, 10, 16, 10);
    auto* line = new QHBoxLayout;
    lblCaption = new QLabel(pnlBody);
    lblCaption->setWordWrap(false);
    lblRedFields = new QLabel(pnlBody);
    lblRedFields->setStyleSheet(QStringLiteral("color: red;"));
    lblRedFields->setWordWrap(true);
    lblRedFields->hide();
    line->addWidget(lblCaption, 0);
    line->addWidget(lblRedFields, 1);
    body->addLayout(line);
    VSTDataView = new QTreeWidget(pnlBody);
    VSTDataView->setObjectName(QStringLiteral("VSTDataView"));
    VSTDataView->setRootIsDecorated(false);
    VSTDataView->setColumnCount(4);
    VSTDataView->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("标准模板数据列"),
                                  QStringLiteral("Excel数据列"), QStringLiteral("内容举例")});
    // Together 70 + 149 + 285 + 150 = 654 pixels, which fits the 720 pixel dialog less its margins
    // of 16 on each side.
    const int widths[] = {70, 149, 285, 150};
    for (int c = 0; c < 4; ++c) {
        VSTDataView->setColumnWidth(c, widths[c]);
        VSTDataView->headerItem()->setTextAlignment(c, Qt::AlignCenter);
    }
    VSTDataView->header()->setFixedHeight(28);
    VSTDataView->setStyleSheet(QStringLiteral("QTreeView::item { height: 30px; }"));
    VSTDataView->setItemDelegate(new TRoleDelegate(*this));
    body->addWidget(VSTDataView, 1);
    connect(VSTDataView, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item, int column) {
                VSTDataViewClick(VSTDataView->indexOfTopLevelItem(item), column);
            });
    auto* bottom = new QHBoxLayout(pnl_Bottom);
    bottom->setContentsMargins(16, 10, 16, 10);
    bottom->addStretch(1);
    btnReSet = new QPushButton(QStringLiteral("重新设置"), pnl_Bottom);
    btnNext = new QPushButton(QStringLiteral("下一步"), pnl_Bottom);
    for (auto* b : {btnReSet, btnNext}) {
        b->setFixedSize(96, 32);
        bottom->addWidget(b);
    }
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnReSet, &QPushButton::clicked, this, [this] { btnReSetClick(); });
}

TfrmImportExcelRole::~TfrmImportExcelRole() = default;

bool TfrmImportExcelRole::InitConfigForm(const std::string& fileName,
                                         const std::string& configKey,
                                         framework::IColumnInfos* columns,
                                         TExcelColumnInfoRecs& records, std::string& errorText,
                                         svclib::IProgressView* progress,
                                         const std::string& templateFile) {
    const bool ok = FController->InitConfigForm(fileName, configKey, columns, records, errorText,
                                                progress, templateFile);
    // The caption is refreshed whatever the outcome, so the labels match the controller's state
    // even when the result is false.
    ShowCaption();
    return ok;
}

void TfrmImportExcelRole::ShowCaption() {
    lblCaption->setText(MappingText(FController->CaptionLine()));
    lblRedFields->setText(MappingText(FController->RedFields()));
    lblRedFields->setVisible(FController->RedVisible());
}

// The grid is filled here and not in InitConfigForm, so the silent path for the standard template
// never builds any rows.
void TfrmImportExcelRole::showEvent(QShowEvent* e) {
    viewlib::Tfrm_CustomedDlg::showEvent(e);
    RefreshGrid();
}

// Deletes and recreates all rows, so a QTreeWidgetItem pointer taken earlier is invalid
// afterwards. Painting is suspended meanwhile to avoid flicker.
void TfrmImportExcelRole::RefreshGrid() {
    VSTDataView->setUpdatesEnabled(false);
    VSTDataView->clear();
    int index = 0;
    for (const auto& rec : FController->Records()) {
        auto* item = new QTreeWidgetItem(VSTDataView);
        item->setText(0, QString::number(++index));
        // A required caption gets a leading star unless it has one: "Name" becomes "*Name", and
        // "*Name" stays as it is. A caption that PlainCaption reduces to nothing gets none.
        item->setText(
            1, (rec.IsMust && !PlainCaption(rec.Caption).empty() && rec.Caption.rfind('*', 0) != 0
                    ? QStringLiteral("*")
                    : QString()) +
                   MappingText(rec.Caption));
        item->setText(2, rec.ExcelCaption.empty() ? QString::fromUtf8(EmptyChoice)
                                                  : MappingText(rec.ExcelCaption));
        item->setText(3, MappingText(rec.SampleValue));
        for (int c = 0; c < 4; ++c) item->setTextAlignment(c, Qt::AlignCenter);
    }
    VSTDataView->setUpdatesEnabled(true);
}

void TfrmImportExcelRole::VSTDataViewClick(int row, int column) {
    if (column != 2 || row < 0 || row >= VSTDataView->topLevelItemCount()) return;
    // The entry for "no column" comes first, then the header texts of the workbook, joined by line
    // breaks because the edit link splits its items there.
    QString items = QString::fromUtf8(EmptyChoice);
    for (const auto& text : FController->HeaderTexts()) items += "\n" + MappingText(text);
    // The old link goes away with its editor here, without a commit, so at most one editor exists
    // at a time.
    FEditLink = std::make_unique<TExcelRoleVstEditLink>(2, 3, items, 0, 0);
    auto* node = VSTDataView->topLevelItem(row);
    FEditLink->PrepareEdit(VSTDataView, node, 2,
                           [this](QTreeWidgetItem* n, int col, const QString& text, int) {
                               if (col != 2 || !n) return false;
                               // The row is looked up from the node at commit time. The controller
                               // receives the text and not the list index, which this callback
                               // ignores.
                               FController->CommitCell(
                                   static_cast<size_t>(VSTDataView->indexOfTopLevelItem(n)),
                                   text.toStdString());
                               // Queued because the commit runs inside EndEdit, itself called from
                               // the search box's own handler. The rows are rebuilt only after
                               // those calls have returned to the event loop.
                               QMetaObject::invokeMethod(this, [this] { RefreshGrid(); },
                                                         Qt::QueuedConnection);
                               return true;
                           });
    FEditLink->SetBounds(VSTDataView->visualItemRect(node));
    FEditLink->BeginEdit();
}

void TfrmImportExcelRole::VSTDataViewExit() {
    if (FEditLink) FEditLink->EndEdit();
}

// When a required column is still unmapped the dialog stays open, and ShowCaption brings up the
// fields the controller reports in red. The mapping is saved before accept, so a closed or
// rejected dialog saves nothing.
void TfrmImportExcelRole::btnNextClick() {
    if (!FController->CheckRequired()) {
        ShowCaption();
        return;
    }
    FController->SaveMapping();
    accept();
}

// The controller matches the columns anew, and both the caption and the grid have to follow, since
// each shows a copy of the controller's state.
void TfrmImportExcelRole::btnReSetClick() {
    FController->AutoMatch();
    ShowCaption();
    RefreshGrid();
}

bool GetExcelRoleText(const std::string& fileName, const std::string& configKey,
                      framework::IColumnInfos* columns, TExcelColumnInfoRecs& records,
                      std::string& errorText, svclib::IProgressView* progress,
                      const std::string& templateFile) {
    framework::TDebugScope trace("GetExcelRoleText");
    TfrmImportExcelRole dialog;
    if (!dialog.InitConfigForm(fileName, configKey, columns, records, errorText, progress,
                               templateFile))
        return false;
    // IsStandard is asked only after InitConfigForm has succeeded. For a standard file the dialog
    // object is used without ever being shown; otherwise closing it by any way but the next button
    // gives false.
    if (dialog.Controller().IsStandard()) return true;
    return dialog.ShowModal() == QDialog::Accepted;
}

}  // namespace withholdview::import
