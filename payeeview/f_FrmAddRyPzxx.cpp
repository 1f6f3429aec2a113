/*
 * Runs a modal dialog that collects picture files for a person, lists them in a table and uploads
 * them in one batch. Picked files wait in FFiles, and the table is rebuilt from it after an add or
 * a delete, so a table row doubles as the file's index there. The upload walks FFiles, puts each
 * file that went up into the picture list of FImages and then saves FImages once through FManager.
 * The two links of a row are painted by a delegate and found again by plain geometry, from mouse
 * events caught on the table's viewport.
 */
#include "payeeview/f_FrmAddRyPzxx.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "payeeview/f_PayeeViewPublic.h"
#include "payeeview/f_frmPzxx.h"
#include "rtl/Format.h"
#include "svclib/IUIService.h"
#include "viewlib/controls/ViewHelpers.h"
#include "viewlib/panel/VornPanel.h"

namespace payeeview {

namespace {

constexpr const char* CRLF = "\r\n";
// Shared by the delegate, the column width, the row text and the hit test; it has to stay below
// the column count set in the constructor.
constexpr int OperationColumn = 3;
const QColor LinkColor(32, 132, 183);

// Called from the catch blocks of the constructor and the button handlers: Qt does not support
// exceptions that leave a slot, so they end here as a log line such as
// "[TfrmAddRyPzxx.btnAddClick]" plus the message.
void LogAddPzxxError(std::string_view name, const std::exception& e) {
    framework::DebugLogError("[TfrmAddRyPzxx." + std::string(name) + "]" + e.what());
}

// Draws the two links of the operation cell where the clicks find them.
class TLinkDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The two text boxes sit at left+20 and left+50, each 30 wide, from top+4 and 26 high.
    // PzxxLinkAt repeats these numbers, so a move of one needs the same move of the other.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // A copy, because initStyleOption fills in the option from the index and the one passed in
        // is const.
        QStyleOptionViewItem base = option;
        initStyleOption(&base, index);
        // The cell's background only: the item's text is drawn as the two links below.
        const QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &base, painter, option.widget);
        // The view uses the same painter for other cells; without save and restore the underline
        // and the link colour would carry over to them.
        painter->save();
        QFont font = option.font;
        font.setUnderline(true);
        painter->setFont(font);
        painter->setPen(LinkColor);
        const QRect r = option.rect;
        const int top = r.top() + 4, height = 26;
        painter->drawText(QRect(r.left() + 20, top, 30, height), Qt::AlignCenter,
                          QStringLiteral("查看"));
        painter->drawText(QRect(r.left() + 50, top, 30, height), Qt::AlignCenter,
                          QStringLiteral("删除"));
        painter->restore();
    }
};

}  // namespace

// Counts a kb as 1000 bytes, not 1024: 1536 bytes give "1.54kb" and 0 gives "0.00kb". The buffer
// holds even the largest 64-bit size, which needs about 22 characters.
std::string PzxxSizeText(std::uintmax_t bytes) {
    char text[48];
    std::snprintf(text, sizeof text, "%.2fkb", double(bytes) / 1000.0);
    return text;
}

// Gives -1 for a missing path, a folder or a failed size query, so that a real empty file, 0,
// stays distinct. The error_code overloads report failures through the return value instead of
// throwing.
std::intmax_t PzxxFileBytes(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return -1;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? -1 : std::intmax_t(size);
}

// Expects the point and the cell in the same coordinates. The bounds are exclusive: in a cell at
// left 400 and top 100, x 430 with y 115 is View, x 460 is Delete, and x 450, the shared edge, is
// None, as is any y outside 105 to 129.
TPzxxLink PzxxLinkAt(const QPoint& p, const QRect& cell) {
    if (!(p.y() > cell.top() + 4 && p.y() < cell.top() + 30)) return TPzxxLink::None;
    if (p.x() > cell.left() + 20 && p.x() < cell.left() + 50) return TPzxxLink::View;
    if (p.x() > cell.left() + 50 && p.x() < cell.left() + 80) return TPzxxLink::Delete;
    return TPzxxLink::None;
}

// The success count is derived, not passed: a count of 5 with 2 failures reports 3 uploaded. With
// no failures the shorter text is used and failureLines is ignored.
std::string PzxxResultText(int count, int failures, const std::string& failureLines) {
    const std::string all = rtl::IntToStr(count);
    const std::string done = rtl::IntToStr(count - failures);
    if (failures == 0)
        return rtl::Format("本次共选择了[%s]个文件，成功上传[%s]个。", {all, done});
    return rtl::Format(std::string("本次共选择了[%s]个文件，成功上传[%s]个，失败[%s]个，失败详情如下：") +
                           CRLF + failureLines,
                       {all, done, rtl::IntToStr(failures)});
}

TfrmAddRyPzxx::TfrmAddRyPzxx(payeecore::ICqwjrRyxxItem* images, payeecore::INsrItem* person,
                             QWidget* parent)
    : Tfrm_CustomedDlg(parent), FImages(images), FPerson(person) {
    setObjectName("frmAddRyPzxx");
    SetTitle(QStringLiteral("证件上传"));
    resize(640, 460);
    lblNote = new QLabel(pnlBody);
    lblNote->setObjectName("lblNote");
    lblNote->setWordWrap(true);
    lblNote->setText(QStringLiteral("证件上传说明：\n1、单个文件大小不超过1M，文件格式为jpg或png\n"
                                    "2、身份影像信息包括护照、签证、合同、工作许可证等，"
                                    "要求上传的图片清晰可见"));
    vstZJSC = new QTreeWidget(pnlBody);
    vstZJSC->setObjectName("vstZJSC");
    vstZJSC->setColumnCount(4);
    vstZJSC->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("文件名称"),
                              QStringLiteral("大小"), QStringLiteral("操作")});
    vstZJSC->setRootIsDecorated(false);
    vstZJSC->setSelectionMode(QAbstractItemView::SingleSelection);
    viewlib::SetVSTStyle(*vstZJSC);
    // Turned off so that the file name column alone takes up spare width and the operation column
    // keeps its 110 pixels, enough for links that end 80 pixels in.
    vstZJSC->header()->setStretchLastSection(false);
    vstZJSC->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    vstZJSC->setColumnWidth(0, 60);
    vstZJSC->setColumnWidth(2, 110);
    vstZJSC->setColumnWidth(OperationColumn, 110);
    // The view does not take ownership of a delegate; the table as its parent is what deletes it.
    vstZJSC->setItemDelegateForColumn(OperationColumn, new TLinkDelegate(vstZJSC));
    // Without tracking, Qt sends move events only while a button is held, and the hand cursor
    // would not appear on hover.
    vstZJSC->viewport()->setMouseTracking(true);
    // The filter goes on the viewport, not the table, because the viewport is the widget that
    // receives the mouse events, and their positions are then in the coordinates indexAt expects.
    vstZJSC->viewport()->installEventFilter(this);
    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(24, 12, 24, 8);
    body->addWidget(lblNote);
    body->addWidget(vstZJSC, 1);

    btnAdd = DialogButton(pnl_Bottom, "btnAdd", "添加");
    btnUpload = DialogButton(pnl_Bottom, "btnUpload", "开始上传");
    auto* bottom = new QHBoxLayout(pnl_Bottom);
    bottom->addStretch(1);
    bottom->addWidget(btnAdd);
    bottom->addWidget(btnUpload);
    bottom->addStretch(1);
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnUpload, &QPushButton::clicked, this, [this] { btnUploadClick(); });
    // The title bar's close asks first while files wait.
    disconnect(btn_Close, nullptr, this, nullptr);
    // Has to come after the disconnect, which removes every connection from the button to this
    // dialog and would take this one too.
    connect(btn_Close, &QToolButton::clicked, this, [this] { btn_CloseClick(); });

    // A failure here is logged and the dialog still opens, possibly without FFiles; that is why
    // the methods below test it before use.
    try {
        FManager = payeecore::CqwjrPzxxManager();
        FFiles = FManager->NewPzxxItems();
    } catch (const std::exception& e) {
        LogAddPzxxError("FormCreate", e);
    }
}

TfrmAddRyPzxx::~TfrmAddRyPzxx() = default;

// Rebuilds the whole table in the order of FFiles. Clicks use the row as the index into that list,
// so the table must not be sorted or filtered on its own.
void TfrmAddRyPzxx::RefreshFileList() {
    vstZJSC->clear();
    if (!FFiles) return;
    QFont link = vstZJSC->font();
    link.setUnderline(true);
    for (int32_t i = 0; i < FFiles->GetCount(); ++i) {
        auto file = FFiles->GetPzxxItem(i);
        auto* node = new QTreeWidgetItem(vstZJSC);
        node->setText(0, QString::number(i + 1));
        node->setText(1, Q(file->GetFileName()));
        node->setText(2, Q(file->GetWJDX()));
        node->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // The delegate does not draw this text; it paints its own two words at fixed places.
        node->setText(OperationColumn, QStringLiteral("查看  删除"));
        node->setForeground(OperationColumn, LinkColor);
        node->setFont(OperationColumn, link);
    }
}

// Checks the picked name against the waiting files, then against those already in FImages, and
// only then creates an item. Nothing is refused for its size here; that test belongs to the
// upload.
void TfrmAddRyPzxx::btnAddClick() {
    try {
        auto ui = framework::GlobalVarsUIService();
        const std::string path =
            ui->SelectOpenFile("文件选择", "所有支持的类型（*.jpg;*.png）|*.jpg;*.png", "");
        if (path.empty() || !FFiles) return;
        // Duplicates are judged by the name without its folder, so a second "a.png" from another
        // folder is refused as well.
        const std::string name = std::filesystem::path(path).filename().string();
        if (FFiles->IndexOfFileName(name) >= 0) {
            ShowMessage(name + " 已添加，请勿重复添加。");
            return;
        }
        if (FImages && FImages->GetPzxxItems() &&
            FImages->GetPzxxItems()->IndexOfFileName(name) >= 0) {
            ShowMessage(name + " 已上传，请勿重复上传。");
            return;
        }
        const std::intmax_t bytes = PzxxFileBytes(path);
        auto file = FManager->NewPzxxItem();
        file->SetFilePath(path);
        file->SetFileName(name);
        // An unreadable size, -1, is shown as "0.00kb"; cast straight to unsigned it would turn
        // into an enormous number.
        file->SetWJDX(PzxxSizeText(bytes < 0 ? 0 : std::uintmax_t(bytes)));
        FFiles->AddPzxxItem(file);
        RefreshFileList();
    } catch (const std::exception& e) {
        LogAddPzxxError("btnAddClick", e);
    }
}

// Uploads the waiting files one after another, collecting a line of text for each refusal, so one
// bad file does not stop the rest.
void TfrmAddRyPzxx::btnUploadClick() {
    if (!FFiles || FFiles->GetCount() == 0) {
        ShowMessage("请先选择需上传的证件图片。");
        return;
    }
    // One run at a time: the buttons wait for its end.
    btnUpload->setEnabled(false);
    btnAdd->setEnabled(false);
    // A shared_ptr runs its deleter even for a null pointer, which a unique_ptr would not, so the
    // buttons come back on every way out of this method, early return and exception included.
    const std::shared_ptr<void> enable(nullptr, [this](void*) {
        btnUpload->setEnabled(true);
        btnAdd->setEnabled(true);
    });
    auto ui = framework::GlobalVarsUIService();
    auto view = ui->GetProgressView();
    const int count = FFiles->GetCount();
    view->Start("", count, "");
    view->Show();
    int failures = 0;
    std::string lines;
    try {
        for (int i = 1; i <= count; ++i) {
            view->SetCaption(rtl::Format("正在上传[%d/%d]", {i, count}));
            view->SetPosition(i);
            // The loop counts from 1 for the caption and the progress position, while the list
            // counts from 0.
            auto file = FFiles->GetPzxxItem(i - 1);
            // Bytes compared: measured again now, the file may have changed since it was added.
            if (PzxxFileBytes(file->GetFilePath()) > std::intmax_t(PzxxMaxBytes)) {
                lines += rtl::Format(PzxxTooLargeFormat, {file->GetFileName()}) + CRLF;
                ++failures;
                continue;
            }
            if (FManager->Upload(FPerson.Get(), file.Get(), "") != -1) {
                FImages->GetPzxxItems()->AddPzxxItem(file);
            } else {
                lines += rtl::Format("文件名[%s]：%s", {file->GetFileName(),
                                                       FManager->GetErrorInfo()->GetErrorMsg()}) +
                         CRLF;
                ++failures;
            }
        }
    } catch (const std::exception& e) {
        LogAddPzxxError("btnUploadClick", e);
    }
    const int successes = count - failures;
    ui->ShowResultText(PzxxResultText(count, failures, lines), "结果", "关闭");
    // One save covers the whole batch and is skipped when no file succeeded. If it returns -1 the
    // message is shown and the dialog stays open, since done is not reached.
    if (successes > 0 && FManager->SaveObject(FImages.Get()) == -1) {
        ShowMessage(FManager->GetErrorInfo()->GetErrorMsg());
        view->Hide();
        return;
    }
    view->Hide();
    // Accepted means that the run has ended, not that every file went up; failures are told in the
    // result text alone.
    done(QDialog::Accepted);
}

void TfrmAddRyPzxx::btn_CloseClick() {
    if (FFiles && FFiles->GetCount() > 0 &&
        framework::GlobalVarsUIService()->Confirm("您添加的附件尚未上传，是否继续退出?", "") !=
            svclib::mrYes)
        return;
    reject();
}

// Takes viewport coordinates, as visualRect returns them. The row is written for any hit in the
// operation column, even between the links, so callers must look at the returned link first;
// hovering passes null because it needs no row.
TPzxxLink TfrmAddRyPzxx::LinkAt(const QPoint& point, int* row) const {
    const QModelIndex index = vstZJSC->indexAt(point);
    if (!index.isValid() || index.column() != OperationColumn) return TPzxxLink::None;
    if (row) *row = index.row();
    return PzxxLinkAt(point, vstZJSC->visualRect(index));
}

void TfrmAddRyPzxx::vstZJSCClick(const QPoint& point) {
    int row = -1;
    const TPzxxLink link = LinkAt(point, &row);
    // The link is tested first: without FFiles the table has no rows, LinkAt gives None, and the
    // list is not touched.
    if (link == TPzxxLink::None || row < 0 || row >= FFiles->GetCount()) return;
    auto file = FFiles->GetPzxxItem(row);
    if (link == TPzxxLink::View) {
        // The overload with error_code keeps exists from throwing, as this method has no try
        // block; a path that cannot be checked is treated as not existing.
        std::error_code error;
        if (std::filesystem::exists(file->GetFilePath(), error))
            ShowPzxxPreview(Q(file->GetFilePath()));
        else
            ShowMessage("文件不存在。");
        return;
    }
    if (framework::GlobalVarsUIService()->Confirm("确认删除？", "") != svclib::mrYes) return;
    FFiles->Delete(row);
    // Rebuilt at once, so that row numbers and list indexes agree again before the next click.
    RefreshFileList();
}

// Sets the cursor on a move and acts on the release of the left button, not on the press. Both
// events are still passed to the base class, whose result decides whether the table gets them.
bool TfrmAddRyPzxx::eventFilter(QObject* watched, QEvent* e) {
    if (vstZJSC && watched == vstZJSC->viewport()) {
        if (e->type() == QEvent::MouseMove) {
            const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
            vstZJSC->viewport()->setCursor(LinkAt(at, nullptr) == TPzxxLink::None
                                               ? Qt::ArrowCursor
                                               : Qt::PointingHandCursor);
        } else if (e->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            vstZJSCClick(static_cast<QMouseEvent*>(e)->position().toPoint());
        }
    }
    return Tfrm_CustomedDlg::eventFilter(watched, e);
}

// Blocks until the dialog is closed and returns its modal result, which is Accepted after a
// finished upload run. The dialog is destroyed on return, and files still waiting in its list go
// with it.
int ShowAddRyPzxx(payeecore::ICqwjrRyxxItem* images, payeecore::INsrItem* person) {
    auto dialog = std::make_unique<TfrmAddRyPzxx>(images, person, QApplication::activeWindow());
    dialog->RefreshFileList();
    return dialog->ShowModal();
}

}  // namespace payeeview
