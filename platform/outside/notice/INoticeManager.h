#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Interface.h"

// The outside notice manager as the home page uses it: it fetches new notices from the tax
// office and answers queries over what it holds. Callers only pass the query's four values on.
namespace notice {

struct INotice : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{0E6F3D5B-2A41-4C8E-9B7D-51C6A2F4E803}")
    virtual int64_t GetID() = 0;
    // Title, time, business extension field.
    virtual std::string GetBT() = 0;
    virtual std::string GetSJ() = 0;
    virtual std::string GetYWKZZD() = 0;

protected:
    ~INotice() = default;
};

struct INoticeList : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{5B9C0E27-7D13-4F6A-8C25-E0A94B3D17F6}")
    virtual int32_t GetCount() = 0;
    // Empty outside the list.
    virtual rtl::Ref<INotice> GetItem(int32_t index) = 0;

protected:
    ~INoticeList() = default;
};

struct INoticeCondition : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{A7E2C4D1-3B58-4F09-96AE-2D7C81F5B460}")
    // The message kind ("ZYSS": disputes and appeals) and three values the manager interprets.
    virtual void SetValues(std::string_view first, int32_t second, std::string_view third,
                           std::string_view kind) = 0;

protected:
    ~INoticeCondition() = default;
};

// Callable from any thread.
struct INoticeManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{6D422DDC-B901-442D-B1CA-516E602E8043}")
    // Fetches new notices; `reserved` is nil. 0 on success.
    virtual int32_t FetchNotices(rtl::IInterface* reserved) = 0;
    // The number the host shows on its notice icon.
    virtual int32_t GetNoticeNumber() = 0;
    virtual rtl::Ref<INoticeCondition> NewQueryCondition() = 0;
    virtual rtl::Ref<INoticeList> NewNoticeList() = 0;
    // Fills `list` with the notices that meet `condition`; 0 on success.
    virtual int32_t Query(INoticeCondition* condition, INoticeList* list) = 0;

protected:
    ~INoticeManager() = default;
};

}  // namespace notice
