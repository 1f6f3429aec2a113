#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbgate/IDBValue.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_TaxItemIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_IncomeColumns.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

// The item managers of the non-wage income: labour remuneration, manuscript remuneration and
// franchise fees share the table Ulv_YKYJ_FGZXJB and tell their rows apart by SDXM. What they
// share with the bonus and annuity managers (f_Ulv_YKYJ_MgrQNJ.h) is the item manager template
// below.
namespace withholdcore {

// The row class T as the factory of a manager's rows.
template <class T>
TTaxItemFactory RowFactory() {
    return [] { return rtl::Ref<IUlv_YKYJ_TaxItem>(rtl::MakeRef<T>()); };
}

// An item manager over one income table whose rows support RowI: the table's statements and
// loaded fields through its column table, the manager's own income-item codes, and the direct
// single-row save. I is the manager's interface. Members are defined in f_Ulv_YKYJ_MgrFGZXJ.cpp
// and instantiated there for the five managers.
template <class I, class RowI>
class TUlv_YKYJ_ItemManagerT : public TUlv_YKYJ_TaxItemManagerOf<I> {
    using B = TUlv_YKYJ_TaxItemManager;

public:
    std::string GetTableName() override { return IncomeTableName(FTable); }
    std::string GetBBGTableName() override { return IncomeBBGTableName(FTable); }
    std::string GetSDXMName() override { return FSDXMName; }
    std::string GetColumnFileName() override { return FColumnFileName; }
    // The statement of the row's SAVETYPE (INSERT, UPDATE, DELETE; empty for any other); code 1
    // with the refusal text for a row of another kind.
    int32_t DoGetSQL(TYKYJSQL& statement, IUlv_YKYJ_TaxItem* item) override;
    // The table's column of that name, when the row keeps it.
    // Throws rtl::Exception when the row lacks the part the column belongs to.
    void DoSetFieldValue(std::string_view fieldName, dbgate::IDBValue& field,
                         IUlv_YKYJ_TaxItem& item) override;
    // " AND SDXM=?" with the manager's code, or " AND SDXM IN (?,...)" with its list.
    TYKYJSQL GetSDXMCondition() override;
    // One of the manager's codes, letter case ignored.
    bool SupportsSDXM(std::string_view sdxm) override;

protected:
    struct TSetup {
        TIncomeTable Table;
        // The refusal of a row of another kind by DoGetSQL.
        const char* WrongRowText;
        // The operation name of DoGetSQL in trace and error lines.
        const char* SQLOpName;
        const char* ColumnFileName;
    };
    explicit TUlv_YKYJ_ItemManagerT(const TSetup& setup);

    // Sets the income item: its code, the codes the manager accepts (empty: the code alone),
    // the item name (FItemName) and the name GetSDXMName answers (empty: the item name).
    void SetItem(std::string_view sdxm, std::vector<std::string> codes, std::string_view itemName,
                 std::string_view sdxmName = {});

    // The statement of a row for a save type; empty for a type other than INSERT, UPDATE and
    // DELETE.
    // Throws rtl::Exception when the row is not of the table's kind.
    TYKYJSQL StatementFor(std::string_view saveType, IUlv_YKYJ_TaxItem& row);

    // Writes one row at once, as the parameter text's SAVETYPE says: in a transaction of its own,
    // or a savepoint when the caller holds one, together with the declaration summary. 0, or -1
    // with code 1 and wrongRowText for a row of another kind, code 1 "数据保存出错。" when the
    // statement fails, or the summary's own reason; nothing of a failed save stays written.
    int32_t SaveObjectDirect(IUlv_YKYJ_TaxItem* item, std::string_view params,
                             std::string_view wrongRowText);

    // Writes one row through the whole save of SaveObjects (a list of that row, a progress view
    // that shows nothing) and answers its result.
    int32_t SaveObjectThroughList(IUlv_YKYJ_TaxItem* item, std::string_view params);

    // The employee check of the person's change row valid in the month: 0 when its SFGY is
    // `employee`; else -1 with fieldName "SFGY" and code 2002027 with `refusal`, or code 2002050
    // when no change row is valid in the month.
    int32_t CheckNsrSFGY(payeecore::INsrItem& person, std::string& fieldName, std::string_view sdyf,
                         bool employee, std::string_view refusal);

    TIncomeTable FTable;
    std::vector<std::string> FSDXMCodeList;

private:
    std::string FWrongRowText;
    std::string FSQLOpName;
    std::string FColumnFileName;
    std::string FSDXMName;
};

// Labour remuneration: the four kinds of labour income, for persons who are not employees in
// the month.
class TUlv_YKYJ_TaxItemManagerLWBC
    : public TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerLWBC, IUlv_YKYJ_TaxItemLWBC> {
    using Base = TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerLWBC, IUlv_YKYJ_TaxItemLWBC>;

public:
    // Never raises: a dictionary that cannot be had is logged and stored in the last error.
    TUlv_YKYJ_TaxItemManagerLWBC();

    ULV_PROPERTIES(TUlv_YKYJ_TaxItemManagerLWBC, TUlv_YKYJ_TaxItemManager) {}

    // The month check of every item, then the person must not be an employee in the month.
    int32_t DoFilterNsr(payeecore::INsrItem* person, std::string& fieldName,
                        std::string_view sdyf) override;
    int32_t SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) override;
};

// Manuscript remuneration.
class TUlv_YKYJ_TaxItemManagerGCSD
    : public TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerGCSD, IUlv_YKYJ_TaxItemGCSD> {
public:
    // Never raises: a dictionary that cannot be had is logged and stored in the last error.
    TUlv_YKYJ_TaxItemManagerGCSD();

    ULV_PROPERTIES(TUlv_YKYJ_TaxItemManagerGCSD, TUlv_YKYJ_TaxItemManager) {}

    int32_t SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) override;
};

// Royalties and franchise fees.
class TUlv_YKYJ_TaxItemManagerTXQSYFSD
    : public TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerTXQSYFSD, IUlv_YKYJ_TaxItemTXQSYFSD> {
public:
    // Never raises: a dictionary that cannot be had is logged and stored in the last error.
    TUlv_YKYJ_TaxItemManagerTXQSYFSD();

    ULV_PROPERTIES(TUlv_YKYJ_TaxItemManagerTXQSYFSD, TUlv_YKYJ_TaxItemManager) {}

    int32_t SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) override;
};

extern template class TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerLWBC, IUlv_YKYJ_TaxItemLWBC>;
extern template class TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerGCSD, IUlv_YKYJ_TaxItemGCSD>;
extern template class TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerTXQSYFSD,
                                             IUlv_YKYJ_TaxItemTXQSYFSD>;
extern template class TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerQNJ, IUlv_YKYJ_TaxItemQNJ>;
extern template class TUlv_YKYJ_ItemManagerT<IUlv_YKYJ_TaxItemManagerNJLQ, IUlv_YKYJ_TaxItemNJLQ>;

}  // namespace withholdcore
