#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/BusinessObject.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXSYJKBXMgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXSYYLBXMgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXZDDKMgrIntf.h"

// The rules of the platform policy lists (commercial health insurance and tax-deferred pension):
// load with the query, filter by deduction state, download with the identity credential,
// automatic deduction, export and print of the selected records.
namespace withholdview {

enum class TZBXKind { Health = 0, Pension = 1 };

struct TZBXTexts {
    const char* Title;
    const char* LoadLog;
    const char* DownloadCaption;
    const char* Downloaded;
    const char* Declared;
    const char* NoExport;
    const char* ExportTitle;
    const char* ExportName;
    const char* NoPrint;
};
const TZBXTexts& ZBXTexts(TZBXKind kind);

// The query panel's texts: name, and the kind's codes (health: SYSBM; pension: SYYLZHBH, BSJYM).
struct TZBXQuery {
    std::string XM, SYSBM, SYYLZHBH, BSJYM;
};

// The one platform manager of a kind, as the list needs it.
class IZBXPolicies {
public:
    virtual ~IZBXPolicies() = default;
    virtual int32_t Load(const TZBXQuery& query,
                         std::vector<rtl::Ref<framework::IBusinessObject>>& out,
                         svclib::IProgressView* progress) = 0;
    // The number of records received in `count`.
    virtual int32_t Download(int32_t& count, svclib::IProgressView* progress) = 0;
    virtual int32_t Deduct(const std::vector<framework::IBusinessObject*>& rows,
                           const std::string& sdxm, svclib::IProgressView* progress) = 0;
    virtual int32_t Export(const std::vector<framework::IBusinessObject*>& rows,
                           const std::string& file) = 0;
    virtual int32_t Print(const std::vector<framework::IBusinessObject*>& rows) = 0;
    virtual std::string ErrorText() = 0;
    virtual std::string DKZT(framework::IBusinessObject* row) = 0;
    virtual std::string DKZTCaption(const std::string& code) = 0;
};
// Over the category manager's platform manager of the kind; throws without it.
std::unique_ptr<IZBXPolicies> NewZBXPolicies(TZBXKind kind);

class TZBXListController {
public:
    TZBXListController(TZBXKind kind, std::unique_ptr<IZBXPolicies> policies,
                       rtl::Ref<withholdcore::IUlv_YKYJ_ZBXZDDKManager> credentials);

    TZBXKind Kind() const { return FKind; }
    const TZBXTexts& Texts() const { return ZBXTexts(FKind); }
    IZBXPolicies& Policies() { return *FPolicies; }

    // The month check on showing: a declared month locks automatic deduction (said once).
    void MonthCheck(bool declared);
    bool LoadData(const TZBXQuery& query);
    // The records shown under `FilterState` (0 all, 1 deducted, 2 not deducted).
    void ApplyFilter(int state);
    // The whole download: credential (with the password prompt for "0006"), then policies.
    bool Download(const std::string& caType, const TZBXQuery& query);
    bool AutoFill(const std::vector<framework::IBusinessObject*>& selected, const TZBXQuery& query);
    void Export(const std::vector<framework::IBusinessObject*>& checked);
    void Print(const std::vector<framework::IBusinessObject*>& checked);

    std::string SDXM;
    // The declaration manager's income month "YYYYMM".
    std::string SDYF;
    int FilterState = 0;
    bool AutoFillEnabled = true;
    bool Busy = false;
    std::vector<rtl::Ref<framework::IBusinessObject>> Records;
    std::vector<rtl::Ref<framework::IBusinessObject>> Shown;

private:
    TZBXKind FKind;
    std::unique_ptr<IZBXPolicies> FPolicies;
    rtl::Ref<withholdcore::IUlv_YKYJ_ZBXZDDKManager> FCredentials;
};

}  // namespace withholdview
