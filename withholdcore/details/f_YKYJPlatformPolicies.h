#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dbgate/DBParam.h"
#include "dbgate/IDBQuery.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "framework/net/f_NetIntf.h"
#include "host/IReportData.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/StringList.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_ZBXZDDKMgrIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/details/f_YKYJPlatformTakeOver.h"

// What the health and the pension policy managers of the insurance information platform share:
// the month's days and captions, the platform's answers read within bounds, the credential fetch
// with the local refusal and the post, the listing's deducted persons and LIKE filters, the print
// and the export by column, and the pension limit with its share among a person's policies. The
// take-over's shared steps are in f_YKYJPlatformTakeOver.h.
namespace withholdcore::details {

// Bounds of an answer: its size, its policies and their texts.
inline constexpr size_t MaxPolicyAnswer = 16 * 1024 * 1024;
inline constexpr size_t MaxPolicies = 20000;
inline constexpr size_t MaxPolicyText = 512;

// Policy state and deduction state captions and back; empty for an unknown code or caption.
std::string BDZTCaption(std::string_view code);
std::string DKZTCaption(std::string_view code);
std::string BDZTCode(std::string_view caption);
std::string DKZTCode(std::string_view caption);

// Shares a person's capped deduction among its policies in their order: each takes what it asks
// while the cap lasts, so the shares add up to min(sum asked, cap).
std::vector<rtl::Currency> ShareCapped(const std::vector<rtl::Currency>& asked, rtl::Currency cap);

// The first and the last day of a month "YYYYMM", "yyyy-MM-dd". Throws rtl::Exception for
// another form.
std::pair<std::string, std::string> MonthDays(std::string_view yyyymm);

// The pension deduction of a month: min(6 % of income, 1000, remaining premium), never below 0.
rtl::Currency PensionMonthLimit(rtl::Currency income, rtl::Currency remaining);

// A failed statement of the policy managers: code and text of the last error.
inline constexpr int32_t PlatformSQLErrorCode = 1000002;
inline constexpr const char* PlatformDBFailedText = "执行数据库操作失败，请联系服务商。";

// The current withholding agent's id and the current income month "YYYYMM", read at each call.
// Throws rtl::Exception when the declaration manager cannot be had.
int32_t CurrentAgent();
std::string CurrentMonth();

// The member texts of each element of an answer's "data" array (texts as they are, numbers as
// their JSON text; other members left out). False for an answer that is no JSON object (also one
// over MaxPolicyAnswer or nested too deep). Throws rtl::Exception for an object without a "data"
// array, with more than MaxPolicies elements, an element that is no object or a text over
// MaxPolicyText.
using TAnswerMembers = std::map<std::string, std::string>;
bool ReadPolicyAnswer(std::string_view answer, std::vector<TAnswerMembers>& out);

// The shortest decimal text of an amount as the platform is sent it: 2400 for 2400.00, 200.5 for
// 200.50.
std::string ShortestAmountText(rtl::Currency amount);

// An amount of the platform: the text as a number with four decimals, rounded to nearest; 0 for
// a text that is no number.
rtl::Currency PlatformAmount(std::string_view text);

// The certificate type of the persons for a platform code and back; empty when the dictionary
// has none.
std::string LocalZZLX(std::string_view platformCode);
std::string PlatformZZLX(std::string_view localCode);

// The company's person (among all its persons) with this certificate; nil when it has none.
// Throws rtl::Exception when the person manager cannot be had.
rtl::Ref<payeecore::INsrItem> PersonByCertificate(std::string_view zzlx, std::string_view zzhm);

// Posts a request of the action with this body to the platform through the tax-risk service
// platform's network manager, with the current month's credential of the kind in the header's
// "sfpz". A month without a credential is refused here (NoCredentialText), before anything is
// sent. 0 with the answer text (and the credential used, when asked for); -1 with the credential
// manager's or the network manager's error copied into error.
int32_t PostToPlatform(framework::IErrorInfo& error, std::string_view action, int32_t kind,
                       const std::string& body, std::string& answer,
                       rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo>* credential = nullptr);

// Marks the credential used by a successful upload at that time ("yyyy-MM-dd HH:mm:ss") and
// stores it. 0; -1 with the credential manager's error copied into error.
int32_t MarkCredentialUsed(framework::IErrorInfo& error, IUlv_YKYJ_ZBXSFPZInfo& credential,
                           rtl::TDateTime now);

// The income-item code = income table pairs a new policy manager starts with: the wage item's
// code with Ulv_YKYJ_GZXJB, then the labour item's code with Ulv_YKYJ_FGZXJB.
std::shared_ptr<rtl::TStringList> NewSdxmTableList();

// The persons of the current agent with the amount column ("SYJKBX" or "SYYLBX") above 0 on an
// income row of the month, one sub-select per pair of the list joined by UNION: "SELECT 1.00 AS
// <amount>, NSRID FROM <table> WHERE ...", the labour table restricted to the labour item's
// codes. Throws rtl::Exception for a table that is no income table of the wage or labour items.
TYKYJSQL DeductedPersonsSQL(const rtl::TStringList& tables, std::string_view amount);

// Appends " AND <column> LIKE ? ESCAPE '\'" with the part between "%" and its "%", "_" and "\"
// escaped; nothing for an empty part.
void AddLikeFilter(TYKYJSQL& sql, std::string_view column, std::string_view part);

// How a printed or exported policy column is read from the policy's published property of its
// name.
enum class TPolicyValue { Text, Amount, Country, CertificateName, DKZTCaption };
struct TPolicyColumn {
    const char* Name;
    TPolicyValue Value;
    int32_t Size;  // of a text field of the print's data set
};

// The column's text of the policy: amounts "%.2f", the country's name, the certificate type's
// name, the deduction state's caption.
std::string PolicyColumnText(framework::IBusinessObject& policy, const TPolicyColumn& column);

// The print's data set of the list's policies: one field per column (amounts as numbers in yuan)
// and one record per policy, the message loop run before the records and after each.
host::TReportData PolicyDataSet(const std::vector<TPolicyColumn>& columns, framework::IItems* list);

// Prints the data set through the host's report printer with the reports folder's
// "nsrjcxxNJXX.rav", the configuration of that name and "PrinterSet.xml". A missing configuration
// shows "没有找到相应的配置文件[<name>]！" and prints nothing; a failed print shows the printer's
// text. 0; -1 with that text in error.
int32_t PrintPolicyReport(framework::IErrorInfo& error, std::string_view configName,
                          const host::TReportData& data);

// Writes the list's policies into a copy of the templates folder's workbook of that name, policy
// n into row n of the first sheet, one cell per column from column 0, and saves it as fileName.
// 0; -1 with error (1, text): "导出失败，模板文件不存在。", "读取模板文件[%s]出错！" or
// "写文件失败，失败原因：%s".
int32_t ExportPolicyWorkbook(framework::IErrorInfo& error, std::string_view templateName,
                             const std::vector<TPolicyColumn>& columns, framework::IItems* list,
                             std::string_view fileName);

}  // namespace withholdcore::details
