// Placeholders of the loading and saving operations until their own units take them over; each
// unit that defines one removes it here.
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

namespace withholdcore {

using svclib::IProgressView;

void TUlv_YKYJ_TaxItemManager::ResetQuery() {}

// Passes on the result of NotOffered without looking at the row, as do the load, query, save and
// delete operations below.
int32_t TUlv_YKYJ_TaxItemManager::VerifyObject(IUlv_YKYJ_TaxItem*, std::string_view) {
    return NotOffered();
}

// The flag is set before the refusal, so a caller that reads it regardless of the result finds a
// defined value.
int32_t TUlv_YKYJ_TaxItemManager::LoadExistData(IUlv_YKYJ_TaxItem*, bool& found) {
    found = false;
    return NotOffered();
}

// The list reference stays as the caller passed it: no list is created, and an existing one is
// neither cleared nor filled.
int32_t TUlv_YKYJ_TaxItemManager::LoadObjects(rtl::Ref<IUlv_YKYJ_TaxItems>&, bool, bool,
                                              IUlv_YKYJ_TaxQueryCondition*, IProgressView*,
                                              IUlv_YKYJ_TaxItems*) {
    return NotOffered();
}

int32_t TUlv_YKYJ_TaxItemManager::QueryObjects(rtl::Ref<IUlv_YKYJ_TaxItems>&, IUlv_YKYJ_TaxItems*,
                                               bool, bool, IUlv_YKYJ_TaxQueryCondition*,
                                               IProgressView*) {
    return NotOffered();
}

int32_t TUlv_YKYJ_TaxItemManager::SaveObjects(IUlv_YKYJ_TaxItems*, std::string_view,
                                              IProgressView*) {
    return NotOffered();
}

int32_t TUlv_YKYJ_TaxItemManager::ClearMemItems() { return 0; }

// Reports 0 with both the statement and the flag untouched, so the caller has to initialise the
// flag before the call.
int32_t TUlv_YKYJ_TaxItemManager::DoGetFilterSQL(TYKYJSQL&, std::string_view, bool&,
                                                 IUlv_YKYJ_TaxQueryCondition*) {
    return 0;
}

// Unlike DoGetFilterSQL, this one refuses, so a caller can tell that it has received no load
// statement.
int32_t TUlv_YKYJ_TaxItemManager::DoGetLoadSQL(TYKYJSQL&, std::string_view,
                                               IUlv_YKYJ_TaxQueryCondition*) {
    return NotOffered();
}

// Gives 0 and leaves the statement as it came in; the result alone does not show that SQL was
// added.
int32_t TUlv_YKYJ_TaxItemManager::DoGetSQL(TYKYJSQL&, IUlv_YKYJ_TaxItem*) { return 0; }

int32_t TUlv_YKYJ_TaxItemManager::DoLoadObjects(rtl::Ref<IUlv_YKYJ_TaxItems>&, bool, bool,
                                                IUlv_YKYJ_TaxQueryCondition*, IProgressView*,
                                                IUlv_YKYJ_TaxItems*) {
    return NotOffered();
}

// This step and DoAfterSaveObjects answer 0 and not NotOffered, so neither reports an error around
// a save.
int32_t TUlv_YKYJ_TaxItemManager::DoBeforeSaveObjects(std::string_view, IUlv_YKYJ_TaxItems*,
                                                      std::string_view, IProgressView*) {
    return 0;
}

int32_t TUlv_YKYJ_TaxItemManager::DoAfterSaveObjects(IUlv_YKYJ_TaxItems*, std::string_view,
                                                     IProgressView*) {
    return 0;
}

// The statement passed in is not executed; 0 here says nothing about changed records.
int32_t TUlv_YKYJ_TaxItemManager::UpdateGXBZByNSR(const TYKYJSQL&) { return 0; }

int32_t TUlv_YKYJ_TaxItemManager::DoQueryObjects(rtl::Ref<IUlv_YKYJ_TaxItems>&, IUlv_YKYJ_TaxItems*,
                                                 bool, bool, IUlv_YKYJ_TaxQueryCondition*,
                                                 IProgressView*) {
    return NotOffered();
}

int32_t TUlv_YKYJ_TaxItemManager::DoSaveObjects(IUlv_YKYJ_TaxItems*, std::string_view,
                                                IProgressView*) {
    return NotOffered();
}

int32_t TUlv_YKYJ_TaxItemManager::DoSaveObjectsByList(IUlv_YKYJ_TaxItems*, std::string_view,
                                                      IProgressView*) {
    return NotOffered();
}

// Refuses before any of its arguments is used, so no record is removed.
int32_t TUlv_YKYJ_TaxItemManager::DoDeleteObjectsBySDYF(std::string_view, std::string_view,
                                                        std::string_view, IProgressView*) {
    return NotOffered();
}

int32_t TUlv_YKYJ_TaxItemManager::UpdateSBCB() { return 0; }

// A fixed name that depends on no state of the manager, so it can be asked for at any time.
std::string TUlv_YKYJ_TaxItemManager::GetKeyFieldName() { return "ROWID"; }

}  // namespace withholdcore
