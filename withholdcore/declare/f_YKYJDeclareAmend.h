#pragma once

#include <string>
#include <utility>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "withholdcore/declare/f_YKYJDeclareInfo.h"

namespace svclib {
struct IProgressView;
}

// The amendment of a declared month: its income and result tables backed up before the month is
// changed again, and restored when the amendment is revoked before it is declared.
namespace withholdcore {

class TYKYJDeclareManager;

inline constexpr const char* EmptyBackupText = "没有更正前的备份数据，不能撤销更正。";

class TYKYJAmendDeclare {
public:
    // Every income table of a month (wages, labour and the other items, bonus, annuity) and
    // every result table (with the wage-tax split), each with its backup table.
    TYKYJAmendDeclare();

    std::vector<std::pair<std::string, std::string>> TableList() const { return FTables; }
    // "table=backup" for each pair, in order.
    std::vector<std::string> TableListText() const;

    // Replaces the backup of the record's company and month by the month's rows. Runs inside the
    // caller's transaction. False with the reason in GetLastError.
    bool DoStartAmendDeclare(IUlv_DeclareInfo& info, svclib::IProgressView* progress);
    // Puts the backup in place of the month's rows and empties it. Refused when the backup holds
    // no row of the month. False with the reason in GetLastError.
    bool DoRevokeAmend(IUlv_DeclareInfo& info, svclib::IProgressView* progress);

    rtl::Ref<framework::IErrorInfo> GetLastError() const { return FErrorInfo; }

private:
    bool Execute(std::string_view operation, const std::string& sql, IUlv_DeclareInfo& info);
    bool BackupHasRows(IUlv_DeclareInfo& info, bool& any);
    // The month's rows of `from` appended to `to`, over the columns of `from`.
    bool CopyMonth(std::string_view operation, const std::string& from, const std::string& to,
                   IUlv_DeclareInfo& info);

    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    std::vector<std::pair<std::string, std::string>> FTables;
};

// The manager's side: the backup, the amendment's record (SBLX 1, SBCS one higher) stored and
// taken by `info`, in one transaction. False with the reason in the manager's error info.
bool StartAmendDeclaration(TYKYJDeclareManager& manager, IYKYJDeclareInfo& info,
                           svclib::IProgressView* progress, const TDeclareClock& clock);
// The restore, the amendment's row deleted and the month's previous record made current (and
// copied into `info`), in one transaction.
bool RevokeAmendDeclaration(TYKYJDeclareManager& manager, IYKYJDeclareInfo& info,
                            svclib::IProgressView* progress);

}  // namespace withholdcore
