#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

namespace withholdcore {

void TNsrIdSet::Add(std::string_view nsrid) {
    if (FSet.emplace(nsrid).second) FItems.emplace_back(nsrid);
}

int32_t TUlv_YKYJ_TaxItemManager::LoadNsrByOption(rtl::Ref<payeecore::INsrItems>& /*nsrs*/,
                                                  bool /*clear*/, std::string_view /*sdyf*/,
                                                  int32_t /*option*/,
                                                  svclib::IProgressView* /*progress*/,
                                                  IUlv_YKYJ_TaxItems* /*items*/) {
    return -1;
}

int32_t TUlv_YKYJ_TaxItemManager::DoLoadNsrZeroData(rtl::Ref<payeecore::INsrItems>& nsrs,
                                                    bool clear, std::string_view sdyf,
                                                    svclib::IProgressView* progress,
                                                    IUlv_YKYJ_TaxItems* items) {
    return LoadNsrList(0, nsrs, clear, sdyf, progress, items);
}

int32_t TUlv_YKYJ_TaxItemManager::DoLoadNsrZeroIncome(rtl::Ref<payeecore::INsrItems>& nsrs,
                                                      bool clear, std::string_view sdyf,
                                                      svclib::IProgressView* progress,
                                                      IUlv_YKYJ_TaxItems* items) {
    return LoadNsrList(1, nsrs, clear, sdyf, progress, items);
}

int32_t TUlv_YKYJ_TaxItemManager::DoLoadNsrHasIncome(rtl::Ref<payeecore::INsrItems>& nsrs,
                                                     bool clear, std::string_view sdyf,
                                                     svclib::IProgressView* progress,
                                                     IUlv_YKYJ_TaxItems* items) {
    return LoadNsrList(2, nsrs, clear, sdyf, progress, items);
}

int32_t TUlv_YKYJ_TaxItemManager::DoLoadNsrUnNormal(rtl::Ref<payeecore::INsrItems>& nsrs,
                                                    bool clear, std::string_view sdyf,
                                                    svclib::IProgressView* progress,
                                                    IUlv_YKYJ_TaxItems* items) {
    return LoadNsrList(5, nsrs, clear, sdyf, progress, items);
}

int32_t TUlv_YKYJ_TaxItemManager::LoadNsrList(int32_t /*option*/,
                                              rtl::Ref<payeecore::INsrItems>& /*nsrs*/,
                                              bool /*clear*/, std::string_view /*sdyf*/,
                                              svclib::IProgressView* /*progress*/,
                                              IUlv_YKYJ_TaxItems* /*items*/,
                                              std::string_view /*sdxm*/) {
    return -1;
}

}  // namespace withholdcore
