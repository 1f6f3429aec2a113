#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "excel/IExcelSheet.h"
#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"
#include "withholdcore/api/f_Ulv_YKYJ_JMXXIntf.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXItemImpl.h"

// The reduction details manager: the schedule of one income month, matched against the income
// rows' reductions, checked, saved to Ulv_YKYJ_JMMXB, imported from and exported to workbooks.
namespace withholdcore {

inline constexpr const char* JMMXTableName = "Ulv_YKYJ_JMMXB";

class TUlv_YKYJ_JMXXManager : public framework::TBusinessObjectImpl<IUlv_YKYJ_JMXXManager> {
public:
    TUlv_YKYJ_JMXXManager();

    ULV_PROPERTIES(TUlv_YKYJ_JMXXManager, framework::TBusinessObjectImpl<IUlv_YKYJ_JMXXManager>) {}

    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FErrorInfo; }
    rtl::Ref<IUlv_YKYJ_JMSummarys> GetJSSummarys() override { return FJSSummarys; }
    rtl::Ref<IUlv_YKYJ_JMSummarys> GetMSSummarys() override { return FMSSummarys; }
    rtl::Ref<IUlv_YKYJ_JMSummarys> GetZeroList() override { return FZeroList; }
    bool GetCanDeclare() override;
    int32_t Init(std::string_view sdyf) override;
    rtl::Ref<IUlv_YKYJ_JMItem> NewJMItem() override;
    rtl::Ref<IUlv_YKYJ_JMItems> NewJMItems() override;
    rtl::Ref<IUlv_YKYJ_JMSummary> NewJMSummary() override;
    rtl::Ref<IUlv_YKYJ_JMSummarys> NewJMSummarys() override;
    rtl::Ref<IUlv_YKYJ_JMQueryCondition> NewQueryCondition() override;
    int32_t LoadObjects(IUlv_YKYJ_JMQueryCondition* condition, IUlv_YKYJ_JMSummarys* list,
                        svclib::IProgressView* progress) override;
    int32_t SaveObject(IUlv_YKYJ_JMSummary* summary, int32_t option) override;
    int32_t SaveObjects(IUlv_YKYJ_JMSummarys* list, int32_t option,
                        svclib::IProgressView* progress) override;
    int32_t VerifyJMSummarys(IUlv_YKYJ_JMSummarys* list, std::string& message) override;
    int32_t VerifyJMSummary(IUlv_YKYJ_JMSummary* summary) override;
    int32_t ImportJMFromFile(std::string_view fileName, rtl::Ref<IUlv_YKYJ_JMSummarys>& list,
                             svclib::IProgressView* progress) override;
    int32_t ExportTemplate(std::string_view path, svclib::IProgressView* progress) override;
    int32_t ExportObjects(IUlv_YKYJ_JMSummarys* jsList, IUlv_YKYJ_JMSummarys* msList,
                          std::string_view path) override;
    int32_t ClearZeroList() override;

private:
    // --- loading (f_Ulv_YKYJ_JMXXMgrImpl.cpp)
    bool GetJMSummarysFromDB(std::string_view sdyf);
    // Nil when the statement failed (the error info says so).
    rtl::Ref<IUlv_YKYJ_JMItems> GetJMSXMXItemsFromDB(std::string_view sdyf);
    void DealWithJMSXMXItems(IUlv_YKYJ_JMItems& rows);
    // Init with the declaration manager's month while both lists are empty.
    int32_t EnsureLoaded();
    // Deletes the summary's stored rows and inserts its detail rows, inside a savepoint of its
    // own; -1 with the reason in the error info.
    int32_t DoSaveObject(IUlv_YKYJ_JMSummary* summary);
    // Brings the manager's list of the summary's manner up to date after a save.
    void UpdateCachedList(IUlv_YKYJ_JMSummary& summary);
    // 0, or -1 with the cap message in the error info.
    int32_t CheckCJLSGLJMSE(IUlv_YKYJ_JMSummary& summary);

    // --- workbooks (f_Ulv_YKYJ_JMXXExcel.cpp)
    // The sheet's rows below the heading (columns: the sheet columns of the headings) as
    // detail rows; the rows refused and why in errors.
    int32_t GetJMItemsFromExcel(svclib::IExcelSheet& cells, std::span<const int32_t> columns,
                                IUlv_YKYJ_JMItems& rows, int32_t& rowsRead, std::string& errors,
                                svclib::IProgressView& progress);
    void DoJMSummaryVerify(IUlv_YKYJ_JMSummarys& result, IUlv_YKYJ_JMItems& rows,
                           std::string& errors, int32_t& accepted, svclib::IProgressView& progress);
    int32_t WriteTemplateToFile(std::string_view path);
    int32_t WriteJMXXToExcel(int32_t jmfs, std::string_view sdxm, int32_t& row,
                             svclib::IExcelSheet& cells);

    rtl::Ref<framework::IErrorInfo> FErrorInfo;
    rtl::Ref<IUlv_YKYJ_JMSummarys> FJSSummarys;
    rtl::Ref<IUlv_YKYJ_JMSummarys> FMSSummarys;
    rtl::Ref<IUlv_YKYJ_JMSummarys> FZeroList;
};

}  // namespace withholdcore
