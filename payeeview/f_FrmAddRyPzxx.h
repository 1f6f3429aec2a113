#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <cstdint>
#include <string>

#include "payeecore/api/f_CqwjrPzxxIntf.h"
#include "viewlib/forms/DlgBase.h"

class QLabel;
class QPushButton;
class QTreeWidget;

// The upload of the certificate pictures of a person from abroad: files are collected, then
// uploaded one by one to the tax authority; the uploaded ones join the person's picture list.
namespace payeeview {

// A picture above this many bytes is not uploaded.
inline constexpr std::uintmax_t PzxxMaxBytes = 1000000;
inline constexpr const char* PzxxTooLargeFormat = "文件名[%s]：图片大小超过1M";

// The size text of a file: its bytes / 1000 with two decimals and "kb" (1234567 → "1234.57kb").
std::string PzxxSizeText(std::uintmax_t bytes);
// The bytes of a file, measured without reading it; -1 when it cannot be measured.
std::intmax_t PzxxFileBytes(const std::string& path);

// The links of the list's operation cell, by a point relative to nothing: the cell is given.
enum class TPzxxLink { None, View, Delete };
TPzxxLink PzxxLinkAt(const QPoint& point, const QRect& cell);

// The text the result window shows after an upload run.
std::string PzxxResultText(int count, int failures, const std::string& failureLines);

class TfrmAddRyPzxx : public viewlib::Tfrm_CustomedDlg {
public:
    TfrmAddRyPzxx(payeecore::ICqwjrRyxxItem* images, payeecore::INsrItem* person,
                  QWidget* parent = nullptr);
    ~TfrmAddRyPzxx() override;

    QLabel* lblNote;
    QTreeWidget* vstZJSC = nullptr;
    QPushButton* btnAdd;
    QPushButton* btnUpload;

    // The dialog's own list of files to upload.
    rtl::Ref<payeecore::ICqwjrPzxxItems> FFiles;

    void btnAddClick();
    void btnUploadClick();
    void btn_CloseClick();
    void RefreshFileList();
    // A click at a point of the list's viewport: the link of the operation column it hits.
    void vstZJSCClick(const QPoint& point);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TPzxxLink LinkAt(const QPoint& point, int* row) const;

    rtl::Ref<payeecore::ICqwjrPzxxManager> FManager;
    rtl::Ref<payeecore::ICqwjrRyxxItem> FImages;
    rtl::Ref<payeecore::INsrItem> FPerson;
};

// Runs the upload dialog modally over the person's picture list; its modal result (1 after an
// upload run).
int ShowAddRyPzxx(payeecore::ICqwjrRyxxItem* images, payeecore::INsrItem* person);

}  // namespace payeeview
