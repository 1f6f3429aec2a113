#pragma once

#include <mutex>
#include <vector>

#include "outside/notice/INoticeManager.h"

// The stand-in of the outside notice manager: it holds a table of notices that its owner (the
// host, a test) fills; fetching changes nothing but a counter.
namespace notice {

struct TNoticeRow {
    int64_t ID = 0;
    std::string BT, SJ, YWKZZD;
    std::string Kind = "ZYSS";
};

class TNoticeManager : public rtl::TInterfacedObject<INoticeManager> {
public:
    std::string ClassName() const override { return "TNoticeManager"; }
    int32_t FetchNotices(rtl::IInterface* reserved) override;
    // The number of notices held.
    int32_t GetNoticeNumber() override;
    rtl::Ref<INoticeCondition> NewQueryCondition() override;
    rtl::Ref<INoticeList> NewNoticeList() override;
    // The held notices of the condition's kind, in table order; -1 for a foreign list or
    // condition.
    int32_t Query(INoticeCondition* condition, INoticeList* list) override;

    void SetNotices(std::vector<TNoticeRow> rows);
    int FetchCount();

private:
    std::mutex FLock;
    std::vector<TNoticeRow> FRows;
    int FFetches = 0;
};

}  // namespace notice
