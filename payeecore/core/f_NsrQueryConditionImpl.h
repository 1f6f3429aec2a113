#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_QueryCondition.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "rtl/Guid.h"
#include "rtl/Interface.h"

namespace payeecore {

// The person query condition: the framework's condition with the advanced search flags, all
// false when created.
//
// The framework's condition implements IQueryCondition once; INsrQueryCondition brings a second
// copy of those operations, which this class hands to the framework's implementation.
class TNsrQueryCondition : public framework::TQueryCondition, public INsrQueryCondition {
public:
    TNsrQueryCondition();

    // Resets the inherited conditions and HasAdvOption; the four month flags stay.
    void InitDefaults() override;

    bool GetHasAdvOption() override { return FHasAdvOption; }
    void SetHasAdvOption(bool value) override { FHasAdvOption = value; }
    bool GetBYWSK() override { return FBYWSK; }
    bool GetBYWSR() override { return FBYWSR; }
    bool GetSYWSK() override { return FSYWSK; }
    bool GetSYWSR() override { return FSYWSR; }
    void SetBYWSK(bool value) override { FBYWSK = value; }
    void SetBYWSR(bool value) override { FBYWSR = value; }
    void SetSYWSK(bool value) override { FSYWSK = value; }
    void SetSYWSR(bool value) override { FSYWSR = value; }

    // --- the second copy, handed to the framework's condition
    int32_t QueryInterface(const rtl::Guid& iid, void** out) override {
        return TQueryCondition::QueryInterface(iid, out);
    }
    int32_t AddRef() override { return TQueryCondition::AddRef(); }
    int32_t Release() override { return TQueryCondition::Release(); }
    std::string GetObjectName() override { return TQueryCondition::GetObjectName(); }
    int32_t GetRefCount() override { return TQueryCondition::GetRefCount(); }
    framework::TPropKind PropKind(int32_t index) override {
        return TQueryCondition::PropKind(index);
    }
    framework::TPropKind PropKindByName(std::string_view name) override {
        return TQueryCondition::PropKindByName(name);
    }
    int32_t PropCount() override { return TQueryCondition::PropCount(); }
    std::string PropName(int32_t index) override { return TQueryCondition::PropName(index); }
    std::string GetPropText(int32_t index) override { return TQueryCondition::GetPropText(index); }
    std::string GetPropTextByName(std::string_view name) override {
        return TQueryCondition::GetPropTextByName(name);
    }
    void SetObjectName(std::string_view name) override { TQueryCondition::SetObjectName(name); }
    void SetPropText(int32_t index, std::string_view text) override {
        TQueryCondition::SetPropText(index, text);
    }
    void SetPropTextByName(std::string_view name, std::string_view text) override {
        TQueryCondition::SetPropTextByName(name, text);
    }
    rtl::TObject* GetObject() override { return TQueryCondition::GetObject(); }
    void CopyFrom(framework::IBusinessObject* source) override {
        TQueryCondition::CopyFrom(source);
    }
    void Clear() override { TQueryCondition::Clear(); }
    bool HasProp(std::string_view name) override { return TQueryCondition::HasProp(name); }
    int32_t IndexOfProp(std::string_view name) override {
        return TQueryCondition::IndexOfProp(name);
    }
    std::string GetGH() override { return TQueryCondition::GetGH(); }
    std::string GetXM() override { return TQueryCondition::GetXM(); }
    std::string GetZZLX() override { return TQueryCondition::GetZZLX(); }
    std::string GetZZHM() override { return TQueryCondition::GetZZHM(); }
    std::string GetGJ() override { return TQueryCondition::GetGJ(); }
    std::string GetTag() override { return TQueryCondition::GetTag(); }
    bool GetPreciseQuery() override { return TQueryCondition::GetPreciseQuery(); }
    int32_t GetNSRZT() override { return TQueryCondition::GetNSRZT(); }
    uint8_t GetOption1() override { return TQueryCondition::GetOption1(); }
    uint8_t GetOption2() override { return TQueryCondition::GetOption2(); }
    uint8_t GetOption3() override { return TQueryCondition::GetOption3(); }
    uint8_t GetOption4() override { return TQueryCondition::GetOption4(); }
    uint8_t GetOption5() override { return TQueryCondition::GetOption5(); }
    int32_t GetXB() override { return TQueryCondition::GetXB(); }
    int32_t GetAGE_Q() override { return TQueryCondition::GetAGE_Q(); }
    int32_t GetAGE_Z() override { return TQueryCondition::GetAGE_Z(); }
    std::string GetGH_Q() override { return TQueryCondition::GetGH_Q(); }
    std::string GetGH_Z() override { return TQueryCondition::GetGH_Z(); }
    void SetGH(std::string_view value) override { TQueryCondition::SetGH(value); }
    void SetXM(std::string_view value) override { TQueryCondition::SetXM(value); }
    void SetZZLX(std::string_view value) override { TQueryCondition::SetZZLX(value); }
    void SetZZHM(std::string_view value) override { TQueryCondition::SetZZHM(value); }
    void SetGJ(std::string_view value) override { TQueryCondition::SetGJ(value); }
    void SetTag(std::string_view value) override { TQueryCondition::SetTag(value); }
    void SetPreciseQuery(bool value) override { TQueryCondition::SetPreciseQuery(value); }
    void SetNSRZT(int32_t value) override { TQueryCondition::SetNSRZT(value); }
    void SetOption1(uint8_t value) override { TQueryCondition::SetOption1(value); }
    void SetOption2(uint8_t value) override { TQueryCondition::SetOption2(value); }
    void SetOption3(uint8_t value) override { TQueryCondition::SetOption3(value); }
    void SetOption4(uint8_t value) override { TQueryCondition::SetOption4(value); }
    void SetOption5(uint8_t value) override { TQueryCondition::SetOption5(value); }
    void SetXB(int32_t value) override { TQueryCondition::SetXB(value); }
    void SetAGE_Q(int32_t value) override { TQueryCondition::SetAGE_Q(value); }
    void SetAGE_Z(int32_t value) override { TQueryCondition::SetAGE_Z(value); }
    void SetGH_Q(std::string_view value) override { TQueryCondition::SetGH_Q(value); }
    void SetGH_Z(std::string_view value) override { TQueryCondition::SetGH_Z(value); }
    std::string GetLBBH() override { return TQueryCondition::GetLBBH(); }
    void SetLBBH(std::string_view value) override { TQueryCondition::SetLBBH(value); }
    std::string GetGXSJ_Q() override { return TQueryCondition::GetGXSJ_Q(); }
    void SetGXSJ_Q(std::string_view value) override { TQueryCondition::SetGXSJ_Q(value); }
    std::string GetGXSJ_Z() override { return TQueryCondition::GetGXSJ_Z(); }
    void SetGXSJ_Z(std::string_view value) override { TQueryCondition::SetGXSJ_Z(value); }
    std::string GetRZZT() override { return TQueryCondition::GetRZZT(); }
    std::string GetSBZT() override { return TQueryCondition::GetSBZT(); }
    std::string GetNSRSBH() override { return TQueryCondition::GetNSRSBH(); }
    void SetNSRSBH(std::string_view value) override { TQueryCondition::SetNSRSBH(value); }
    void SetRZZT(std::string_view value) override { TQueryCondition::SetRZZT(value); }
    void SetSBZT(std::string_view value) override { TQueryCondition::SetSBZT(value); }

    bool FHasAdvOption = false;
    bool FBYWSR = false;
    bool FBYWSK = false;
    bool FSYWSR = false;
    bool FSYWSK = false;

    ULV_PROPERTIES(TNsrQueryCondition, framework::TQueryCondition) {
        ULV_PROP(HasAdvOption, Enum);
        ULV_PROP(BYWSR, Enum);
        ULV_PROP(BYWSK, Enum);
        ULV_PROP(SYWSR, Enum);
        ULV_PROP(SYWSK, Enum);
    }

protected:
    bool QueryExtra(const rtl::Guid& iid, void** out) override;
};

// The person grid's paging: every page-info operation goes to an inner page info created through
// the service factory (the framework's own when the factory offers none); the lists come back as
// person lists.
class TNsrPageInfo : public rtl::TInterfacedObject<INsrPageInfo> {
public:
    TNsrPageInfo();

    std::string ClassName() const override { return "TNsrPageInfo"; }

    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FInner->GetErrorInfo(); }
    int32_t GetRecordCount() override { return FInner->GetRecordCount(); }
    int32_t GetPageCount() override { return FInner->GetPageCount(); }
    int32_t GetPageSize() override { return FInner->GetPageSize(); }
    int32_t GetPageIndex() override { return FInner->GetPageIndex(); }
    rtl::Ref<framework::IItems> GetItems() override { return FInner->GetItems(); }
    rtl::Ref<framework::IItems> GetPageItems() override { return FInner->GetPageItems(); }
    void SetPageIndex(int32_t index) override { FInner->SetPageIndex(index); }
    void SetPageSize(int32_t size) override { FInner->SetPageSize(size); }
    rtl::TObject* GetObject() override { return FInner->GetObject(); }
    int32_t Init(rtl::Ref<framework::IItems> items, rtl::Ref<framework::IItems> pageItems,
                 int32_t pageSize) override {
        return FInner->Init(std::move(items), std::move(pageItems), pageSize);
    }
    bool Next() override { return FInner->Next(); }
    bool Prior() override { return FInner->Prior(); }
    void GotoPage(int32_t index) override { FInner->GotoPage(index); }
    bool IsLast() override { return FInner->IsLast(); }
    bool IsFirst() override { return FInner->IsFirst(); }
    void Rebuild() override { FInner->Rebuild(); }
    int32_t InitWithNewPage(rtl::Ref<framework::IItems> items, int32_t pageSize) override {
        return FInner->InitWithNewPage(std::move(items), pageSize);
    }

    rtl::Ref<INsrItems> GetNsrItems() override { return rtl::Query<INsrItems>(GetItems()); }
    rtl::Ref<INsrItems> GetPageNsrItems() override { return rtl::Query<INsrItems>(GetPageItems()); }

private:
    rtl::Ref<framework::IPageInfo> FInner;
};

}  // namespace payeecore
