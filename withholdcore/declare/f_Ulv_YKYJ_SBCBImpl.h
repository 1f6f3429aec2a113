#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_RefList.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_SBCBIntf.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBFields.h"

// The declaration summary: its row, its row list and the manager that reads and writes the table.
namespace withholdcore {

inline constexpr const char* SBCBTableName = "Ulv_YKYJ_SBCB";

class TUlv_YKYJ_SBCBItem : public framework::TBusinessObjectImpl<IUlv_YKYJ_SBCBItem> {
public:
    TUlv_YKYJ_SBCBItem() : FLastError(framework::CreateErrorInfo()) {}

    ULV_SBCB_FIELDS(ULV_FIELD_ACCESSORS)
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FLastError; }
    void Assign(IUlv_YKYJ_SBCBItem* source) override;

    ULV_SBCB_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_SBCBItem, framework::TBusinessObjectImpl<IUlv_YKYJ_SBCBItem>) {
        ULV_SBCB_FIELDS(ULV_FIELD_PROP)
    }

private:
    rtl::Ref<framework::IErrorInfo> FLastError;
};

class TUlv_YKYJ_SBCBItems : public rtl::TInterfacedObject<IUlv_YKYJ_SBCBItems> {
public:
    std::string ClassName() const override { return "TUlv_YKYJ_SBCBItems"; }

    // IItems
    rtl::Ref<rtl::IInterface> GetItem(int32_t index) override;
    int32_t GetCount() override { return FList.Count(); }
    framework::TListNotifyEvent GetOnChange() override { return FList.OnChange(); }
    void SetOnChange(framework::TListNotifyEvent handler) override;
    // Throws rtl::EListError for an index outside the list.
    void SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) override;
    rtl::TObject* GetObject() override { return this; }
    void Clear() override { FList.Clear(); }
    // Throws rtl::EListError for an index outside the list.
    void Delete(int32_t index) override { FList.Delete(index); }
    // Throws rtl::EListError for an index outside the list.
    void Exchange(int32_t index1, int32_t index2) override { FList.Exchange(index1, index2); }
    // An entry that is no summary row is kept as an empty entry.
    int32_t Add(rtl::Ref<rtl::IInterface> item) override;

    // IUlv_YKYJ_SBCBItems
    rtl::Ref<IUlv_YKYJ_SBCBItem> GetSBCBItem(int32_t index) override;
    int32_t IndexOf(IUlv_YKYJ_SBCBItem* item) override;

private:
    framework::TRefList<IUlv_YKYJ_SBCBItem> FList;
};

class TUlv_YKYJ_SBCBManager : public framework::TBusinessObjectImpl<IUlv_YKYJ_SBCBManager> {
public:
    TUlv_YKYJ_SBCBManager() : FErrorInfo(framework::CreateErrorInfo()) {}

    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FErrorInfo; }
    rtl::Ref<IUlv_YKYJ_SBCBItem> NewSBCBItem() override;
    rtl::Ref<IUlv_YKYJ_SBCBItems> NewSBCBItems() override;
    int32_t SaveObjects(IUlv_YKYJ_SBCBItems* items, std::string_view params) override;
    int32_t SaveObject(IUlv_YKYJ_SBCBItem* item, std::string_view params,
                       dbgate::IDBCommand* command) override;
    int32_t GetSBCBItems(rtl::Ref<IUlv_YKYJ_SBCBItems>& items, std::string_view sdyf) override;
    int32_t GetSBCBItem(rtl::Ref<IUlv_YKYJ_SBCBItem>& item, std::string_view sdyf,
                        std::string_view sdxm) override;

    ULV_PROPERTIES(TUlv_YKYJ_SBCBManager, framework::TBusinessObjectImpl<IUlv_YKYJ_SBCBManager>) {}

private:
    enum class TSaveStatement { Insert, Update, Delete };
    // Runs one statement of the item on the command; false after logging under `operation` and
    // storing (1, "数据保存出错。").
    bool Execute(dbgate::IDBCommand& command, TSaveStatement statement, IUlv_YKYJ_SBCBItem& item,
                 std::string_view operation);

    rtl::Ref<framework::IErrorInfo> FErrorInfo;
};

}  // namespace withholdcore
