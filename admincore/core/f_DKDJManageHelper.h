#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/DBParam.h"
#include "dbgate/IDBMechanism.h"
#include "dbgate/IDBRecord.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"

// The company record store: the only code that reads and writes the company tables KJYWRXXB
// (one main row per company, keyed by the agent code) and KJYWRXXBMFB (one row per declaring
// unit, keyed by the agent identifier), mapped onto the withholding-agent record by a fixed
// field list.
namespace admincore {

// Which company table a column belongs to.
enum TTableScope : uint8_t { tsMain = 0, tsVice = 1, tsBoth = 2 };
// How a column's value is written: a number (integers and flags as 1/0), or the property's text
// (amounts, texts, flags written as text).
enum TFieldType : uint8_t { ftNumber = 0, ftAmount = 1, ftText = 2, ftFlagText = 3 };

// One column of a company table and the record property that holds its value.
struct IFieldItem : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{9295806D-9914-49DB-AAE2-DFBF5A1B0DBE}")
    virtual std::string GetFieldName() = 0;
    virtual std::string GetPropName() = 0;
    virtual uint8_t GetTableScope() = 0;
    virtual uint8_t GetFieldType() = 0;
    virtual void SetFieldName(std::string_view value) = 0;
    virtual void SetPropName(std::string_view value) = 0;
    virtual void SetTableScope(uint8_t value) = 0;
    virtual void SetFieldType(uint8_t value) = 0;

protected:
    ~IFieldItem() = default;
};

// The item list holding the columns, with typed access.
struct IFieldItems : framework::IItems {
    ULV_INTERFACE(framework::IItems, "{085FA718-81EB-46AD-B2B5-1D32103A1CC0}")
    using framework::IItems::Add;
    // Empty for an index outside the list.
    virtual rtl::Ref<IFieldItem> Items(int32_t index) = 0;
    // Throws rtl::EListError for an index outside the list.
    virtual void SetItems(int32_t index, rtl::Ref<IFieldItem> item) = 0;
    virtual int32_t Add(rtl::Ref<IFieldItem> item) = 0;

protected:
    ~IFieldItems() = default;
};

// Loads every stored company and stores one. Failures answer false with code and text in the
// error info; nothing raises.
struct IDKDJManageHelper : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{F2F1EC5F-6BBD-4952-9727-6EAE7B122AEE}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    // Fills `list` with one record per declaring unit (a unit without a main row too). An empty
    // `list` gets a new list; a given one is cleared first. When reading a row fails, `list` is
    // released (left empty).
    virtual bool LoadCompanies(rtl::Ref<framework::IKjywrInfos>& list) = 0;
    // Stores the record into both tables in one transaction: INSERT or UPDATE per table,
    // decided against the stored companies. May set the record's RegisteTime. A failure leaves
    // both tables unchanged.
    virtual bool SaveCompany(framework::IKjywrInfo* info) = 0;

protected:
    ~IDKDJManageHelper() = default;
};

class TFieldItem : public rtl::TInterfacedObject<IFieldItem> {
public:
    std::string ClassName() const override { return "TFieldItem"; }
    std::string GetFieldName() override { return FFieldName; }
    std::string GetPropName() override { return FPropName; }
    uint8_t GetTableScope() override { return FTableScope; }
    uint8_t GetFieldType() override { return FFieldType; }
    void SetFieldName(std::string_view value) override { FFieldName = value; }
    void SetPropName(std::string_view value) override { FPropName = value; }
    void SetTableScope(uint8_t value) override { FTableScope = value; }
    void SetFieldType(uint8_t value) override { FFieldType = value; }

private:
    std::string FFieldName;
    std::string FPropName;
    uint8_t FTableScope = tsMain;
    uint8_t FFieldType = ftNumber;
};

class TFieldItems : public rtl::TInterfacedObject<IFieldItems> {
public:
    TFieldItems();
    std::string ClassName() const override { return "TFieldItems"; }

    rtl::Ref<rtl::IInterface> GetItem(int32_t index) override { return FItems->GetItem(index); }
    int32_t GetCount() override { return FItems->GetCount(); }
    framework::TListNotifyEvent GetOnChange() override { return FItems->GetOnChange(); }
    void SetOnChange(framework::TListNotifyEvent handler) override {
        FItems->SetOnChange(std::move(handler));
    }
    void SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) override {
        FItems->SetItem(index, std::move(item));
    }
    rtl::TObject* GetObject() override { return this; }
    void Clear() override { FItems->Clear(); }
    void Delete(int32_t index) override { FItems->Delete(index); }
    void Exchange(int32_t index1, int32_t index2) override { FItems->Exchange(index1, index2); }
    int32_t Add(rtl::Ref<rtl::IInterface> item) override { return FItems->Add(std::move(item)); }

    rtl::Ref<IFieldItem> Items(int32_t index) override;
    void SetItems(int32_t index, rtl::Ref<IFieldItem> item) override;
    int32_t Add(rtl::Ref<IFieldItem> item) override;

private:
    rtl::Ref<framework::IItems> FItems;
};

// What the store takes from its surroundings. In the plug-in these come from the
// global-variables root and the company manager; tests pass a connection directly.
struct TDKDJManageHelperEnv {
    // The main database connection; required (empty or answering empty: no connection).
    std::function<rtl::Ref<dbgate::IDBMechanism>()> MainDB;
    // A new empty record / list; default: the framework's classes (a record that is not
    // detached, as NewKjywrInfo of the global variables makes it).
    std::function<rtl::Ref<framework::IKjywrInfo>()> NewKjywrInfo;
    std::function<rtl::Ref<framework::IKjywrInfos>()> NewKjywrInfos;
    // The company manager's list of every stored company (GetAllCompanies); empty answer: the
    // list is not available. Default: the companies are read anew with LoadCompanies.
    std::function<rtl::Ref<framework::IKjywrInfos>()> AllCompanies;
    // The clock of RegisteTime; default: rtl::Now.
    std::function<rtl::TDateTime()> Now;
};

class TDKDJManageHelper : public rtl::TInterfacedObject<IDKDJManageHelper> {
public:
    explicit TDKDJManageHelper(TDKDJManageHelperEnv env);
    std::string ClassName() const override { return "TDKDJManageHelper"; }

    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    bool LoadCompanies(rtl::Ref<framework::IKjywrInfos>& list) override;
    bool SaveCompany(framework::IKjywrInfo* info) override;

    // The column list, in the order of every INSERT and UPDATE.
    IFieldItems& FieldItems() const { return *FFieldItems; }

    // One statement with its values, bound by position ("?").
    struct TStatement {
        std::string SQL;
        std::vector<dbgate::DBParam> Params;
    };
    // The statement that writes `info` into one table (tsMain: KJYWRXXB, tsVice: KJYWRXXBMFB).
    // An UPDATE of the main table finds its row by the stored twin's agent code when a twin is
    // given, else by the record's own; one of the unit table by the record's identifier.
    bool MakeSQL(framework::IKjywrInfo* info, framework::IKjywrInfo* stored, bool insert,
                 TTableScope table, TStatement& out);

private:
    bool Init();
    // The new column item; the caller appends it.
    rtl::Ref<IFieldItem> AddItem(std::string_view fieldName, std::string_view propName,
                                 TTableScope scope, TFieldType type);
    bool FillCompanyByDBRecord(framework::IKjywrInfo* info, dbgate::IDBRecord* record);
    void DoAfterCommonFill(framework::IKjywrInfo* info);
    // The stored company with the record's agent code, else (with a DJXH) the one with its
    // DJXH; -1 when none.
    int32_t FindCompanyIndex(framework::IKjywrInfos& companies, framework::IKjywrInfo* info);
    rtl::Ref<framework::IKjywrInfos> AllCompanies();
    rtl::Ref<dbgate::IDBMechanism> MainDB();

    TDKDJManageHelperEnv FEnv;
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    rtl::Ref<IFieldItems> FFieldItems;
};

}  // namespace admincore
