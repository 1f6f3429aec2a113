#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dbgate/IDBCommand.h"
#include "framework/BusinessObject.h"
#include "framework/FieldTable.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_TypedItems.h"
#include "rtl/CompactString.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "rtl/Text.h"
#include "withholdcore/api/f_YKYJPreviousTaxIntf.h"
#include "withholdcore/calc/f_YKYJCalcBase.h"
#include "withholdcore/calc/f_YKYJPreviousTaxFields.h"

namespace withholdcore {

// The table of the previous-period rows.
inline constexpr const char* PreviousTaxTable = "Ulv_YKYJ_WYLJB";

// One person's cumulative figures of one income item. A new record has KJYWRID 0, empty texts,
// no person, every amount 0 and GXBZ 0.
class TYKYJPreviousTaxItem : public TYKYJCalcBase<IYKYJPreviousTaxItem> {
public:
    ULV_YKYJ_PRETAX_FIELDS(ULV_FIELD_ACCESSORS)
    bool Equals(IYKYJPreviousTaxItem* other) override;

    ULV_YKYJ_PRETAX_FIELDS(ULV_FIELD_MEMBER)

    ULV_PROPERTIES(TYKYJPreviousTaxItem, TYKYJCalcBase<IYKYJPreviousTaxItem>) {
        ULV_YKYJ_PRETAX_FIELDS(ULV_FIELD_PROP)
    }
};

// The list of previous-period records. The lookups by person go through an index of each
// person's positions, made at the first lookup and dropped by every change of the list: a month
// run looks up every person of the company, which a scan of the list per person made quadratic.
// A record's person is read when the index is made, so a record is filled before it is added.
class TYKYJPreviousTaxItems
    : public framework::TTypedItems<IYKYJPreviousTaxItems, IYKYJPreviousTaxItem> {
    using Base = framework::TTypedItems<IYKYJPreviousTaxItems, IYKYJPreviousTaxItem>;

public:
    std::string ClassName() const override { return "TYKYJPreviousTaxItems"; }

    void SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) override {
        FByPerson.reset();
        Base::SetItem(index, std::move(item));
    }
    void Clear() override {
        FByPerson.reset();
        Base::Clear();
    }
    void Delete(int32_t index) override {
        FByPerson.reset();
        Base::Delete(index);
    }
    void Exchange(int32_t index1, int32_t index2) override {
        FByPerson.reset();
        Base::Exchange(index1, index2);
    }
    int32_t Add(rtl::Ref<rtl::IInterface> item) override {
        FByPerson.reset();
        return Base::Add(std::move(item));
    }

    rtl::Ref<IYKYJPreviousTaxItem> GetPreviousTaxItem(int32_t index) override;
    void SetPreviousTaxItem(int32_t index, rtl::Ref<IYKYJPreviousTaxItem> item) override {
        FByPerson.reset();
        Put(index, std::move(item));
    }
    rtl::Ref<IYKYJPreviousTaxItems> GetItemsByNsrID(std::string_view nsrid) override;
    rtl::Ref<IYKYJPreviousTaxItems> GetZhsdItemsByNsrID(std::string_view nsrid) override;
    rtl::Ref<IYKYJPreviousTaxItem> GetItemByNsrIDSDXM(std::string_view nsrid,
                                                      std::string_view sdxm) override;

private:
    using TPositions = std::vector<int32_t>;
    // The positions of the person's records in list order; nothing when there are none.
    const TPositions* PositionsOf(std::string_view nsrid);

    std::optional<std::unordered_map<std::string, TPositions, rtl::TextHashNoCase,
                                     rtl::TextEqualNoCase>>
        FByPerson;
};

// The figures of one stored previous-period row that the month's wage step adds: a month run
// reads them for the whole company without a record per row.
struct TPreviousFigures {
    // As stored (a record gives its person's: empty without a person); matched without case.
    // Compact: a month run holds a row for nearly every person.
    rtl::TCompactString NSRID;
    rtl::TCompactString SDXM;
    rtl::Currency SRE, MSSR, ZXKC, ZXFJKC, QTKC, JMSE, YKJSE, ZYKCDJZE;
};

// Previous-period figures grouped by person (NSRID without ASCII case, as the list's lookups),
// each person's rows in the order they were read.
class TPreviousFiguresByPerson {
public:
    explicit TPreviousFiguresByPerson(std::vector<TPreviousFigures> rows);
    std::span<const TPreviousFigures> Of(std::string_view nsrid) const;

private:
    std::vector<TPreviousFigures> FRows;
    // Where the last answer ended.
    mutable size_t FNext = 0;
};

// The previous-period manager: the download of "J078", the stored rows and their sums. The
// current company and income month are read at every use.
class TYKYJPreviousTaxManager : public rtl::TInterfacedObject<IYKYJPreviousTaxManager> {
public:
    TYKYJPreviousTaxManager();
    std::string ClassName() const override { return "TYKYJPreviousTaxManager"; }

    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FLastError; }
    int32_t LoadData(rtl::Ref<IYKYJPreviousTaxItems>& items,
                     svclib::IProgressView* progress) override;
    int32_t Download(std::string_view password, rtl::Ref<IYKYJPreviousTaxItems>& items,
                     svclib::IProgressView* progress) override;
    bool HasCurrentDataDownloaded() override;
    bool Summary(std::string_view sdxm, std::string_view field, rtl::Currency& value) override;
    // The stored rows of the wage group of the company's month, as LoadData reads them (the same
    // texts, conversions and errors) but kept as figures. 0 or -1.
    int32_t LoadWageFigures(std::vector<TPreviousFigures>& rows);

private:
    // The sums of one income item.
    struct TSums {
        rtl::Currency SRE;
        rtl::Currency MSSR;
    };
    using TCacheKey = std::pair<int32_t, std::string>;

    int32_t DoLoadData(IYKYJPreviousTaxItems& items);
    // Reads `columns` of the stored rows of the company's month: `reserve(n)` learns their
    // number, `item()` gives the record each row's columns are set on, `done(record)` follows
    // each row with the query's record (columns of no property are left to it).
    template <class Reserve, class Item, class Done>
    int32_t ReadStoredRows(std::string_view columns, Reserve&& reserve, Item&& item, Done&& done);
    int32_t DoDownload(std::string_view password, IYKYJPreviousTaxItems& items,
                       svclib::IProgressView& progress);
    // The request text; empty on failure (LastError then holds what the failing step stored).
    std::string GenerateRequest(std::string_view password);
    // The business document of the request.
    std::string GetEncryptData();
    bool ParseResponse(const std::string& answer, IYKYJPreviousTaxItems& items,
                       svclib::IProgressView& progress);
    // The rows of "ywbw.xml" matched to the company's persons, with GXBZ from the stored rows.
    bool ReadRows(std::string_view ywbw, IYKYJPreviousTaxItems& items,
                  svclib::IProgressView& progress);
    bool MissingElement(std::string_view name);
    // Replaces the stored rows of the company and month with `items`, in one transaction (a
    // savepoint inside an open one).
    int32_t SaveObjects(IYKYJPreviousTaxItems& items, int32_t kjywrid, const std::string& sdyf);
    int32_t SaveObject(IYKYJPreviousTaxItem* item, dbgate::IDBCommand& command);
    bool RebuildSums(const TCacheKey& key);

    rtl::Ref<framework::IErrorInfo> FLastError;
    // The sums per income item of each company and month asked for; a download drops them all.
    std::map<TCacheKey, std::map<std::string, TSums>> FSums;
};

// The manager, registered under its interface's GUID while the library is loaded.
// Throws rtl::Exception("创建预扣预缴往月累计数据下载管理接口失败！") when it cannot be had.
rtl::Ref<IYKYJPreviousTaxManager> GetYKYJPreviousTaxManager();

}  // namespace withholdcore
