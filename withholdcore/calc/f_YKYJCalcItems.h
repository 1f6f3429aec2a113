#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/f_ItemsIntf.h"
#include "framework/f_RefList.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_YKYJCalcIntf.h"

// The list of calculation records with its filtering and paging, and the search filter.
namespace withholdcore {

class TYKYJCalcFilter : public rtl::TInterfacedObject<IYKYJCalcFilter> {
public:
    std::string ClassName() const override { return "TYKYJCalcFilter"; }

    std::string GetXM() override { return FXM; }
    std::string GetZZLX() override { return FZZLX; }
    std::string GetZZHM() override { return FZZHM; }
    std::string GetGH() override { return FGH; }
    void SetXM(std::string_view value) override { FXM = value; }
    void SetZZLX(std::string_view value) override { FZZLX = value; }
    void SetZZHM(std::string_view value) override { FZZHM = value; }
    void SetGH(std::string_view value) override { FGH = value; }
    void Clear() override;

private:
    std::string FXM;
    std::string FZZLX;
    std::string FZZHM;
    std::string FGH;
};

class TYKYJCalcItems : public rtl::TInterfacedObject<IYKYJCalcItems> {
public:
    std::string ClassName() const override { return "TYKYJCalcItems"; }

    // IItems
    rtl::Ref<rtl::IInterface> GetItem(int32_t index) override;
    int32_t GetCount() override { return FList.Count(); }
    framework::TListNotifyEvent GetOnChange() override { return FList.OnChange(); }
    void SetOnChange(framework::TListNotifyEvent handler) override;
    // An entry that is no calculation record is kept as an empty entry.
    // Throws rtl::EListError for an index outside the list.
    void SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) override;
    rtl::TObject* GetObject() override { return this; }
    void Clear() override { FList.Clear(); }
    // Throws rtl::EListError for an index outside the list.
    void Delete(int32_t index) override { FList.Delete(index); }
    // Throws rtl::EListError for an index outside the list.
    void Exchange(int32_t index1, int32_t index2) override { FList.Exchange(index1, index2); }
    // An entry that is no calculation record is kept as an empty entry.
    int32_t Add(rtl::Ref<rtl::IInterface> item) override;

    // IYKYJCalcItems
    rtl::Ref<IYKYJCalcItem> GetCalcItem(int32_t index) override;
    void SetCalcItem(int32_t index, rtl::Ref<IYKYJCalcItem> item) override;
    int32_t AddCalcItem(rtl::Ref<IYKYJCalcItem> item) override { return FList.Add(item); }
    void Filte(IYKYJCalcFilter* filter, rtl::Ref<IYKYJCalcItems>& result) override;
    void PageItems(int32_t pageSize, int32_t pageNo, rtl::Ref<IYKYJCalcItems>& result) override;

private:
    framework::TRefList<IYKYJCalcItem> FList;
};

}  // namespace withholdcore
