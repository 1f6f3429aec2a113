#pragma once

#include <cstdint>
#include <string_view>

#include "dbgate/IDBQuery.h"
#include "payeecore/core/f_NsrManagerHost.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

namespace payeecore {

// Loading for the person manager: all persons of the company with their change rows, the month
// list, and single persons by NSRID. Every operation traces and guards itself under the
// manager's name ("TTaxNsrManager.DoInitNsrItems"): an exception is logged, stored with code
// 1000001 in the host's error info and answered as the failure value. Views may be empty (a
// silent view is used); pending window messages run every 100 rows.
class TNsrLoader {
public:
    explicit TNsrLoader(INsrManagerHost& host) : FHost(host) {}

    // Empties the all-persons list and loads the current company's persons (type 10 first, then
    // the others), their change rows and the month list of the current income month, then
    // writes the counters. The caller's view is shown only from 1000 persons of type 10 on.
    // 0, 3 (a query reported no rows mid-way; the persons read so far stay), or -1.
    int32_t DoInitNsrItems(rtl::Ref<svclib::IProgressView> view);
    // Appends the persons of an open loader select of `kind` (QueryNsrFromDB) to `list`.
    int32_t LoadNsrFromQuery_YH(INsrItems& list, dbgate::IDBQuery& query,
                                rtl::Ref<svclib::IProgressView> view, int32_t kind);
    // Appends the persons of an open full select (GetLoadNsrSQL) to `list`.
    int32_t LoadNsrFromQuery(INsrItems& list, dbgate::IDBQuery& query,
                             rtl::Ref<svclib::IProgressView> view);
    // Reads the agent's change rows into the persons of `list`, replacing the rows every person
    // of the list held; rows of persons not in the list are skipped. 0 or -1.
    int32_t DoInitNsrBDInfo(INsrItems& list, int32_t agent, rtl::Ref<svclib::IProgressView> view);
    // The same for one person. 0, or -1 (also for an empty person).
    int32_t DoInitNsrBDInfo(INsrItem* person);
    // Rebuilds the month list: the persons of the all-persons list with a change row covering
    // `month`, whose row then fills their month fields; recounts the counters. 0 or -1.
    int32_t ChangeSDYF(std::string_view month);
    // The all-persons list's person of that NSRID, or one loaded from the database with its
    // change rows and put in neither list; empty when there is none (failures only logged).
    rtl::Ref<INsrItem> GetNsrItemByNsrid(std::string_view nsrid);

private:
    INsrManagerHost& FHost;
};

}  // namespace payeecore
