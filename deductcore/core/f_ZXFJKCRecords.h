/*
 * Defines the in-memory form of a deduction record: a main record that refers to a person and owns
 * a list of detail rows. Each class expands one field-list macro for accessors, members and
 * published properties, so a field added to the list appears in all three. Whatever stands outside
 * those lists, such as rows, loan items, co-supporters and the person, has to be carried by an
 * overridden CopyFrom. Checks and saves are delegated to the free functions VerifyRow,
 * VerifyRecord and SaveRecord, which put their reason into the object's own error object.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_TypedItems.h"
#include "rtl/Interface.h"

// The deduction records: detail rows of every kind, the main records, their lists and the query.
// Only the kind managers and the store create them.
namespace deductcore {

// Declared with its underlying type so that it can be used by value here without the store header;
// the type must match the one in the full definition.
enum class TKind : int32_t;

// The row's field checks (f_ZXFJKCChecks.cpp); 0 or -1 with the reason in `error`.
int32_t VerifyRow(IUlv_ZXFJKC_SBMXB& row, std::string_view prop, framework::IErrorInfo& error);

// What every detail row implements, over one kind's row interface.
template <class Intf>
class TRowOf : public framework::TBusinessObjectImpl<Intf> {
public:
    ULV_ZXFJKC_SBMXB_FIELDS(ULV_FIELD_ACCESSORS)
    std::string GetSBZTMC() override { return SBZTText(FSBZT); }
    // "this->" is required because CopyFrom sits in a base that depends on the template parameter
    // and wouldn't be found by its bare name.
    void Assign(IUlv_ZXFJKC_SBMXB* source) override { this->CopyFrom(source); }
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FError; }
    int32_t Verify(std::string& param) override;

    ULV_ZXFJKC_SBMXB_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TRowOf, framework::TBusinessObjectImpl<Intf>) {
        ULV_ZXFJKC_SBMXB_FIELDS(ULV_FIELD_PROP)
    }

protected:
    // Made with the row, so Verify can dereference it without a test. GetLastError returns this
    // same object, and the next Verify clears it.
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

// The "VERIFY_PROP" value of a check's parameter text; empty for every field.
std::string VerifyPropOf(std::string_view param);

// Defined outside the class because VerifyPropOf has to be declared first: its argument doesn't
// depend on the template parameter, so the name is looked up right here. An empty `param` checks
// every field.
template <class Intf>
int32_t TRowOf<Intf>::Verify(std::string& param) {
    FError->Clear();
    return VerifyRow(*this, VerifyPropOf(param), *FError);
}

// FIELDS is the name of a field-list macro, expanded once each for accessors, members and
// properties. Use it only for rows whose data lies wholly in that list; TZFDKZCMXB is written by
// hand because its loan items don't.
#define ULV_ZXFJKC_ROW_CLASS(Cls, Intf, FIELDS)                      \
    class Cls : public TRowOf<Intf> {                                \
    public:                                                          \
        FIELDS(ULV_FIELD_ACCESSORS)                                  \
        FIELDS(ULV_FIELD_MEMBER)                                     \
        ULV_PROPERTIES(Cls, TRowOf<Intf>) { FIELDS(ULV_FIELD_PROP) } \
    };
ULV_ZXFJKC_ROW_CLASS(TXLJYMXB, IUlv_ZXFJKC_XLJYMXB, ULV_ZXFJKC_XLJYMXB_FIELDS)
ULV_ZXFJKC_ROW_CLASS(TFXLJYMXB, IUlv_ZXFJKC_FXLJYMXB, ULV_ZXFJKC_FXLJYMXB_FIELDS)
ULV_ZXFJKC_ROW_CLASS(TZNJYMXB, IUlv_ZXFJKC_ZNJYMXB, ULV_ZXFJKC_ZNJYMXB_FIELDS)
ULV_ZXFJKC_ROW_CLASS(TZFZJZCMXB, IUlv_ZXFJKC_ZFZJZCMXB, ULV_ZXFJKC_ZFZJZCMXB_FIELDS)
ULV_ZXFJKC_ROW_CLASS(TSYLRMXB, IUlv_ZXFJKC_SYLRMXB, ULV_ZXFJKC_SYLRMXB_FIELDS)
ULV_ZXFJKC_ROW_CLASS(TDBYLMXB, IUlv_ZXFJKC_DBYLMXB, ULV_ZXFJKC_DBYLMXB_FIELDS)
#undef ULV_ZXFJKC_ROW_CLASS

class TDKFSItem : public framework::TBusinessObjectImpl<IUlv_ZXFJKC_DKFSItem> {
public:
    ULV_ZXFJKC_DKFSITEM_FIELDS(ULV_FIELD_ACCESSORS)
    void Assign(IUlv_ZXFJKC_DKFSItem* source) override { CopyFrom(source); }
    ULV_ZXFJKC_DKFSITEM_FIELDS(ULV_FIELD_MEMBER)
    ULV_PROPERTIES(TDKFSItem, framework::TBusinessObjectImpl<IUlv_ZXFJKC_DKFSItem>) {
        ULV_ZXFJKC_DKFSITEM_FIELDS(ULV_FIELD_PROP)
    }
};

// The house with its provident-fund and commercial loan items.
class TZFDKZCMXB : public TRowOf<IUlv_ZXFJKC_ZFDKZCMXB> {
public:
    TZFDKZCMXB();
    ULV_ZXFJKC_ZFDKZCMXB_FIELDS(ULV_FIELD_ACCESSORS)
    rtl::Ref<IUlv_ZXFJKC_DKFSItem> GetGJJDKItem() override { return FGJJDK; }
    // Hands out the live item, so a change made through it changes the house. There is no setter:
    // the two items stay the same objects for the life of the row.
    rtl::Ref<IUlv_ZXFJKC_DKFSItem> GetSYDKItem() override { return FSYDK; }
    // The published fields, then the source's loan items.
    void CopyFrom(framework::IBusinessObject* source) override;

    ULV_ZXFJKC_ZFDKZCMXB_FIELDS(ULV_FIELD_MEMBER)
    ULV_PROPERTIES(TZFDKZCMXB, TRowOf<IUlv_ZXFJKC_ZFDKZCMXB>) {
        ULV_ZXFJKC_ZFDKZCMXB_FIELDS(ULV_FIELD_PROP)
    }

private:
    // Both items are set in the constructor and lie outside the field list, which is why CopyFrom
    // has to carry them separately.
    rtl::Ref<IUlv_ZXFJKC_DKFSItem> FGJJDK;
    rtl::Ref<IUlv_ZXFJKC_DKFSItem> FSYDK;
};

class TGTSYR : public framework::TBusinessObjectImpl<IUlv_ZXFJKC_GTSYR> {
public:
    ULV_ZXFJKC_GTSYR_FIELDS(ULV_FIELD_ACCESSORS)
    void Assign(IUlv_ZXFJKC_GTSYR* source) override { CopyFrom(source); }
    ULV_ZXFJKC_GTSYR_FIELDS(ULV_FIELD_MEMBER)
    ULV_PROPERTIES(TGTSYR, framework::TBusinessObjectImpl<IUlv_ZXFJKC_GTSYR>) {
        ULV_ZXFJKC_GTSYR_FIELDS(ULV_FIELD_PROP)
    }
};

// A new copy of a row of any kind; nil for nil.
rtl::Ref<IUlv_ZXFJKC_SBMXB> CopyRow(IUlv_ZXFJKC_SBMXB* source);

class TSBMXBs : public framework::TTypedItems<IUlv_ZXFJKC_SBMXBs, IUlv_ZXFJKC_SBMXB> {
public:
    std::string ClassName() const override { return "TSBMXBs"; }
    // Nil for an index outside the list, so callers must test the result before using it.
    rtl::Ref<IUlv_ZXFJKC_SBMXB> GetSBMXB(int32_t index) override;
    int32_t AddSBMXB(rtl::Ref<IUlv_ZXFJKC_SBMXB> row) override { return Append(std::move(row)); }
};

class TGTSYRs : public framework::TTypedItems<IUlv_ZXFJKC_GTSYRs, IUlv_ZXFJKC_GTSYR> {
public:
    std::string ClassName() const override { return "TGTSYRs"; }
    rtl::Ref<IUlv_ZXFJKC_GTSYR> GetGTSYR(int32_t index) override;
    int32_t AddGTSYR(rtl::Ref<IUlv_ZXFJKC_GTSYR> row) override { return Append(std::move(row)); }
};

// The kind's record check (f_ZXFJKCChecks.cpp): -1, 1 or 0 with the text in `error`.
int32_t VerifyRecord(TKind kind, IUlv_ZXFJKC_SBZB& record, std::string_view prop,
                     framework::IErrorInfo& error);
// Saves through the kind's store (f_ZXFJKCStore.cpp); false with the reason in `error`.
bool SaveRecord(TKind kind, IUlv_ZXFJKC_SBZB& record, framework::IErrorInfo& error);

// What every main record implements, over one kind's record interface.
template <class Intf>
class TSBZBOf : public framework::TBusinessObjectImpl<Intf> {
public:
    // The kind decides which checks Verify runs and which store Save writes to. CopyFrom leaves it
    // alone, so a record keeps its kind whatever it is assigned from.
    explicit TSBZBOf(TKind kind) : FKind(kind) {}
    // A caller that still holds the list from GetSBMXBs finds it empty once the record is gone.
    ~TSBZBOf() override { FRows->Clear(); }

    ULV_ZXFJKC_SBZB_FIELDS(ULV_FIELD_ACCESSORS)
    std::string GetGH() override { return FNsrItem ? FNsrItem->GetGH() : std::string(); }
    // Name and papers are read from the person at each call and not stored in the record, so they
    // follow changes to the person and are empty while none is set.
    std::string GetXM() override { return FNsrItem ? FNsrItem->GetXM() : std::string(); }
    std::string GetZZLX() override { return FNsrItem ? FNsrItem->GetZZLX() : std::string(); }
    std::string GetZZHM() override { return FNsrItem ? FNsrItem->GetZZHM() : std::string(); }
    std::string GetSBZTMC() override { return SBZTText(FSBZT); }
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FError; }
    rtl::Ref<payeecore::INsrItem> GetNsrItem() override { return FNsrItem; }
    void SetNsrItem(rtl::Ref<payeecore::INsrItem> person) override {
        FNsrItem = std::move(person);
        // Keeps the id in step with the person. Setting nil removes the person but leaves the last
        // id, so FNSRID can be filled while GetNsrItem answers nil.
        if (FNsrItem) FNSRID = FNsrItem->GetNSRID();
    }
    // The live list, not a copy: rows added to it belong to the record at once.
    rtl::Ref<IUlv_ZXFJKC_SBMXBs> GetSBMXBs() override { return FRows; }
    void Assign(IUlv_ZXFJKC_SBZB* source) override { this->CopyFrom(source); }
    // The published fields, the person, then new copies of the source's rows.
    void CopyFrom(framework::IBusinessObject* source) override {
        framework::TBusinessObjectImpl<Intf>::CopyFrom(source);
        auto record = rtl::Query<IUlv_ZXFJKC_SBZB>(source);
        // Copying a record onto itself must end here, because the Clear below would delete the
        // rows before they are read.
        if (!record || record.Get() == static_cast<IUlv_ZXFJKC_SBZB*>(this)) return;
        // The person is shared with the source, unlike the rows, which are copied one by one.
        FNsrItem = record->GetNsrItem();
        FRows->Clear();
        auto rows = record->GetSBMXBs();
        for (int32_t i = 0; rows && i < rows->GetCount(); ++i)
            FRows->AddSBMXB(CopyRow(rows->GetSBMXB(i).Get()));
    }
    // Stops at the first failed test, so only one reason is given. The year is judged by its
    // length alone: "2024" passes, "24" doesn't. A record awaiting feedback is refused even when
    // person and year are in order.
    bool IsReady() override {
        FError->Clear();
        if (FNSRID.empty())
            FError->SetError(1, "未选择纳税人。");
        else if (FND.size() != 4)
            FError->SetError(1, "扣除年度不正确。");
        else if (FSBZT == SBZTAwaiting)
            FError->SetError(1, "记录处于待反馈状态，不能修改。");
        else
            return true;
        return false;
    }
    // Clears the old reason first, so afterwards GetLastError speaks of this check alone. Of the
    // three results only -1 keeps Save from going on.
    int32_t Verify(std::string& param) override {
        FError->Clear();
        return VerifyRecord(FKind, *this, VerifyPropOf(param), *FError);
    }
    bool Save(int32_t flag) override {
        // Flag 1 checks the whole record first, since the empty `param` names no single field. A
        // result of 1 or 0 still saves; with another flag the record goes to the store without
        // this check.
        if (flag == 1) {
            std::string param;
            if (Verify(param) == -1) return false;
        }
        return SaveRecord(FKind, *this, *FError);
    }
    TKind Kind() const { return FKind; }

    ULV_ZXFJKC_SBZB_FIELDS(ULV_FIELD_MEMBER)
    ULV_PROPERTIES(TSBZBOf, framework::TBusinessObjectImpl<Intf>) {
        ULV_ZXFJKC_SBZB_FIELDS(ULV_FIELD_PROP)
    }

protected:
    TKind FKind;
    rtl::Ref<payeecore::INsrItem> FNsrItem;
    // Never nil, so the destructor and CopyFrom can use it untested. TSBMXBs must stay defined
    // above this template.
    rtl::Ref<IUlv_ZXFJKC_SBMXBs> FRows = rtl::MakeRef<TSBMXBs>();
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

// The one main record with a second list, its co-supporters, which needs the same care as the
// rows: cleared on destruction and copied object by object in CopyFrom.
class TSYLRZB : public TSBZBOf<IUlv_ZXFJKC_SYLRZB> {
public:
    TSYLRZB();
    ~TSYLRZB() override { FGTSYRs->Clear(); }
    ULV_ZXFJKC_SYLRZB_FIELDS(ULV_FIELD_ACCESSORS)
    rtl::Ref<IUlv_ZXFJKC_GTSYRs> GetGTSYRs() override { return FGTSYRs; }
    // The main record's copy, then new copies of the source's co-supporters.
    void CopyFrom(framework::IBusinessObject* source) override;

    ULV_ZXFJKC_SYLRZB_FIELDS(ULV_FIELD_MEMBER)
    ULV_PROPERTIES(TSYLRZB, TSBZBOf<IUlv_ZXFJKC_SYLRZB>) {
        ULV_ZXFJKC_SYLRZB_FIELDS(ULV_FIELD_PROP)
    }

private:
    // Lies outside the field list, so a new place that copies this record must go through CopyFrom
    // or the co-supporters are lost.
    rtl::Ref<IUlv_ZXFJKC_GTSYRs> FGTSYRs = rtl::MakeRef<TGTSYRs>();
};

// The kind of a main record made here.
TKind KindOf(IUlv_ZXFJKC_SBZB& record);

class TQuery : public framework::TBusinessObjectImpl<IUlv_ZXFJKC_Query> {
public:
    // Returns the query to the state in which it excludes nothing, so one object can serve several
    // searches.
    void Reset() override;
    ULV_ZXFJKC_QUERY_FIELDS(ULV_FIELD_ACCESSORS)
    ULV_ZXFJKC_QUERY_FIELDS(ULV_FIELD_MEMBER)
    ULV_PROPERTIES(TQuery, framework::TBusinessObjectImpl<IUlv_ZXFJKC_Query>) {
        ULV_ZXFJKC_QUERY_FIELDS(ULV_FIELD_PROP)
    }
};

// A list of main records of whatever kind. It holds references, so one record can stand in several
// lists at once, as it does after Filter.
class TSBZBs : public framework::TTypedItems<IUlv_ZXFJKC_SBZBs, IUlv_ZXFJKC_SBZB> {
public:
    std::string ClassName() const override { return "TSBZBs"; }
    rtl::Ref<IUlv_ZXFJKC_SBZB> GetSBZB(int32_t index) override;
    int32_t AddSBZB(rtl::Ref<IUlv_ZXFJKC_SBZB> record) override {
        return Append(std::move(record));
    }
    rtl::Ref<IUlv_ZXFJKC_SBZBs> Filter(IUlv_ZXFJKC_Query* query) override;
    // Compares the stored id of each record and not its person, so a record without a person is
    // found too.
    int32_t IndexOfNSRID(std::string_view nsrid) override;
};

// Whether a record passes the query (the rule of TSBZBs::Filter).
bool MatchesQuery(IUlv_ZXFJKC_SBZB& record, IUlv_ZXFJKC_Query& query);

}  // namespace deductcore
