#include "payeecore/core/f_NsrBDImpl.h"

#include <algorithm>

#include "framework/f_Accessors.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"

namespace payeecore {

// --- TNsrBDItem

TNsrBDItem::TNsrBDItem() : FSDYF(CurrentSDYF()) {}

int32_t TNsrBDItem::GetMonthAmount() {
    if (FBDYF < FSDYF) return 1;
    return TryLogged("TNsrBDItem.GetMonthAmount", 1, [&] {
        auto index = [](const std::string& month) {
            return rtl::StrToInt(month.substr(0, 4)) * 12 + rtl::StrToInt(month.substr(4, 2));
        };
        return index(FBDYF) - index(FSDYF) + 1;
    });
}

bool SameBDFlags(INsrBDItem& a, INsrBDItem& b) {
    return a.GetNSRZT() == b.GetNSRZT() && a.GetSFGY() == b.GetSFGY() &&
           a.GetSFGD() == b.GetSFGD() && a.GetSFCJLSGL() == b.GetSFCJLSGL();
}

void CopyBDFlags(INsrBDItem& source, INsrBDItem& target) {
    target.SetNSRZT(source.GetNSRZT());
    target.SetSFGY(source.GetSFGY());
    target.SetSFGD(source.GetSFGD());
    target.SetSFCJLSGL(source.GetSFCJLSGL());
}

// --- TNsrBDItems

int32_t TNsrBDItems::IndexOfSDYF(std::string_view month) {
    return TryLogged("TNsrBDItems.IndexOfSDYF", -1, [&] {
        for (int32_t i = 0; i < Count(); ++i) {
            const auto& row = At(i);
            if (row->GetSDYF() <= month && month <= row->GetBDYF()) return i;
        }
        return -1;
    });
}

rtl::Ref<INsrBDItem> TNsrBDItems::GetNsrBDItemBySDYF(std::string_view month) {
    const int32_t index = IndexOfSDYF(month);
    return index < 0 ? rtl::Ref<INsrBDItem>() : At(index);
}

int32_t TNsrBDItems::RemoveNsrBDItem(INsrBDItem* item) {
    const int32_t index = IndexOfObject(item);
    if (index >= 0) Remove(index);
    return index;
}

rtl::Ref<INsrBDItem> TNsrBDItems::NewNsrBDItem() { return rtl::MakeRef<TNsrBDItem>(); }

void TNsrBDItems::AssignNsrBDItems(INsrBDItems* other) {
    Clear();
    if (!other) return;
    for (int32_t i = 0; i < other->GetCount(); ++i) {
        auto row = NewNsrBDItem();
        row->CopyFrom(other->GetNsrBDItem(i).Get());
        Append(row);
    }
}

int32_t TNsrBDItems::RefreshNsrBDItems(rtl::Ref<INsrBDItem> item) {
    return TryLogged("TNsrBDItems.RefreshNsrBDItems", -1, [&] {
        if (!item) return -1;
        const std::string cur = CurrentSDYF();
        item->SetSDYF(cur);
        item->SetBDYF(cur);
        const int32_t pos = IndexOfSDYF(cur);
        if (pos < 0) {
            // The person starts in this month, or earlier than every row.
            item->SetBDYF(OpenEndMonth);
            Append(item);
        } else if (rtl::Ref<INsrBDItem> row = At(pos); !SameBDFlags(*row, *item)) {
            SplitAround(pos, *row, item, cur);
        }
        Normalise();
        return 0;
    });
}

void TNsrBDItems::SplitAround(int32_t pos, INsrBDItem& row, const rtl::Ref<INsrBDItem>& item,
                              const std::string& cur) {
    auto funcs = framework::GetBaseFuncs();
    const std::string first = row.GetSDYF(), last = row.GetBDYF();
    const int32_t months = row.GetMonthAmount();
    if (months == 1) {
        CopyBDFlags(*item, row);
    } else if (months == 2) {
        if (cur == first) {
            row.SetSDYF(last);
            InsertAt(pos, item);
        } else if (cur == last) {
            row.SetBDYF(first);
            InsertAt(pos + 1, item);
        }
    } else if (cur == first) {
        if (last == OpenEndMonth) {
            CopyBDFlags(*item, row);
        } else {
            row.SetSDYF(funcs->GetNextMonth(cur));
            InsertAt(pos, item);
        }
    } else if (cur == last) {
        row.SetBDYF(funcs->GetPriorMonth(cur));
        InsertAt(pos + 1, item);
    } else {
        // Inside the range: a closed range keeps its flags after the month in a row of its own.
        if (last != OpenEndMonth) {
            auto rest = NewNsrBDItem();
            CopyBDFlags(row, *rest);
            rest->SetSDYF(funcs->GetNextMonth(cur));
            rest->SetBDYF(last);
            row.SetBDYF(funcs->GetPriorMonth(cur));
            InsertAt(pos + 1, item);
            InsertAt(pos + 2, rest);
        }
        row.SetBDYF(funcs->GetPriorMonth(cur));
        item->SetBDYF(OpenEndMonth);
        // Where the item was already inserted it now stands twice; merging equal starts drops
        // the second reference.
        InsertAt(pos + 1, item);
    }
}

void TNsrBDItems::Normalise() {
    SortBySDYF();
    MergeSameStart();
    ChainEnds();
    MergeSameFlags();
}

void TNsrBDItems::SortBySDYF() {
    // An exchange sort: rows with the same start keep their order.
    for (int32_t end = Count() - 1; end > 0; --end) {
        for (int32_t i = 0; i < end; ++i) {
            if (At(i)->GetSDYF() > At(i + 1)->GetSDYF()) Exchange(i, i + 1);
        }
    }
}

void TNsrBDItems::MergeSameStart() {
    for (int32_t i = Count() - 1; i > 0 && Count() > 1; --i) {
        const auto& before = At(i - 1);
        const auto& row = At(i);
        if (row->GetSDYF() != before->GetSDYF()) continue;
        before->SetBDYF(std::max(before->GetBDYF(), row->GetBDYF()));
        Remove(i);
    }
}

void TNsrBDItems::ChainEnds() {
    if (Count() < 2) return;
    auto funcs = framework::GetBaseFuncs();
    for (int32_t i = 0; i + 1 < Count(); ++i)
        At(i)->SetBDYF(funcs->GetPriorMonth(At(i + 1)->GetSDYF()));
    At(Count() - 1)->SetBDYF(OpenEndMonth);
}

void TNsrBDItems::MergeSameFlags() {
    for (int32_t i = Count() - 1; i > 0 && Count() > 1; --i) {
        const auto& before = At(i - 1);
        const auto& row = At(i);
        if (!SameBDFlags(*before, *row)) continue;
        before->SetBDYF(row->GetBDYF());
        Remove(i);
    }
}

}  // namespace payeecore
