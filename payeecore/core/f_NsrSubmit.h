#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "payeecore/api/f_TaxNsrIntf.h"
#include "payeecore/core/f_NsrManagerHost.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

namespace codedict {
struct IZZLXCodeDict;
}
namespace framework {
struct INetManager;
}

namespace payeecore {

class TNsrSaver;

// The person manager's exchanges with the tax authority about persons: the registration
// submission (J063) with its records in NSRJCXXSBB, the feedback (J064), the lookups (J057) and
// the identity-verification results (J075). Works on the lists and error info the manager lends
// (INsrManagerHost) and writes persons through its saver; the manager outlives it.
class TNsrSubmission {
public:
    TNsrSubmission(INsrManagerHost& host, TNsrSaver& saver) : FHost(host), FSaver(saver) {}

    // --- registration (f_NsrSubmit.cpp)
    int32_t DeclareNSRJCXX(INsrItems* persons, std::string_view params,
                           svclib::IProgressView* view);
    // 0 when every person passes, else -1 with one problem line per failing rule in `text`.
    int32_t CheckDataBeforeDeclare(INsrItems& persons, std::string& text,
                                   svclib::IProgressView& view);
    // The document, its archive and the JSON text; fills the record. False with the error set.
    bool BulidNsrJCXXJson(std::string& json, INsrItems& persons, svclib::IProgressView& view,
                          INSRSBItem& record);
    // Mode 1 inserts, mode 2 updates every record; 0, or -1 (error 1000002) with nothing kept.
    int32_t SaveNsrSBInfo(INSRSBItems& records, int32_t mode);
    // The current agent's records in state 1; 0, or -1 (error 2002007).
    int32_t LoadNsrSBInfo(rtl::Ref<INSRSBItems>& records);

    // --- feedback (f_NsrFeedback.cpp)
    int32_t FeedBackNSRJCXX(svclib::IProgressView* view);
    int32_t DealWithNSRXXFKWJ(INSRSBItem& record, std::string_view data, std::string& report);
    // Undoes a submission the tax authority refused as a whole: its persons back to state 0,
    // the record to 4, in one transaction.
    int32_t DoNsrXXTJSB(INSRSBItem& record);

    // --- lookups (f_NsrLookup.cpp)
    int32_t VerifySFZYCRYInfo(int32_t mode, INsrItems* persons, svclib::IProgressView* view);
    int32_t SearchNSRInfo(INsrItem* person, svclib::IProgressView* view);
    int32_t GetIdentityVerifyResult(INsrItems* persons, svclib::IProgressView* view);
    // Applies one "fkmx" text of a verification answer to the persons of `persons`.
    int32_t DealWithRyxxCxFKWJ(std::string_view fkmx, INsrItems& persons);

    // The verification state after the tax authority's "sfyzzt" for a person.
    static void ApplyVerifyResult(INsrItem& person, std::string_view sfyzzt);

private:
    // Writes copies of persons (Tag STATE "2") through the saver's update inside the caller's
    // transaction; 0 when every one was written.
    int32_t UpdatePersons(INsrItems& persons);
    // The JSON network manager; throws when there is none.
    rtl::Ref<framework::INetManager> Net();
    // The certificate types; throws when there are none.
    static rtl::Ref<codedict::IZZLXCodeDict> ZZLXDict();
    // A copy of the person marked for the lists' merge after a save.
    static rtl::Ref<INsrItem> StateCopy(INsrItem& person);
    // In one transaction: the changed persons through the update save, then the records (mode
    // of SaveNsrSBInfo). On any failure nothing is kept and the lists get `before` back.
    int32_t SavePersonsAndRecords(INsrItems& changed, INsrItems& before, INSRSBItems& records,
                                  int32_t mode);

    INsrManagerHost& FHost;
    TNsrSaver& FSaver;
};

}  // namespace payeecore
