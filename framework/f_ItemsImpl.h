#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "framework/f_ItemsIntf.h"
#include "framework/f_RefList.h"

namespace framework {

class TItems : public rtl::TInterfacedObject<IItems> {
public:
    TItems();
    ~TItems() override;

    std::string ClassName() const override { return "TItems"; }

    rtl::Ref<rtl::IInterface> GetItem(int32_t index) override;
    int32_t GetCount() override { return FList.Count(); }
    TListNotifyEvent GetOnChange() override { return FList.OnChange(); }
    void SetOnChange(TListNotifyEvent handler) override { FList.SetOnChange(std::move(handler)); }
    void SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) override;
    rtl::TObject* GetObject() override { return this; }
    void Clear() override;
    void Delete(int32_t index) override;
    void Exchange(int32_t index1, int32_t index2) override;
    int32_t Add(rtl::Ref<rtl::IInterface> item) override;

    // Set by Clear, Delete and Exchange.
    bool Modified() const { return FModified; }

private:
    TRefList<rtl::IInterface> FList;
    bool FModified = false;
};

}  // namespace framework
