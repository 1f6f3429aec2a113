/*
 * Moves an operator's contact details between a plain input struct and the shared operator record.
 * Save trims the input, checks it, compares it with what Load returns, then writes it into the
 * record, has the manager verify and store it, and rolls the record back on a refusal. The record
 * is looked up through the environment on each call, and without one Load and Posts answer empty.
 */
#include "viewlib/settings/TaxClerk.h"

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "rtl/Text.h"

namespace shellview::settings {

namespace {

std::string LastOperatorError(admincore::ICZYManager& op) {
    auto error = op.GetLastError();
    return error ? error->GetErrorMsg() : std::string();
}

// Writes the values of `v` that differ from `than` (compared without letter case).
void Write(admincore::ICZYManager& op, const TClerkInput& v, const TClerkInput& than) {
    // Comparing again here lets the same function undo a write: with the arguments swapped, the
    // same fields differ, so just those are set back.
    if (!rtl::SameText(v.Name, than.Name)) op.SetXM(v.Name);
    if (!rtl::SameText(v.Mobile, than.Mobile)) op.SetSJ(v.Mobile);
    if (!rtl::SameText(v.Tele, than.Tele)) op.SetGDDH(v.Tele);
    if (!rtl::SameText(v.Post, than.Post)) op.SetGW(v.Post);
    if (!rtl::SameText(v.Address, than.Address)) op.SetLXDZ(v.Address);
}

}  // namespace

TClerkInput TTaxClerk::Load() const {
    TClerkInput v;
    const rtl::Ref<admincore::ICZYManager> op = FEnv.Operators();
    if (!op) return v;
    v = {op->GetXM(), op->GetSJ(), op->GetGDDH(), op->GetGW(), op->GetLXDZ()};
    return v;
}

std::vector<std::string> TTaxClerk::Posts() const {
    const rtl::Ref<admincore::ICZYManager> op = FEnv.Operators();
    std::vector<std::string> posts;
    if (!op) return posts;
    for (std::string line : rtl::Split(op->GetGWNameList(), "\n")) {
        // Blank lines are dropped and order is kept: "A\n\n B" gives "A" and "B".
        line = rtl::Trim(line);
        if (!line.empty()) posts.push_back(line);
    }
    return posts;
}

// None covers success, no change, no operator record and a refusal by the manager alike, so only
// `saved` tells a caller that the values were stored.
TClerkField TTaxClerk::Save(const TClerkInput& entered, bool* saved) {
    if (saved) *saved = false;
    const TClerkInput v{rtl::Trim(entered.Name), rtl::Trim(entered.Mobile), rtl::Trim(entered.Tele),
                        rtl::Trim(entered.Post), rtl::Trim(entered.Address)};
    if (v.Name.empty()) {
        FEnv.Message(ClerkNameMissingText);
        return TClerkField::Name;
    }
    if (v.Mobile.empty()) {
        FEnv.Message(ClerkMobileMissingText);
        return TClerkField::Mobile;
    }
    for (char c : v.Mobile) {
        // Any separator or sign fails too: "138-0000" stops at the "-". The length is not checked.
        if (c < '0' || c > '9') {
            FEnv.Message(ClerkMobileDigitsText);
            return TClerkField::Mobile;
        }
    }
    if (v.Post.empty()) {
        FEnv.Message(ClerkPostMissingText);
        return TClerkField::Post;
    }
    const rtl::Ref<admincore::ICZYManager> op = FEnv.Operators();
    if (!op) return TClerkField::None;
    const TClerkInput stored = Load();
    // A change of letter case alone counts as no change and ends here without a message.
    if (rtl::SameText(v.Name, stored.Name) && rtl::SameText(v.Mobile, stored.Mobile) &&
        rtl::SameText(v.Tele, stored.Tele) && rtl::SameText(v.Post, stored.Post) &&
        rtl::SameText(v.Address, stored.Address))
        return TClerkField::None;
    // Kept so that a failed save can put it back; a failed verification happens before it is
    // changed.
    const int32_t flag = op->GetGXBZ();
    // The record is shared: it takes the new values only for as long as the manager checks and
    // stores them, and goes back to the stored ones when either refuses.
    Write(*op, v, stored);
    std::string field;
    if (op->VerifyUserInfo(field) != 0) {
        // The error is read before the rollback calls the record's setters again.
        const std::string error = LastOperatorError(*op);
        Write(*op, stored, v);
        FEnv.Message(error);
        FEnv.ErrorLog("Tfrm_TaxDeclarerInfoMgr.btnSaveClick:" + error + ",字段名:" + field);
        return TClerkField::None;
    }
    op->SetGXBZ(1);
    if (op->SaveUserInfo() == -1) {
        const std::string error = LastOperatorError(*op);
        Write(*op, stored, v);
        op->SetGXBZ(flag);
        FEnv.Message(ClerkSaveFailedText);
        FEnv.ErrorLog("Tfrm_TaxDeclarerInfoMgr.btnSaveClick:" + error);
        return TClerkField::None;
    }
    FEnv.Message(ClerkSavedText);
    FEnv.SendClerk(v.Name, v.Mobile, v.Address);
    if (saved) *saved = true;
    return TClerkField::None;
}

}  // namespace shellview::settings
