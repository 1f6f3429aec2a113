#pragma once

#include <string>

#include "framework/f_Accessors.h"
#include "rtl/Interface.h"

namespace withholdcore {

// The income month the item managers work on, and whether it is declared. The declaration side
// keeps both (its declaration manager's current month); it registers this service, and the item
// managers ask only this, never the declaration manager.
struct IYKYJIncomeMonth : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{883E429A-675A-4E35-BB8E-1B40EEBD731C}")
    // "YYYYMM"; raises rtl::Exception when the month cannot be had.
    virtual std::string GetIncomeMonth() = 0;
    // Raises rtl::Exception when the declaration state cannot be had.
    virtual bool IsIncomeMonthDeclared() = 0;

protected:
    ~IYKYJIncomeMonth() = default;
};

// The service as the withholding plug-in registers it; raises when it cannot be had.
inline rtl::Ref<IYKYJIncomeMonth> YKYJIncomeMonth() {
    return framework::AccessService<IYKYJIncomeMonth, framework::TAccessorKind::Plain>(
        "创建申报管理接口失败！");
}

}  // namespace withholdcore
