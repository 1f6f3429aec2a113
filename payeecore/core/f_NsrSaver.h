#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "payeecore/core/f_NsrLoader.h"
#include "payeecore/core/f_NsrManagerHost.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

namespace payeecore {

// The write operations of the person manager. Each traces and guards itself under the manager's
// name ("TTaxNsrManager.SaveObjects"): an exception is logged, stored with code 1000001 in the
// host's error info and answered as -1. Messages for the user go to the host's error info: code
// 1 a text to show, code 2 the path of a report file (".~tmp") of a batch.
//
// Transactions: a batch runs in one transaction of the main connection and every person in a
// savepoint of its own, so a person that fails leaves nothing half written while the others are
// kept; an outer transaction of the caller is joined, never committed.
//
// While it lives, the saver is the DAO's source of new unique identifiers (the host's).
class TNsrSaver {
public:
    explicit TNsrSaver(INsrManagerHost& host);
    ~TNsrSaver();
    TNsrSaver(const TNsrSaver&) = delete;
    TNsrSaver& operator=(const TNsrSaver&) = delete;

    // By the SAVETYPE of `params` ("SAVETYPE=INSERT;", "UPDATE", "DELETE"). An empty list: code
    // 1 "没有人员记录保存！" and 0; no SAVETYPE: -1. After a batch that answered 0 the tables'
    // data-changed notices go out. The insert asks through the UI service whether a person
    // already stored is to be updated (when `askUpdate`); the delete leaves in `persons` exactly
    // the persons it deleted.
    int32_t SaveObjects(INsrItems* persons, std::string_view params, bool askUpdate,
                        rtl::Ref<svclib::IProgressView> view);
    // Checks one record before it is saved; 0, 4 (valid after the user confirms the message of
    // code 1) or -1. `caption` names the column of the failing property.
    int32_t VerifyObject(INsrItem* person, std::string& caption, std::string_view params);
    // 0, 4 (a resident identity number whose check character fails) or -1 with code 1.
    int32_t VerifyChangeZZLXZZHM(INsrItem* person, std::string_view newZZLX,
                                 std::string_view newZZHM);
    // Changes the certificate of the month list's person with the record's certificate and
    // writes its ZZHMBHB row, in one transaction. 0 or -1.
    int32_t ChangeZZLXZZHM(INsrItem* person, std::string_view newZZLX, std::string_view newZZHM);
    // Stores a taxpayer number returned by the tax authority. 0 or -1 (debug log only).
    int32_t UpdateNsrsbh(std::string_view zzlx, std::string_view zzhm, std::string_view nsrsbh);
    // Resets the update flags in the table and in the month list. 0 or -1.
    int32_t UpdateNsrGXBZ();
    // Moves the company's earliest change month back to `month` and reloads the change rows.
    int32_t ChangeBLSDYF(std::string_view month);
    // Sets one property of every person (staff numbers "GH" numbered on from the value's
    // trailing digits, skipping numbers other persons hold) and saves them. 0 or -1.
    int32_t PLXGSX(INsrItems* persons, std::string_view propName, std::string_view value,
                   rtl::Ref<svclib::IProgressView> view);
    bool CheckExistMxData(INsrItem* person, std::string_view month);
    // The pre-declaration check of unsubmitted and unverified persons. 0, or -1 with code 2.
    int32_t CheckErrorData();
    int32_t CheckWarningData() { return 0; }
    // Corrects the stored certificate type of the current company's persons of Hong Kong, Macao
    // and Taiwan stored with a foreign passport to the Chinese passport. 0, or -1 with code
    // 1000001.
    int32_t DealWithErrorData();

private:
    // The submissions write the persons' states through the update save.
    friend class TNsrSubmission;

    int32_t DoSaveObject_insert(INsrItems& persons, rtl::Ref<svclib::IProgressView> view,
                                bool askUpdate);
    // `saved`, when given, receives how many persons were written.
    int32_t DoSaveObject_update(INsrItems& persons, rtl::Ref<svclib::IProgressView> view,
                                int32_t* saved = nullptr);
    int32_t DoSaveObject_delete(INsrItems& persons, rtl::Ref<svclib::IProgressView> view);

    INsrManagerHost& FHost;
    TNsrLoader FLoader;
};

// 1 INSERT, 2 UPDATE, 3 DELETE, 0 none.
int32_t getSaveType(std::string_view params);

}  // namespace payeecore
