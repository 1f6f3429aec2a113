#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>

#include "viewlib/forms/DlgBase.h"

class QLabel;

// The preview of one certificate picture, sized to the picture.
namespace payeeview {

// Picture files above this size are not read for the preview.
inline constexpr std::uintmax_t PreviewMaxBytes = 20u * 1024u * 1024u;
// Nor pictures wider or higher than this.
inline constexpr int PreviewMaxSide = 8000;

// The picture of a file's bytes (at most PreviewMaxBytes); null when they are none or too big.
QImage DecodePreviewImage(const QByteArray& bytes);
// The picture of a file: its size bounded before it is read; null when it cannot be had.
QImage LoadPreviewImage(const QString& fileName);

class TfrmPzxx : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TfrmPzxx(QWidget* parent = nullptr);

    QLabel* img;
    // Width: picture + 64; height: picture + title bar + bottom bar + 64.
    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
};

// Loads the file into the preview and shows it modally.
void ShowPzxxPreview(const QString& fileName);

}  // namespace payeeview
