/*
 * Embeds a plug-in's view into a window of the host and reports back to it, all through one
 * process-wide registry pointer. An attach message arrives in event(), which passes its two
 * parameters to AttachView; that remembers the host's handle, and closeEvent later uses it to
 * report the close action. Without a registry the view has no handle and sends nothing.
 */
#include "viewlib/forms/ViewEmbedding.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>

namespace viewlib {

namespace {
host::IHostWindows* GHostWindows = nullptr;
}

host::IHostWindows* HostWindows() { return GHostWindows; }
void SetHostWindows(host::IHostWindows* windows) { GHostWindows = windows; }

Tfrm_ViewBase::Tfrm_ViewBase(QWidget* owner) : QWidget(owner, Qt::FramelessWindowHint) {
    resize(657, 540);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(pal);
    setAutoFillBackground(true);
}

host::THandle Tfrm_ViewBase::Handle() const {
    return GHostWindows ? GHostWindows->RegisterWindow(const_cast<Tfrm_ViewBase*>(this))
                        : host::NoWindow;
}

bool Tfrm_ViewBase::event(QEvent* e) {
    if (e->type() == host::TWindowMessageEvent::EventType()) {
        auto* m = static_cast<host::TWindowMessageEvent*>(e);
        if (m->Msg == host::CONST_UI_MSG_AttachView) {
            AttachView(m->WParam, static_cast<host::THandle>(m->LParam));
            return true;
        }
    }
    return QWidget::event(e);
}

void Tfrm_ViewBase::AttachView(intptr_t sizeParam, host::THandle hostWnd) {
    // Kept even when the lookup below finds no widget, so closeEvent checks IsWindow before
    // sending.
    FHostWnd = hostWnd;
    if (!GHostWindows) return;
    const host::THandle before = Handle();
    QWidget* hostWidget = GHostWindows->FindWindow(hostWnd);
    if (!hostWidget) return;
    // Qt::Widget replaces the frameless window flag, making the view a plain child; setParent also
    // hides it, hence the show() below.
    setParent(hostWidget, Qt::Widget);
    if (sizeParam != 0)
        setGeometry(0, 0, host::SizeParamWidth(sizeParam), host::SizeParamHeight(sizeParam));
    show();
    // The host widget's current size replaces the one unpacked from sizeParam, which is skipped
    // when zero.
    setGeometry(0, 0, hostWidget->width(), hostWidget->height());
    // Handles are ids that outlive a widget's native window; a new one only if the registry says
    // so.
    const host::THandle after = Handle();
    if (after != before && GHostWindows->IsWindow(hostWnd))
        GHostWindows->PostMessage(hostWnd, host::CONST_UI_MSG_ViewHandleChanged, 0, after);
}

void Tfrm_ViewBase::closeEvent(QCloseEvent* e) {
    if (GHostWindows && FHostWnd != host::NoWindow && GHostWindows->IsWindow(FHostWnd))
        GHostWindows->SendMessage(FHostWnd, host::CONST_UI_MSG_ViewClosed, CloseAction(), 0);
    QWidget::closeEvent(e);
}

bool Tfrm_CustomedViewer::ExportFileExists(const QString& folder, const QString& first,
                                           const QString& second, QString& question) const {
    // The two-argument arg() fills both places in one pass, so a "%2" inside `first` is not
    // replaced by `second`.
    const QString name = QStringLiteral("【%1】_【%2】的专项附加扣除信息.xls").arg(first, second);
    QString dir = folder;
    if (!dir.endsWith(u'/')) dir += u'/';
    if (!QFileInfo::exists(dir + name)) return false;
    question = QStringLiteral("当前目录下相同名称的文件已经存在，您是否要覆盖？");
    return true;
}

}  // namespace viewlib
