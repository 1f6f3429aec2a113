#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

namespace withholdcore {

int32_t TUlv_YKYJ_TaxItemManager::NewTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem>& item,
                                             std::string_view sdxm) {
    return DoNewTaxItem(item, sdxm);
}

int32_t TUlv_YKYJ_TaxItemManager::DoNewTaxItem(rtl::Ref<IUlv_YKYJ_TaxItem>& item,
                                               std::string_view /*sdxm*/) {
    item = nullptr;
    return -1;
}

rtl::Ref<payeecore::INsrItem> TUlv_YKYJ_TaxItemManager::LookupNsr(std::string_view /*nsrid*/) {
    return {};
}

int32_t TUlv_YKYJ_TaxItemManager::UpdateNsrInfo(std::string_view key, IUlv_YKYJ_TaxItem* item,
                                                bool byNsrid, int32_t reserved, int32_t rowNo) {
    return DoUpdateNsrInfo(key, item, byNsrid, reserved, rowNo);
}

int32_t TUlv_YKYJ_TaxItemManager::DoUpdateNsrInfo(std::string_view /*key*/,
                                                  IUlv_YKYJ_TaxItem* /*item*/, bool /*byNsrid*/,
                                                  int32_t /*reserved*/, int32_t /*rowNo*/) {
    return -1;
}

int32_t TUlv_YKYJ_TaxItemManager::DoFilterNsr(payeecore::INsrItem* /*person*/,
                                              std::string& /*fieldName*/,
                                              std::string_view /*sdyf*/) {
    return -1;
}

int32_t TUlv_YKYJ_TaxItemManager::QueryNsrInfos(std::string_view params,
                                                rtl::Ref<payeecore::INsrItems>& nsrs) {
    return DoQueryNsrInfos(params, nsrs, false);
}

int32_t TUlv_YKYJ_TaxItemManager::DoQueryNsrInfos(std::string_view /*params*/,
                                                  rtl::Ref<payeecore::INsrItems>& /*nsrs*/,
                                                  bool /*pumpMessages*/) {
    return -1;
}

rtl::Ref<payeecore::INsrItems> TUlv_YKYJ_TaxItemManager::GetNsrItems() { return FNsrItems; }

}  // namespace withholdcore
