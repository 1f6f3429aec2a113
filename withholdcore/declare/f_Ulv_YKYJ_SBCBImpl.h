/*
 * Declares the summary row, its list and its manager, with the row's members generated from
 * ULV_SBCB_FIELDS. The manager makes rows and lists, loads them by month or by key, and saves them
 * singly or as a batch. Each manager keeps one error info, which its operations share, so read it
 * before starting the next call.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_TypedItems.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_SBCBIntf.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBFields.h"

// The declaration summary: its row, its row list and the manager that reads and writes the table.
namespace withholdcore {

inline constexpr const char* SBCBTableName = "Ulv_YKYJ_SBCB";

class TUlv_YKYJ_SBCBItem : public framework::TBusinessObjectImpl<IUlv_YKYJ_SBCBItem> {
public:
    TUlv_YKYJ_SBCBItem() : FLastError(framework::CreateErrorInfo()) {}

    // One expansion each for accessors, members and properties: a field added to the table appears
    // in all three.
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

class TUlv_YKYJ_SBCBItems
    : public framework::TTypedItems<IUlv_YKYJ_SBCBItems, IUlv_YKYJ_SBCBItem> {
public:
    std::string ClassName() const override { return "TUlv_YKYJ_SBCBItems"; }

    rtl::Ref<IUlv_YKYJ_SBCBItem> GetSBCBItem(int32_t index) override;
    // Compares the three key fields, not the pointers.
    int32_t IndexOf(IUlv_YKYJ_SBCBItem* item) override;
};

class TUlv_YKYJ_SBCBManager : public framework::TBusinessObjectImpl<IUlv_YKYJ_SBCBManager> {
public:
    TUlv_YKYJ_SBCBManager() : FErrorInfo(framework::CreateErrorInfo()) {}

    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FErrorInfo; }
    rtl::Ref<IUlv_YKYJ_SBCBItem> NewSBCBItem() override;
    rtl::Ref<IUlv_YKYJ_SBCBItems> NewSBCBItems() override;
    int32_t SaveObjects(IUlv_YKYJ_SBCBItems* items, std::string_view params) override;
    // `command` may be null; a command of the main database is then made for this one call.
    int32_t SaveObject(IUlv_YKYJ_SBCBItem* item, std::string_view params,
                       dbgate::IDBCommand* command) override;
    // Null in `items` with result 0 means that the month has no rows.
    int32_t GetSBCBItems(rtl::Ref<IUlv_YKYJ_SBCBItems>& items, std::string_view sdyf) override;
    // Without a stored row it gives a new, unsaved one, so 0 does not prove that the row exists in
    // the table.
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
