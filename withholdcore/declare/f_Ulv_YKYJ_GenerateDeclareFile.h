#pragma once

#include <cstdint>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"

namespace svclib {
struct IProgressView;
}

// The documents a monthly declaration sends: the withholding report "TaxMLBd_A061005019.xml",
// the three schedules, then the envelope (written by GenerateTechnicFile). One generator per
// operation: made, one entry called, dropped.
namespace withholdcore {

// The XML Schema instance namespace written into the root tag of every business file, beside
// rtl::TaxMLNamespace.
inline constexpr const char* XsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

class TReportFileGenerator {
public:
    // Writes the envelope of the business files in FileList() and gives its full path; set by
    // the envelope's own unit. A generator starts with the declaration envelope's writer.
    using TTechnicFileWriter = std::function<bool(TReportFileGenerator& generator,
                                                  std::string& envelopePath)>;

    // The clock gives the dates of the report's head.
    explicit TReportFileGenerator(TDeclareClock clock = rtl::Date);

    // The business files, the envelope (its path becomes the one line of `result`) and the
    // summary JSON stored with the record. False with the failing step's error in GetLastError.
    bool GenerateReportFile(IUlv_DeclareInfo* info, std::vector<std::string>& result,
                            std::string& summary, int32_t ignored,
                            svclib::IProgressView* progress);
    // The main report and the three schedules, in that order; stops at the first failure.
    bool GenerateBusinessReportFile(svclib::IProgressView* progress);
    bool DoGenerateYKYJ();
    bool DoGenerateJMSX();
    bool DoGenerateSYJKBX();
    bool DoGenerateSYYLBX();
    // The totals and person counts of the declared month as a JSON object.
    void OrganiseSummaryString(std::string& summary);

    rtl::Ref<framework::IErrorInfo> GetLastError() const { return FLastError; }
    static std::string GetFileTag() { return "YKYJ"; }
    // Full paths of the business files written by the current operation, in writing order.
    const std::vector<std::string>& FileList() const { return FFileList; }
    std::vector<std::string>& FileList() { return FFileList; }
    IUlv_DeclareInfo* DeclareInfo() const { return FDeclareInfo.Get(); }
    void SetDeclareInfo(IUlv_DeclareInfo* info) { FDeclareInfo = rtl::Ref<IUlv_DeclareInfo>(info); }
    void SetTechnicFileWriter(TTechnicFileWriter writer) { FTechnicWriter = std::move(writer); }
    // Where the files go; the sub-application's TempPath unless a test sets one.
    void SetTempPath(std::string path) { FTempPath = std::move(path); }
    std::string TempPath() const;

    // The 40 totals of the last report file written, in the order of their elements.
    const std::array<rtl::Currency, 40>& Totals() const { return FTotals; }

private:
    friend struct TReportWriter;

    rtl::Ref<framework::IErrorInfo> FLastError;
    rtl::Ref<IUlv_DeclareInfo> FDeclareInfo;
    std::vector<std::string> FFileList;
    TTechnicFileWriter FTechnicWriter;
    std::string FTempPath;
    TDeclareClock FClock;
    std::array<rtl::Currency, 40> FTotals{};
};

}  // namespace withholdcore
