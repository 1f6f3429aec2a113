/*
 * Builds the dialog that deduction editors share and turns its clicks into calls on the controller
 * Ctrl, which holds the working record and the rules. A derived window first stacks its panels on
 * Body; Prepare then opens a record and fills the form through DoInitForm. A cell editor hands its
 * value to OnTake, a chosen person goes to the controller as an index into FChoices, and
 * SetDataToView shows the outcome. Save, step and close all begin with EndEdits, so that a value
 * still sitting in an open cell editor is settled before the controller acts.
 */
#include "deductview/editors/f_ZXFJKCEditForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTreeView>
#include <QVBoxLayout>

#include "framework/f_Debug.h"
#include "rtl/DateTime.h"
#include "viewlib/controls/DateEdit.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/controls/ViewAccessors.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/grid/GridFrame.h"
#include "viewlib/grid/GridModel.h"
#include "viewlib/grid/GridViewer.h"
#include "viewlib/panel/VornPanel.h"

namespace deductview {

using deductcore::IUlv_ZXFJKC_SBMXB;

// Tracks whether the user really picked an entry. QComboBox emits activated only for a user's
// choice, even of the same entry again, so filling the box by code leaves FChosen false.
TZXFJKCEditLink::TZXFJKCEditLink(viewlib::TEditorKind kind, QWidget* parent, bool refused)
    : viewlib::TPropertyEditLink(kind, parent), FRefused(refused) {
    if (viewlib::TUlvComboBox* combo = Combo())
        QObject::connect(combo, &QComboBox::activated, this, [this] { FChosen = true; });
    // The handler already installed on the search is captured and run after the flag is set, so
    // replacing it here loses nothing; it may be empty, hence the test.
    if (viewlib::TIntelligentSearch* search = Search())
        search->OnCompleteSelect = [this, end = search->OnCompleteSelect](
                                       viewlib::TIntelligentSearch* s, const QVariant& data) {
            FChosen = true;
            if (end) end(s, data);
        };
}

// Drops the time part of the cell value. A value that cannot be turned into a date gives an empty
// text too, because an invalid QDate formats as empty.
QString TZXFJKCEditLink::DateValue() const {
    const QVariant value = CellValue();
    if (!value.isValid() || value.isNull()) return {};
    return value.toDateTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool TZXFJKCEditLink::TakeValue() {
    // A text that is no date keeps the editor open with the date edit's hint.
    if (viewlib::TktXPTolvikDateEdit* date = DateEdit(); date && !date->Normalize()) return false;
    // The value leaves only through this callback; without one it is dropped. True is returned
    // whatever the callback decided, so a refusal by the controller's rules does not come back
    // through this result.
    if (OnTake) OnTake(this);
    return true;
}

// Accepts both line endings and skips empty lines: "A\r\n\r\nB\n" gives A and B. An index into the
// result is therefore not always the line's number in the text.
QStringList DictLines(const std::string& text) {
    return QString::fromStdString(text).split(QRegularExpression(QStringLiteral("\r?\n")),
                                              Qt::SkipEmptyParts);
}

QString ChosenCode(viewlib::TUlvComboBox* combo) {
    const QString code = combo->SelectedRelateItem();
    return code.isEmpty() ? combo->currentText() : code;
}

// Qt passes an ignored mouse press on to the parent widget; accepting it ends the journey here.
void TZXFJKCEditLink::mousePressEvent(QMouseEvent* event) {
    event->accept();
}

// In this format nn stands for minutes and mm for the month, so five past two in the afternoon
// ends in 14:05:00.
QString StampText(rtl::TDateTime stamp) {
    if (!TZXFJKCEditController::DateSet(stamp)) return {};
    return QString::fromStdString(rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", stamp));
}

namespace {

// A grid's header, two rows and its horizontal bar.
constexpr int MinGridHeight = 44 + 2 * 40 + 16;

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption, int width = 88) {
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    button->setFixedSize(width, 32);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel* PanelTitle(QWidget* parent, const char* caption) {
    auto* label = new QLabel(QString::fromUtf8(caption), parent);
    label->setStyleSheet(QStringLiteral("font-weight: bold; color: #333333;"));
    return label;
}

}  // namespace

// Sets up only the frame: the scrolling Body and the bottom buttons. The person fields stay null
// until AddPersonPanel runs, and DoInitForm uses them, so a derived window must add that panel
// before Prepare.
Tfrm_ZXFJKCEditBase::Tfrm_ZXFJKCEditBase(const TEditorTexts& texts,
                                         rtl::Ref<deductcore::IUlv_ZXFJKC_Manager> manager,
                                         const std::string& incomeMonth)
    : Tfrm_CustomedDlg(nullptr), Ctrl(texts, std::move(manager), incomeMonth) {
    setObjectName(texts.LogClass);
    // The body scrolls: the editor fits a small screen whatever its kind holds.
    auto* scroller = new QScrollArea(pnlBody);
    scroller->setObjectName("scrBody");
    scroller->setFrameShape(QFrame::NoFrame);
    // Lets the content grow with the viewport; without it the content would keep its own size and
    // the grids' stretch would have no spare height to share.
    scroller->setWidgetResizable(true);
    scroller->viewport()->setAutoFillBackground(false);
    auto* content = new QWidget(scroller);
    content->setObjectName("pnlBodyContent");
    scroller->setWidget(content);
    auto* outer = new QVBoxLayout(pnlBody);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroller);
    Body = new QVBoxLayout(content);
    Body->setContentsMargins(16, 8, 16, 8);
    Body->setSpacing(6);

    auto* buttons = new QHBoxLayout(pnl_Bottom);
    buttons->setContentsMargins(16, 8, 16, 8);
    btnPrev = NewButton(pnl_Bottom, "btnPrev", "上一条");
    btnNext = NewButton(pnl_Bottom, "btnNext", "下一条");
    btnSave = NewButton(pnl_Bottom, "btnSave", "保存");
    btnCancel = NewButton(pnl_Bottom, "btnCancel", "取消");
    buttons->addWidget(btnPrev);
    buttons->addWidget(btnNext);
    buttons->addStretch(1);
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    connect(btnPrev, &QPushButton::clicked, this, [this] { btnPrevClick(); });
    connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    // Goes through reject to done, so cancelling asks about unsaved changes like the other ways of
    // closing.
    connect(btnCancel, &QPushButton::clicked, this, [this] { reject(); });
    // Lets the controller redraw the window after a step. DoInitForm is virtual, so the derived
    // window's version runs.
    Ctrl.OnInitForm = [this] { DoInitForm(); };
}

// Defined here because the header only forward-declares TVSTGridViewer, and the unique_ptr
// elements need the complete type to delete it.
Tfrm_ZXFJKCEditBase::~Tfrm_ZXFJKCEditBase() = default;

QLabel* Tfrm_ZXFJKCEditBase::MakeRequiredMark(QWidget* parent) {
    auto* mark = new QLabel(QStringLiteral("*"), parent);
    mark->setStyleSheet(QStringLiteral("color: #FF0000;"));
    return mark;
}

void Tfrm_ZXFJKCEditBase::AddNotice(const QStringList& lines) {
    auto* panel = new QWidget(pnlBody);
    panel->setObjectName("pnlNotice");
    // The selector limits the background to the panel itself; a bare rule would also style the
    // labels inside.
    panel->setStyleSheet(QStringLiteral("#pnlNotice { background: #FFF8E6; }"));
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("温馨提示"), panel);
    title->setStyleSheet(QStringLiteral("color: #FF8A00; font-weight: bold;"));
    layout->addWidget(title);
    for (const QString& line : lines) {
        auto* label = new QLabel(line, panel);
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    // Created under pnlBody, the panel becomes a child of the scrolled content here, since a
    // layout reparents the widgets added to it.
    Body->addWidget(panel);
}

void Tfrm_ZXFJKCEditBase::AddPersonPanel(const char* caption) {
    Body->addWidget(PanelTitle(pnlBody, caption));
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(6);
    edtXM = new viewlib::TIntelligentSearch(pnlBody);
    edtXM->setObjectName("edtXM");
    edtXM->DefaultText = QStringLiteral("请输入姓名");
    edtZZLX = new viewlib::TUlvEdit(pnlBody);
    edtZZLX->setObjectName("edtZZLX");
    edtZZLX->setReadOnly(true);
    edtZZHM = new viewlib::TIntelligentSearch(pnlBody);
    edtZZHM->setObjectName("edtZZHM");
    edtZZHM->DefaultText = QStringLiteral("请输入证照号码");
    const std::pair<const char*, QWidget*> cells[] = {
        {"姓名：", edtXM}, {"证照类型：", edtZZLX}, {"证照号码：", edtZZHM}};
    // Each field takes three columns: label, control, mark. Three fields fill columns 0 to 8, so
    // the counter ends at 9 and that empty column takes the spare width.
    int column = 0;
    for (const auto& [label, control] : cells) {
        grid->addWidget(new QLabel(QString::fromUtf8(label), pnlBody), 0, column++,
                        Qt::AlignRight | Qt::AlignVCenter);
        control->setFixedHeight(30);
        control->setMinimumWidth(200);
        grid->addWidget(control, 0, column++);
        grid->addWidget(MakeRequiredMark(pnlBody), 0, column++);
    }
    grid->setColumnStretch(column, 1);
    Body->addLayout(grid);
    // Both searches carry the same kind of data, the person's index in FChoices, so one handler
    // serves them; a selection without data is ignored.
    for (viewlib::TIntelligentSearch* search : {edtXM, edtZZHM})
        search->OnCompleteSelect = [this](viewlib::TIntelligentSearch*, const QVariant& data) {
            if (data.isValid()) edtNsrCompleteSelect(data.toInt());
        };
}

// Hands the two buttons back unconnected; the caller wires them to its own rows.
viewlib::TVSTGridViewer* Tfrm_ZXFJKCEditBase::AddGridPanel(const char* caption,
                                                           std::span<const TEditColumn> columns,
                                                           QPushButton*& add, QPushButton*& remove,
                                                           const char* name) {
    auto* head = new QHBoxLayout();
    head->addWidget(PanelTitle(pnlBody, caption));
    head->addStretch(1);
    add = NewButton(pnlBody, "btnAdd", "新增", 64);
    remove = NewButton(pnlBody, "btnDelete", "删除", 64);
    head->addWidget(add);
    head->addWidget(remove);
    Body->addLayout(head);
    auto* holder = new QWidget(pnlBody);
    holder->setObjectName(QString::fromUtf8(name) + "Holder");
    // The grids share the height the other panels leave: a grid's own height hint would make
    // the body taller than the editor and push the grid's horizontal bar out of sight.
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    holder->setMinimumHeight(MinGridHeight);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto grid = std::make_unique<viewlib::TVSTGridViewer>(holder);
    layout->addWidget(&grid->Frame());
    viewlib::InitVst(grid.get(), false, false);
    // Rows must stay in the order given to ShowRows, which restores the selection by index.
    grid->SetSortable(false);
    grid->Frame().Main()->setObjectName(name);
    for (const TEditColumn& c : columns) {
        viewlib::TVSTColumn* column = grid->Columns.Add();
        column->SetCaption(QString::fromUtf8(c.Caption));
        column->SetPropName(QString::fromUtf8(c.Prop));
        column->SetWidth(c.Width);
        column->SetAlignment(c.Alignment);
        column->SetCompareType(3);
        // Only whether there is an editor is kept here; the kind of editor is not passed to the
        // column.
        column->Editable = c.Editor != viewlib::TEditorKind::None;
    }
    grid->BuildColumns();
    Body->addWidget(holder, 1);
    // FGrids owns the viewer. The returned pointer stays valid when the vector grows, because only
    // the unique_ptr moves, not the viewer.
    FGrids.push_back(std::move(grid));
    return FGrids.back().get();
}

void Tfrm_ZXFJKCEditBase::ShowRows(viewlib::TVSTGridViewer& grid,
                                   const std::vector<rtl::Ref<IUlv_ZXFJKC_SBMXB>>& rows) {
    // Read before the list is cleared. The index is kept, not the row: with row 1 of 3 selected
    // and deleted, index 1 now selects the former row 2; with row 2 deleted, index 2 is no longer
    // below the size 2 and nothing is reselected.
    const int selected = grid.FirstSelectedRow();
    grid.BeginUpdate();
    grid.DataList.clear();
    for (const auto& row : rows)
        grid.DataList.push_back(rtl::Query<framework::IBusinessObject>(row));
    grid.EndUpdate();
    grid.RefreshData();
    if (selected >= 0 && selected < static_cast<int>(rows.size())) grid.SelectRows({selected});
}

// Falls back to the first selected row when no row has the focus. The result holds no reference of
// its own, so use it only while the grid or the record still keeps the row.
IUlv_ZXFJKC_SBMXB* Tfrm_ZXFJKCEditBase::FocusedRow(viewlib::TVSTGridViewer& grid) {
    framework::IBusinessObject* row = grid.GetFocusedData();
    if (!row) {
        const auto selected = grid.GetMainList();
        if (!selected.empty()) row = selected.front();
    }
    return row ? rtl::Query<IUlv_ZXFJKC_SBMXB>(row).Get() : nullptr;
}

void Tfrm_ZXFJKCEditBase::Prepare(viewlib::TVSTGridViewer* grid,
                                  deductcore::IUlv_ZXFJKC_SBZB* record, TNavigateEvent navigate,
                                  TAfterSaveEvent afterSave) {
    Ctrl.Open(grid, record, std::move(navigate), std::move(afterSave));
    DoInitForm();
    // Cleared last, so that flags set while the fields were being filled do not count as the
    // user's changes.
    Ctrl.Modified = Ctrl.MainModified = false;
}

void Tfrm_ZXFJKCEditBase::InitNsrList() {
    edtXM->ClearItems();
    edtZZHM->ClearItems();
    edtXM->SetText({});
    edtZZHM->SetText({});
    // The list and the search entries must be refilled together, since each entry carries its
    // person's position in this list.
    FChoices = TZXFJKCEditController::PersonChoices();
    for (int i = 0; i < static_cast<int>(FChoices.size()); ++i) {
        const TPersonChoice& c = FChoices[i];
        // A person left out here still uses up an index: if person 1 of 0 to 2 has no name text,
        // the name search holds 0 and 2.
        if (!c.NameText.isEmpty()) edtXM->AddItemWithPinyin(c.NameText, c.Pinyin, i);
        edtZZHM->AddItemWithPinyin(c.NumberText, c.Pinyin, i);
    }
    edtXM->DefaultText = QStringLiteral("请输入姓名");
    edtZZHM->DefaultText = QStringLiteral("请输入证照号码");
}

// The first exception skips the remaining steps and is logged, so the window can open partly
// filled.
void Tfrm_ZXFJKCEditBase::DoInitForm() {
    try {
        SetTitle(Ctrl.Title());
        setWindowTitle(Ctrl.Title());
        // Must come before SetDataToView, because it empties both search texts that the record
        // then fills. Other modes cannot change the person and need no list.
        if (Ctrl.Mode() == TZXFJKCEditController::ModeNew) InitNsrList();
        UpdateButtons();
        Ctrl.CheckReady();
        SetDataToView(true);
    } catch (const std::exception& e) {
        Ctrl.LogError("DoInitForm", e);
    }
}

// Applies the controller's mode and step states to the controls. The add and delete buttons of the
// grid panels are not touched, so a derived window has to handle them in its override.
void Tfrm_ZXFJKCEditBase::UpdateButtons() {
    btnSave->setVisible(true);
    btnPrev->setVisible(Ctrl.StepButtonsVisible());
    btnNext->setVisible(Ctrl.StepButtonsVisible());
    btnPrev->setEnabled(Ctrl.PrevEnabled);
    btnNext->setEnabled(Ctrl.NextEnabled);
    btnSave->setEnabled(Ctrl.InputEnabled());
    edtXM->setEnabled(Ctrl.SearchesEnabled());
    edtZZHM->setEnabled(Ctrl.SearchesEnabled());
    for (viewlib::TVSTGridViewer* grid : Grids()) grid->SetEditable(Ctrl.InputEnabled());
}

// Without a record or its person item the fields are left as they are; with an empty name all
// three are cleared. The flag is unnamed because only overrides can make use of it.
void Tfrm_ZXFJKCEditBase::SetDataToView(bool) {
    deductcore::IUlv_ZXFJKC_SBZB* record = Ctrl.Working();
    if (!record || !record->GetNsrItem()) return;
    const std::string name = record->GetXM();
    if (name.empty()) {
        edtXM->SetText({});
        edtZZLX->setText({});
        edtZZHM->SetText({});
        return;
    }
    edtXM->SetText(QString::fromStdString(name));
    QString kind;
    // Guarded separately, so that a missing dictionary or failed lookup leaves just the document
    // type empty and the number below is still shown.
    try {
        kind = QString::fromStdString(Required(viewlib::GetZZLXCodeDict())->GetNameByCode(record->GetZZLX()));
    } catch (const std::exception& e) {
        Ctrl.LogError("SetDataToView", e);
    }
    edtZZLX->setText(kind);
    edtZZHM->SetText(QString::fromStdString(record->GetZZHM()));
}

void Tfrm_ZXFJKCEditBase::edtNsrCompleteSelect(int choice) {
    if (choice < 0 || choice >= static_cast<int>(FChoices.size())) return;
    // The person's loaded record may change the main fields too, so everything is shown anew;
    // after a failed load nothing is redrawn.
    if (Ctrl.ChoosePerson(FChoices[choice].Person.Get())) SetDataToView(true);
}

// Stops at the first grid that refuses; edits in later grids then stay open, and the caller must
// give up its action.
bool Tfrm_ZXFJKCEditBase::EndEdits() {
    for (viewlib::TVSTGridViewer* grid : Grids())
        if (!grid->Frame().EndEditing()) return false;
    return true;
}

void Tfrm_ZXFJKCEditBase::btnSaveClick() {
    if (!EndEdits()) return;
    if (Ctrl.DoSave()) SetDataToView(false);
}

void Tfrm_ZXFJKCEditBase::Step(bool forward) {
    if (!EndEdits()) return;
    // A successful step refreshes the buttons through OnInitForm; otherwise they are refreshed
    // here from the controller's current states.
    if (!Ctrl.Step(forward)) UpdateButtons();
}

// Returning without the base call keeps the dialog open. Once closing is agreed, FClosing keeps a
// repeated call from asking again.
void Tfrm_ZXFJKCEditBase::done(int result) {
    // "取消", the title bar's close button and closing the window all ask first.
    if (!FClosing) {
        // The open edits end first, so that the unsaved-changes question takes a value just typed
        // into account.
        if (!EndEdits() || !Ctrl.CloseQuery()) return;
        FClosing = true;
    }
    Tfrm_CustomedDlg::done(result);
}

}  // namespace deductview
