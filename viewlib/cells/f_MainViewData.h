/*
 * Provides the in-memory cell, sub-item list and sub-item behind the interfaces. Property tables
 * are expanded through one macro into a getter, a setter and a field per row, so a new property is
 * added in the table and not here. The list alone is written by hand.
 */
#pragma once

#include <vector>

#include "viewlib/cells/f_MainViewIntf.h"

namespace shellview::home {

namespace detail {
// The pass-through filter for properties stored unchanged.
template <class T>
const T& Same(const T& v) {
    return v;
}
// Captions smaller than 9 points are unreadable on the cells.
inline uint8_t AtLeastNine(const uint8_t& v) { return v < 9 ? uint8_t(9) : v; }
}  // namespace detail

// S filters only what the setter stores: SetFontSize(7) keeps 9, while the default D is taken as
// it stands. The expansion ends in a private section, so public members must come before it in the
// class.
#define ULV_IMPL_MEMBERS(N, T, D, S)                                  \
public:                                                               \
    T Get##N() const override { return F##N; }                        \
    void Set##N(const T& value) override { F##N = detail::S(value); } \
                                                                      \
private:                                                              \
    T F##N = D;

class TSubElement : public rtl::TInterfacedObject<ISubElement> {
public:
    std::string ClassName() const override { return "TSubElement"; }
    ULV_SUB_ELEMENT_FIELDS(ULV_IMPL_MEMBERS)
};

class TSubList : public rtl::TInterfacedObject<ISubList> {
public:
    std::string ClassName() const override { return "TSubList"; }
    int GetCount() const override { return static_cast<int>(FItems.size()); }
    bool GetRightAligned() const override { return FRightAligned; }
    bool GetHorizontal() const override { return FHorizontal; }
    // Accepts objects of other types too; the type is checked only when GetItem reads the entry.
    void Add(const rtl::Ref<rtl::IInterface>& item) override { FItems.push_back(item); }
    rtl::Ref<ISubElement> GetItem(int index) const override;
    void SetRightAligned(bool value) override { FRightAligned = value; }
    void SetHorizontal(bool value) override { FHorizontal = value; }
    void SetItem(int index, const rtl::Ref<rtl::IInterface>& item) override;

private:
    std::vector<rtl::Ref<rtl::IInterface>> FItems;
    bool FRightAligned = false;
    bool FHorizontal = false;
};

// Starts with a new empty sub-list.
class TFlowCell : public rtl::TInterfacedObject<IFlowCell> {
public:
    TFlowCell();
    std::string ClassName() const override { return "TFlowCell"; }
    ULV_FLOW_CELL_FIELDS(ULV_IMPL_MEMBERS)
};

#undef ULV_IMPL_MEMBERS

}  // namespace shellview::home
