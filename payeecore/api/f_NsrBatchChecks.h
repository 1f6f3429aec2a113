#pragma once

#include "payeecore/api/f_TaxNsrIntf.h"

// A work number (工号) is unique in the company: among the stored persons (the manager's
// VerifyObject) and within one batch of persons saved together (an import, a gateway request),
// whose persons the stored ones do not hold yet.
namespace payeecore {

// The text of a work number another person already holds; "%s" is the number.
inline constexpr const char* GHExistsFormat = "工号[%s]已经存在。";

// Another person of `batch` that holds `person`'s work number; empty when none does.
inline rtl::Ref<INsrItem> BatchHolderOfGH(INsrItems& batch, INsrItem& person) {
    const std::string gh = person.GetGH();
    if (gh.empty()) return {};
    auto holder = batch.GetNsrItemByGH(gh);
    if (!holder || holder->GetNSRID() == person.GetNSRID()) return {};
    return holder;
}

}  // namespace payeecore
