/*
 * Shows one picture file in a modal dialog that takes its size from the picture. ShowPzxxPreview
 * calls LoadPreviewImage, which bounds the file and passes its bytes to DecodePreviewImage; a null
 * image stands for every failure along the way. FormShow then fits the dialog to the pixmap in the
 * label, so the pixmap has to be set first.
 */
#include "payeeview/f_frmPzxx.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QVBoxLayout>
#include <filesystem>
#include <memory>
#include <system_error>

#include "framework/f_Debug.h"
#include "viewlib/panel/VornPanel.h"

namespace payeeview {

QImage DecodePreviewImage(const QByteArray& bytes) {
    if (bytes.isEmpty() || std::uintmax_t(bytes.size()) > PreviewMaxBytes) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The header's size is checked before any pixel is decoded.
    const QSize size = reader.size();
    // A side of 8000 passes and 8001 fails; a size the reader cannot tell is refused as well.
    if (!size.isValid() || size.width() > PreviewMaxSide || size.height() > PreviewMaxSide)
        return {};
    QImage image;
    if (!reader.read(&image)) return {};
    // Measured again, since the header only announces a size.
    if (image.width() > PreviewMaxSide || image.height() > PreviewMaxSide) return {};
    return image;
}

QImage LoadPreviewImage(const QString& fileName) {
    std::error_code error;
    const std::filesystem::path path = fileName.toStdString();
    if (!std::filesystem::is_regular_file(path, error)) return {};
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size == 0 || size > PreviewMaxBytes) return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // The file may have grown since it was measured: read no more than the bound and one byte.
    const QByteArray bytes = file.read(qint64(PreviewMaxBytes) + 1);
    return DecodePreviewImage(bytes);
}

TfrmPzxx::TfrmPzxx(QWidget* parent) : Tfrm_CustomedDlg(parent) {
    setObjectName("frmPzxx");
    SetTitle(QStringLiteral("图片预览"));
    img = new QLabel(pnlBody);
    img->setObjectName("img");
    img->setAlignment(Qt::AlignCenter);
    auto* layout = new QVBoxLayout(pnlBody);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->addWidget(img);
}

void TfrmPzxx::FormShow() {
    const QPixmap picture = img->pixmap();
    if (picture.isNull()) return;
    // The 64 is the 32-pixel margin on both sides: a picture 800 wide gives a dialog 864 wide.
    resize(picture.width() + 64,
           picture.height() + pnl_Titile->height() + pnl_Bottom->height() + 64);
}

void TfrmPzxx::showEvent(QShowEvent* e) {
    Tfrm_CustomedDlg::showEvent(e);
    FormShow();
}

void ShowPzxxPreview(const QString& fileName) {
    auto dialog = std::make_unique<TfrmPzxx>(QApplication::activeWindow());
    const QImage image = LoadPreviewImage(fileName);
    // A failed load is only logged; the dialog still opens, without a picture.
    if (image.isNull()) framework::DebugLogError("[TfrmPzxx]图片无法读取：" + fileName.toStdString());
    else dialog->img->setPixmap(QPixmap::fromImage(image));
    dialog->FormShow();
    dialog->ShowModal();
}

}  // namespace payeeview
