#pragma once

#include <QDate>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "deductcore/api/f_Ulv_ZXFJKC_CategoryIntf.h"
#include "deductcore/api/f_Ulv_ZXFJKC_MgrIntf.h"
#include "rtl/Interface.h"

namespace framework {
struct IErrorInfo;
}

// The actions of a deduction list view that reach the tax authority and the file system, without
// the window: report, feedback, download, the import template and the per-person export.
namespace deductview {

class TZXFJKCListCtrl;

// Where the actions reach outside the view; the defaults use the shared view pieces, tests put
// others in place.
struct TZXFJKCActionEnv {
    // The question before a download; false stops it.
    std::function<bool()> DownloadHint;
    // The certificate-key check before a request to the tax authority; false stops it.
    std::function<bool()> CaVerify;
    std::function<rtl::Ref<deductcore::IUlv_ZXFJKC_CategoryManager>()> Category;
    std::function<void(const QString& title, framework::IErrorInfo* error, const QString& button)>
        ShowResultInfo;
    std::function<QDate()> Today;
    // The import template as shipped.
    std::function<std::string()> TemplateFile;
};
TZXFJKCActionEnv& ZXFJKCActionEnv();
TZXFJKCActionEnv DefaultZXFJKCActionEnv();

// Whether a person's workbook already lies in the export folder; sets the overwrite question.
using TExportFileExists = std::function<bool(const std::string& folder, const std::string& name,
                                             const std::string& number, std::string& question)>;

class TZXFJKCListActions {
public:
    explicit TZXFJKCListActions(TZXFJKCListCtrl& ctrl) : FCtrl(ctrl) {}

    // Each answers whether the view reloads.
    bool Report(const std::vector<deductcore::IUlv_ZXFJKC_SBZB*>& selected,
                const std::vector<deductcore::IUlv_ZXFJKC_SBZB*>& all);
    bool FeedBack(const std::vector<deductcore::IUlv_ZXFJKC_SBZB*>& all);
    bool Download();

    void DownloadTemplate();
    void ExportAll();
    void ExportSelected(const std::vector<deductcore::IUlv_ZXFJKC_SBZB*>& selected,
                        const TExportFileExists& exists);

    // The export folder below `chosen` for `today`: "<chosen>/专项附加扣除信息(导出)_yyyymmdd/".
    static std::string ExportFolder(const std::string& chosen, const QDate& today);
    // The template's target for the chosen name, its extension `ext` (".xls" or ".xlsx") the
    // content's: "abc" gives "abc.xlsx", "abc.XLSX" stays, "abc.xls" gives "abc.xlsx".
    static std::string TemplateTarget(const std::string& chosen, const std::string& ext);

private:
    // Asks for the folder and makes the dated export folder; empty after telling the user why or
    // when the choice was cancelled.
    std::string MakeExportFolder();
    void ShowExportResult(bool exported);
    rtl::Ref<deductcore::IUlv_ZXFJKC_Manager> Manager() const;
    QString Caption() const;

    TZXFJKCListCtrl& FCtrl;
};

}  // namespace deductview
