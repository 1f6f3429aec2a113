/*
 * Keeps a table of notices in memory and answers filtered queries over it. A caller gets a
 * condition and a list from the manager, sets the condition's kind and passes both to Query, which
 * refills the list with copies of the matching rows. FLock guards the table and the fetch counter
 * that the manager's methods share.
 */
#include "outside/notice/NoticeManager.h"

namespace notice {

namespace {

class TNotice : public rtl::TInterfacedObject<INotice> {
public:
    // The row is held by value, so a notice stays readable after SetNotices has replaced the
    // table.
    explicit TNotice(TNoticeRow row) : FRow(std::move(row)) {}
    std::string ClassName() const override { return "TNotice"; }
    int64_t GetID() override { return FRow.ID; }
    std::string GetBT() override { return FRow.BT; }
    std::string GetSJ() override { return FRow.SJ; }
    std::string GetYWKZZD() override { return FRow.YWKZZD; }

private:
    TNoticeRow FRow;
};

class TNoticeList : public rtl::TInterfacedObject<INoticeList> {
public:
    std::string ClassName() const override { return "TNoticeList"; }
    int32_t GetCount() override { return static_cast<int32_t>(FItems.size()); }
    rtl::Ref<INotice> GetItem(int32_t index) override {
        // The test for negatives must come before the cast, as -1 would become a huge size_t. With
        // two items, 0 and 1 are valid and 2 gives an empty Ref.
        if (index < 0 || index >= GetCount()) return {};
        return FItems[static_cast<size_t>(index)];
    }
    std::vector<rtl::Ref<INotice>> FItems;
};

class TNoticeCondition : public rtl::TInterfacedObject<INoticeCondition> {
public:
    std::string ClassName() const override { return "TNoticeCondition"; }
    // Only the kind takes part in matching; the first three values are dropped.
    void SetValues(std::string_view, int32_t, std::string_view, std::string_view kind) override {
        FKind = std::string(kind);
    }
    std::string FKind;
};

}  // namespace

int32_t TNoticeManager::FetchNotices(rtl::IInterface*) {
    std::lock_guard<std::mutex> lock(FLock);
    ++FFetches;
    return 0;
}

int32_t TNoticeManager::GetNoticeNumber() {
    std::lock_guard<std::mutex> lock(FLock);
    // Counts rows of every kind, so it can exceed what one Query returns.
    return static_cast<int32_t>(FRows.size());
}

rtl::Ref<INoticeCondition> TNoticeManager::NewQueryCondition() {
    return rtl::MakeRef<TNoticeCondition>();
}

rtl::Ref<INoticeList> TNoticeManager::NewNoticeList() { return rtl::MakeRef<TNoticeList>(); }

int32_t TNoticeManager::Query(INoticeCondition* condition, INoticeList* list) {
    auto* c = dynamic_cast<TNoticeCondition*>(condition);
    auto* l = dynamic_cast<TNoticeList*>(list);
    // A null argument also fails the cast and ends here, with the list left as it was.
    if (!c || !l) return -1;
    std::lock_guard<std::mutex> lock(FLock);
    l->FItems.clear();
    for (const TNoticeRow& row : FRows)
        if (row.Kind == c->FKind) l->FItems.push_back(rtl::MakeRef<TNotice>(row));
    return 0;
}

void TNoticeManager::SetNotices(std::vector<TNoticeRow> rows) {
    std::lock_guard<std::mutex> lock(FLock);
    FRows = std::move(rows);
}

int TNoticeManager::FetchCount() {
    std::lock_guard<std::mutex> lock(FLock);
    return FFetches;
}

}  // namespace notice
