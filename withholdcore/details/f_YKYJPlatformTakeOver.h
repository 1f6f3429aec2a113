#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"

// What the take-over of the platform's health and pension policies into the month's income rows
// of one income item and into the insurance details shares: the item's manager and rows, the
// rows' other deductions and errors, the report, the save of the changed rows and the one
// transaction around rows and details.
namespace withholdcore::details {

// The wage item's code (its manager's own, "0101" before the dictionary is loaded), the labour
// item's ("0400") and the codes the labour rows are stored under (the item's and its kinds').
// Throw rtl::Exception without the income-item dictionary.
std::string WageItemCode();
std::string LabourItemCode();
std::vector<std::string> LabourItemCodes();

// The wage manager for the wage group's code and the wage item's, the labour manager for the
// labour item's code and its kinds'; nil for another code.
rtl::Ref<IUlv_YKYJ_TaxItemManager> ItemManagerOf(std::string_view sdxm);
// The income-item dictionary's name of the code.
std::string ItemNameOf(std::string_view sdxm);

// The current month's rows of the item manager into rows (made with its NewTaxItems when nil,
// emptied) in loaded order; with firstPerPerson, the first row of each person (by certificate
// type and number) only.
void LoadPersonRows(IUlv_YKYJ_TaxItemManager& manager, rtl::Ref<IUlv_YKYJ_TaxItems>& rows,
                    bool firstPerPerson);

// The other deductions of a wage or labour row; nil for another row.
rtl::Ref<IUlv_YKYJ_BQQTKC> OtherDeductionsOf(IUlv_YKYJ_TaxItem& row);

// Each "ErrorMsg" of the row's error list with "\r\n" before and after it.
std::string RowErrorsText(IUlv_YKYJ_TaxItem& row);

// Recalculates the row (Calc) and runs its own check (Verify with rowId); false when it then has
// errors, whose RowErrorsText is appended to message.
bool RowAccepts(IUlv_YKYJ_TaxItem& row, std::string_view rowId, std::string& message);

// The other deduction a take-over writes into the rows.
enum class TOtherDeduction { Health /* SYJKBX */, Pension /* SYYLBX */ };

// The rows' amounts of one other deduction as they were before a take-over, by person
// (certificate type and number). Each policy is checked against them, so a person's second
// policy is not refused because the first one already wrote into the row.
class TDeductionsBefore {
public:
    TDeductionsBefore(IUlv_YKYJ_TaxItems* rows, TOtherDeduction kind);
    // Puts the person's rows back to their amounts from before the take-over.
    void Restore(std::string_view zzlx, std::string_view zzhm);

private:
    struct TSaved {
        rtl::Ref<IUlv_YKYJ_BQQTKC> Other;
        rtl::Currency Amount;
    };
    TOtherDeduction FKind;
    std::map<std::string, std::vector<TSaved>, std::less<>> FByPerson;
};

// A refused policy's report line: "姓名[..] 证照类型[<type name>] 证照号码[..] " + message and
// two line breaks.
std::string TakeOverReportLine(std::string_view xm, std::string_view zzlx, std::string_view zzhm,
                               std::string_view message);
// The take-over's report: title, a rule of 51 "=", the lines and the counts.
std::string TakeOverReport(std::string_view lines, int32_t total, int32_t accepted);

// Stores the changed rows with the item manager ("SAVETYPE=UPDATE;") when there are any. 0; -1
// with the manager's error copied into error, also when it wrote some of the rows only (code 2:
// its report file).
int32_t SaveChangedRows(framework::IErrorInfo& error, IUlv_YKYJ_TaxItemManager& manager,
                        IUlv_YKYJ_TaxItems* changed);

// Runs the steps in order inside one transaction of the main connection (a savepoint of an open
// one): committed when every step gives 0, else rolled back at the first that does not, whose
// result is returned. Throws rtl::Exception when no transaction can begin or the commit fails.
int32_t InOneTransaction(const std::vector<std::function<int32_t()>>& steps);

// Gives the current agent's policies in the table without a person the NSRID of its person with
// the same certificate type and number (empty when it has none). Throws rtl::Exception for a
// table that is not a policy table of the platform. False with error (1,
// "执行数据库操作失败，请联系服务商。") when the statement fails.
bool SyncPolicyPersons(framework::IErrorInfo& error, std::string_view className,
                       std::string_view table);

}  // namespace withholdcore::details
