/*
 * Declares the in-memory records of the reduction schedule. The field tables generate accessors,
 * members and published properties from the same rows, so a field added to a table appears in all
 * three places. The person and the detail list are outside those tables and need their own
 * handling wherever a record is copied. Summaries own a list of detail rows, and the list of
 * summaries answers questions over all of them.
 */
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_QueryConditionOf.h"
#include "framework/f_TypedItems.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_JMXXIntf.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXFields.h"

// The records of the reduction schedule: the detail row, the summary with its detail rows, their
// lists and the query condition. Only the reduction manager creates them.
namespace withholdcore {

// One reduction entry under a summary. Its key fields are overwritten with those of the summary
// when it is saved.
class TUlv_YKYJ_JMItem : public framework::TBusinessObjectImpl<IUlv_YKYJ_JMItem> {
public:
    ULV_JM_ITEM_FIELDS(ULV_FIELD_ACCESSORS)
    rtl::Ref<payeecore::INsrItem> GetNsrItem() override { return FNsrItem; }
    void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) override { FNsrItem = std::move(value); }
    void Assign(IUlv_YKYJ_JMItem* source) override { CopyFrom(source); }
    // The published fields as the business object copies them, then the source's person.
    void CopyFrom(framework::IBusinessObject* source) override;

    ULV_JM_ITEM_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_JMItem, framework::TBusinessObjectImpl<IUlv_YKYJ_JMItem>) {
        ULV_JM_ITEM_FIELDS(ULV_FIELD_PROP)
    }

private:
    // Held beside the table's fields; CopyFrom has to carry it over separately.
    rtl::Ref<payeecore::INsrItem> FNsrItem;
};

// Typed list of detail rows; AssignItems replaces its contents with new copies, while SetJMItem
// stores the reference given.
class TUlv_YKYJ_JMItems : public framework::TTypedItems<IUlv_YKYJ_JMItems, IUlv_YKYJ_JMItem> {
public:
    std::string ClassName() const override { return "TUlv_YKYJ_JMItems"; }

    rtl::Ref<IUlv_YKYJ_JMItem> GetJMItem(int32_t index) override;
    void SetJMItem(int32_t index, rtl::Ref<IUlv_YKYJ_JMItem> item) override;
    void AssignItems(IUlv_YKYJ_JMItems* source) override;
};

// The amount to be explained for one person, income item and manner, with the detail rows that
// explain it. JMJE is the expected amount; GetDetailTotal is what the rows add up to.
class TUlv_YKYJ_JMSummary : public framework::TBusinessObjectImpl<IUlv_YKYJ_JMSummary> {
public:
    TUlv_YKYJ_JMSummary() : FJMItems(rtl::MakeRef<TUlv_YKYJ_JMItems>()) {}
    ~TUlv_YKYJ_JMSummary() override;

    ULV_JM_SUMMARY_FIELDS(ULV_FIELD_ACCESSORS)
    rtl::Ref<payeecore::INsrItem> GetNsrItem() override { return FNsrItem; }
    void SetNsrItem(rtl::Ref<payeecore::INsrItem> value) override { FNsrItem = std::move(value); }
    rtl::Ref<IUlv_YKYJ_JMItems> GetJMItems() override { return FJMItems; }
    // Takes the reference without copying its rows, and nil is accepted, so code that reads the
    // list tests it first.
    void SetJMItems(rtl::Ref<IUlv_YKYJ_JMItems> value) override { FJMItems = std::move(value); }
    rtl::Currency GetDetailTotal() override;
    int32_t GetFillState() override;
    void Assign(IUlv_YKYJ_JMSummary* source) override { CopyFrom(source); }
    // The published fields, the person, then new copies of the source's detail rows.
    void CopyFrom(framework::IBusinessObject* source) override;

    ULV_JM_SUMMARY_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_JMSummary, framework::TBusinessObjectImpl<IUlv_YKYJ_JMSummary>) {
        ULV_JM_SUMMARY_FIELDS(ULV_FIELD_PROP)
    }

private:
    rtl::Ref<payeecore::INsrItem> FNsrItem;
    rtl::Ref<IUlv_YKYJ_JMItems> FJMItems;
};

// Summaries searched by person, income item and manner. GetFilledCount counts those with at least
// one detail row, whether or not their totals agree, and GetDetailTotal adds up rows, not the
// summaries' own JMJE.
class TUlv_YKYJ_JMSummarys
    : public framework::TTypedItems<IUlv_YKYJ_JMSummarys, IUlv_YKYJ_JMSummary> {
public:
    std::string ClassName() const override { return "TUlv_YKYJ_JMSummarys"; }

    rtl::Ref<IUlv_YKYJ_JMSummary> GetSummaryItem(int32_t index) override;
    int32_t GetFillState() override;
    int32_t GetFilledCount() override;
    rtl::Currency GetDetailTotal() override;
    void SetSummaryItem(int32_t index, rtl::Ref<IUlv_YKYJ_JMSummary> summary) override;
    void FindSummary(std::string_view nsrid, std::string_view sdxm,
                     rtl::Ref<IUlv_YKYJ_JMSummary>& summary, int32_t jmfs) override;
};

// Filter for loading summaries. LoadObjects reads JMFS, to choose between reductions and
// exemptions, and TXZT, to choose a fill state.
class TUlv_YKYJ_JMQueryCondition
    : public framework::TQueryConditionOf<IUlv_YKYJ_JMQueryCondition> {
public:
    ULV_JM_CONDITION_FIELDS(ULV_FIELD_ACCESSORS)
    ULV_JM_CONDITION_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TUlv_YKYJ_JMQueryCondition,
                   framework::TQueryConditionOf<IUlv_YKYJ_JMQueryCondition>) {
        ULV_JM_CONDITION_FIELDS(ULV_FIELD_PROP)
    }
};

}  // namespace withholdcore
