#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "withholdcore/api/f_Ulv_YKYJ_MgrIntf.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

// The wage item manager: the month's wage rows of the current withholding agent in
// Ulv_YKYJ_GZXJB, each insert tagged (WYID) so that a changed row is caught before a declaration;
// the copy of an earlier month's rows and the zero-income rows of the employees without one.
namespace withholdcore {

class TUlv_YKYJ_TaxItemManagerGZXJ
    : public TUlv_YKYJ_TaxItemManagerOf<IUlv_YKYJ_TaxItemManagerGZXJ> {
public:
    // The wage code and its name come from the income-item dictionary ("0101" 正常工资薪金 when
    // it cannot be had); the item name ends in "所得". Never raises.
    TUlv_YKYJ_TaxItemManagerGZXJ();
    ~TUlv_YKYJ_TaxItemManagerGZXJ() override;
    ULV_PROPERTIES(TUlv_YKYJ_TaxItemManagerGZXJ, TUlv_YKYJ_TaxItemManager) {}

    std::string GetTableName() override;
    std::string GetBBGTableName() override;
    std::string GetSDXMName() override { return FItemName; }
    std::string GetColumnFileName() override { return "Ulv_YKYJ_GZXJMXB"; }
    // The person must exist and be normal in the month (empty: the current income month) and
    // be an employee there: else 2002050, 2002023 (field NSRZT) or 2002027 (field SFGY).
    int32_t DoFilterNsr(payeecore::INsrItem* person, std::string& fieldName,
                        std::string_view sdyf) override;
    // INSERT (with a new WYID), UPDATE (WYID left) or DELETE by the row's SAVETYPE; another
    // type gives an empty statement. A row that is not a wage row: code 1, -1.
    int32_t DoGetSQL(TYKYJSQL& statement, IUlv_YKYJ_TaxItem* item) override;
    void DoSetFieldValue(std::string_view fieldName, dbgate::IDBValue& field,
                         IUlv_YKYJ_TaxItem& item) override;
    // The row tags of a save share one reading of the installation's salt.
    int32_t SaveObjects(IUlv_YKYJ_TaxItems* items, std::string_view params,
                        svclib::IProgressView* progress) override;
    // One row through the whole save of SaveObjects.
    int32_t SaveObject(IUlv_YKYJ_TaxItem* item, std::string_view params) override;
    int32_t DoBeforeSaveObjects(std::string_view saveType, IUlv_YKYJ_TaxItems* items,
                                std::string_view params, svclib::IProgressView* progress) override;
    // The remaining rows of every person-month with a deleted row are marked for calculation,
    // once per person-month.
    int32_t DoAfterSaveObjects(IUlv_YKYJ_TaxItems* items, std::string_view params,
                               svclib::IProgressView* progress) override;
    // GXBZ 1 on the rows of the condition ("WHERE ..." with its values); code 1 "数据执行出错。"
    // when the statement fails.
    int32_t UpdateGXBZByNSR(const TYKYJSQL& condition) override;
    TYKYJSQL GetSDXMCondition() override;
    // A wage row of a disabled, martyr's family or lone elderly person gets the configured
    // reduction when the configuration asks for it.
    void PrepareImportItem(IUlv_YKYJ_TaxItem* item) override;
    int32_t DoLoadNsrZeroData(rtl::Ref<payeecore::INsrItems>& nsrs, bool clear,
                              std::string_view sdyf, svclib::IProgressView* progress,
                              IUlv_YKYJ_TaxItems* items) override;
    bool SupportsSDXM(std::string_view sdxm) override;

    // --- IUlv_YKYJ_TaxItemManagerGZXJ
    // The earlier income months with wage rows, newest first, "yyyy年mm月" one a line (CRLF).
    int32_t GetHistorySBYFList(std::string& months) override;
    int32_t GenerateZeroSRObjects(payeecore::INsrItems* nsrs, IUlv_YKYJ_TaxItems* items,
                                  svclib::IProgressView* progress,
                                  std::string_view params) override;
    int32_t ImportFromPreMonth(std::string_view sourceMonth, std::string_view unused,
                               svclib::IProgressView* progress, IUlv_YKYJ_TaxItems* saved) override;
    int32_t AutoFillZXFJKC(payeecore::INsrItems* nsrs, std::string_view params,
                           svclib::IProgressView* progress) override;

protected:
    int32_t DoGenerateZeroSRObjects(payeecore::INsrItems* nsrs, IUlv_YKYJ_TaxItems* items,
                                    svclib::IProgressView& progress, std::string_view params);
    int32_t DoImportFromPreMonth(std::string_view sourceMonth, svclib::IProgressView& progress,
                                 IUlv_YKYJ_TaxItems* saved);

private:
    std::vector<std::string> FSDXMCodeList;
    // The row tags' salt: within a save the one read at its first insert, else read anew.
    const std::string& SaltOfSave();

    bool FSaving = false;
    std::optional<std::string> FSaveSalt;
};

// The salt of the wage rows' tags, from the installation's settings.
std::string WYIDSalt();

}  // namespace withholdcore
