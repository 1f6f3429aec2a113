#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "framework/net/f_NetIntf.h"
#include "host/IReportData.h"
#include "rtl/Currency.h"

// The month's policies of the insurance information platform: the health ("J024") and pension
// ("J060") answers read into policies, their storage per company and month, the listing with
// the month's deduction state, the pension limit and the take-over into the income rows and the
// details.
namespace withholdcore::details {

// Which platform policies: health insurance or tax-deferred pension insurance.
enum class TPolicyKind { Health, Pension };

// Bounds of an answer: its size, its policies and their texts.
inline constexpr size_t MaxPolicyAnswer = 16 * 1024 * 1024;
inline constexpr size_t MaxPolicies = 20000;
inline constexpr size_t MaxPolicyText = 512;

// One policy; the fields of the other kind stay empty.
struct TPlatformPolicy {
    std::string LSID;  // the platform's id of the record (PushtotaxID)
    std::string NSRID, XM, GJ, ZZLX, ZZHM;
    std::string SYSBM;               // health: tax-preference identification code
    std::string SYYLZHBH, BSJYM;     // pension: account number, check code
    rtl::Currency NDBF, YDBF;        // annual and monthly premium
    rtl::Currency NDKDKBF, YDKDKBF;  // health: annual and monthly deductible premium
    rtl::Currency YDPJBF;            // pension: average monthly premium
    std::string JFQQ, JFQZ, SBKCYF;  // pension: payment period, declared month
    rtl::Currency BQKCJE;            // the month's deduction
    std::string BDSXRQ;              // health: effective date "yyyy-MM-dd"
    std::string SJXGSJ, BDZT;
    std::string DKZT;  // "1" deducted in the month, "0" not; worked out when listing
    std::string GH;    // the person's staff number; not stored
};

// Policy state and deduction state captions; empty for an unknown code.
std::string BDZTCaption(std::string_view code);
std::string DKZTCaption(std::string_view code);

// The policies of an answer, in its order, each "01" (in force) with BQKCJE the monthly
// deductible premium (health) or 0 (pension, worked out at the take-over). Amounts that are not
// numbers are 0. False with the reason for an answer over the bounds, not a JSON object or
// without a "data" array.
bool ParsePolicies(TPolicyKind kind, std::string_view answer, std::vector<TPlatformPolicy>& out,
                   std::string& error);

// Each policy's person among the company's persons by certificate type and number: NSRID and GH,
// left empty for a person the company does not have.
void LinkPersons(std::vector<TPlatformPolicy>& policies);

// Replaces the company's policies of the month with these, in one transaction. 0; else -1 with
// the error set and the stored ones kept.
int32_t SavePolicies(framework::IErrorInfo& error, TPolicyKind kind, int32_t agent,
                     std::string_view sdyf, const std::vector<TPlatformPolicy>& policies);

// The company's stored policies of the month in the order stored, with DKZT "1" for a person
// whose income rows of the month carry the insurance amount (SYJKBX or SYYLBX above 0) in the
// wage table or, for labour remuneration, the non-wage table. bdzt "00" or empty selects all
// states. 0; -1 with the error set.
int32_t LoadPolicies(framework::IErrorInfo& error, TPolicyKind kind, int32_t agent,
                     std::string_view sdyf, std::string_view bdzt,
                     std::vector<TPlatformPolicy>& out);

// Downloads the company's policies of the month from the platform ("J024" health, "J060" pension
// on net) with the stored credential of the month, links them to the persons and stores them in
// place of the month's earlier ones, into out. Refused before anything is sent when no
// credential is stored. 0; -1 with the error set and the stored policies kept.
int32_t DownloadPolicies(framework::IErrorInfo& error, framework::INetManager& net,
                         TPolicyKind kind, int32_t agent, std::string_view sdyf,
                         std::vector<TPlatformPolicy>& out);

// Reports the company's deduction details of the month back to the platform ("J025" health from
// Ulv_YKYJ_SYJKBXMXB, "J061" pension from Ulv_YKYJ_SYYLBXMXB) with the month's credential, the
// submission time fbscsj ("yyyy-MM-dd HH:mm:ss"), and then marks the credential used at now.
// Nothing is sent for a month without details (0). 0; -1 with the error set.
int32_t ReportDeductions(framework::IErrorInfo& error, framework::INetManager& net,
                         TPolicyKind kind, int32_t agent, std::string_view sdyf,
                         std::string_view fbscsj, std::string_view now);

// Shares a person's capped deduction among its policies in their order: each takes what it asks
// while the cap lasts, so the shares add up to min(sum asked, cap).
std::vector<rtl::Currency> ShareCapped(const std::vector<rtl::Currency>& asked, rtl::Currency cap);

// The data set a print of the policies hands to the report printer: one record per policy, the
// fields of the kind's list, amounts in yuan, the certificate type's name and DKZT's caption.
host::TReportData PolicyPrintData(TPolicyKind kind, const std::vector<TPlatformPolicy>& policies);

// Prints the policies through the host's report printer with the reports folder's
// "nsrjcxxNJXX.rav", the kind's configuration ("rpt_zbxsyjkbx.xml", "rpt_zbxsyylbx.xml") and
// "PrinterSet.xml". 0; -1 with the message set when the configuration is missing or the print
// fails.
int32_t PrintPolicies(framework::IErrorInfo& error, TPolicyKind kind,
                      const std::vector<TPlatformPolicy>& policies);

// The first and the last day of a month "YYYYMM", "yyyy-MM-dd". Throws rtl::Exception for
// another form.
std::pair<std::string, std::string> MonthDays(std::string_view yyyymm);

// The pension deduction of a month: min(6 % of income, 1000, remaining premium), never below 0.
rtl::Currency PensionMonthLimit(rtl::Currency income, rtl::Currency remaining);

}  // namespace withholdcore::details
