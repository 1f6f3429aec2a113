#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/Interface.h"

// The online help manager: a screen's business guide and frequent questions and the
// learning-centre entries, opened in the learning-centre program; the portal's online assistant
// page of a function code, opened by the host.
namespace admincore {

// One entry of the help list file. Setting Value turns every "|" into "&".
struct IHelpItem : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{000F9D5C-CDDA-4B97-BD7D-A08C4B5BCA6F}")
    virtual std::string GetDisplay() = 0;
    virtual std::string GetKey() = 0;
    virtual std::string GetValue() = 0;
    virtual std::string GetRemark() = 0;
    virtual void SetRemark(std::string_view value) = 0;
    virtual void SetKey(std::string_view value) = 0;
    virtual void SetValue(std::string_view value) = 0;
    virtual void SetDisplay(std::string_view value) = 0;

protected:
    ~IHelpItem() = default;
};

struct IOLHelpList : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{F3492685-3945-4F68-BD95-EBD29A1C0776}")
    // Empty outside the list.
    virtual rtl::Ref<IHelpItem> GetHelpItem(int32_t index) = 0;
    virtual void SetHelpItem(int32_t index, rtl::Ref<IHelpItem> item) = 0;
    // A new empty item, not added to the list.
    virtual rtl::Ref<IHelpItem> NewHelpItem() = 0;

protected:
    ~IOLHelpList() = default;
};

// Keys are looked up exactly; the first entry of a key wins. The text references are the
// caller's and passed on or left as they are.
struct IOnlineHelpManager : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{B6A053DA-C682-4D17-BBC0-621E985E25E6}")
    virtual void ShowYWZY(std::string_view key, std::string& reference) = 0;
    virtual void ShowCJWT(std::string_view key, std::string& reference) = 0;
    // An empty code shows the assistant's page of "M9100-01-00-00-00".
    virtual void ShowOnlineHelps(std::string_view code, std::string& reference) = 0;
    virtual void CloseOnlineHelps(std::string& reference) = 0;
    virtual void OpenCenterStudy(std::string_view key) = 0;
    // True when the learning-centre program was started for the pairs before "FunCode".
    virtual bool OpenClassroomByParam(std::string_view params) = 0;
    virtual void OpenCenterStudyContent(std::string_view key) = 0;

protected:
    ~IOnlineHelpManager() = default;
};

}  // namespace admincore
