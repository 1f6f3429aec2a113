#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_QueryCondition.h"
#include "rtl/Guid.h"
#include "rtl/Interface.h"

namespace framework {

// The framework's condition as the implementation of an interface I that extends
// IQueryCondition: I brings a second copy of IQueryCondition's operations, which this class hands
// to TQueryCondition, and QueryInterface answers I as well. A subclass adds I's own operations.
template <class I>
class TQueryConditionOf : public TQueryCondition, public I {
public:
    int32_t QueryInterface(const rtl::Guid& iid, void** out) override {
        return TQueryCondition::QueryInterface(iid, out);
    }
    int32_t AddRef() override { return TQueryCondition::AddRef(); }
    int32_t Release() override { return TQueryCondition::Release(); }
    std::string GetObjectName() override { return TQueryCondition::GetObjectName(); }
    int32_t GetRefCount() override { return TQueryCondition::GetRefCount(); }
    TPropKind PropKind(int32_t index) override { return TQueryCondition::PropKind(index); }
    TPropKind PropKindByName(std::string_view name) override {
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
    void CopyFrom(IBusinessObject* source) override { TQueryCondition::CopyFrom(source); }
    void Clear() override { TQueryCondition::Clear(); }
    void InitDefaults() override { TQueryCondition::InitDefaults(); }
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

protected:
    bool QueryExtra(const rtl::Guid& iid, void** out) override {
        return rtl::detail::FindInterface<I>(static_cast<I*>(this), iid, out);
    }
};

}  // namespace framework
