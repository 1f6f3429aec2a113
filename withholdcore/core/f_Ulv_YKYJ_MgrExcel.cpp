#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_MessagePump.h"
#include "rtl/Currency.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/core/f_YKYJAccessors.h"
#include "withholdcore/core/f_YKYJExcelEntries.h"

// The import of income rows from a workbook: the rows are made, matched to persons, filled from
// the mapped cells, checked and sorted into the caller's success and failure lists. Nothing is
// written to the database; the success list goes to SaveObjects afterwards.
namespace withholdcore {

namespace {

constexpr const char* ImportName = "TUlv_YKYJ_TaxItemManager.ImportExcelObjects";
constexpr const char* DoImportName = "TUlv_YKYJ_TaxItemManager.DoImportExcelObjects";
constexpr const char* NotTemplateText = "您选择的文件非系统模板，请下载系统导入模板进行信息填写。";
constexpr const char* KeyColumnText = "[%s]为必导入列，请重新选择。";
constexpr const char* BadNumberText = "数据格式不正确";
constexpr const char* EmptyZZHMText = "证照号码不能为空。";
constexpr int32_t CodeKeyColumn = 2002021;

// The per-share prices of an equity incentive keep four decimals; other amounts two.
constexpr std::string_view PricePropNames[] = {"GPQQXQGPMGJG", "GPQQZFMGSQJG", "GPZZXQRGPJG",
                                               "GPZZSQRGPJG",  "XZXGPDJRJG",   "XZXGPJJZJG"};

bool IsPriceProp(std::string_view prop) {
    for (std::string_view name : PricePropNames) {
        if (name == prop) return true;
    }
    return false;
}

// A caption without its required-column marks.
std::string PlainCaption(std::string_view caption) {
    std::string text;
    for (char c : caption) {
        if (c != '*') text += c;
    }
    return rtl::Trim(text);
}

// Finishes the view and closes the workbook on every way out of the pass.
struct TImportScope {
    svclib::IProgressView& View;
    svclib::IExcelService& Excel;
    ~TImportScope() {
        Excel.Close();
        View.Finish();
    }
};

// The mapped key columns of the workbook: certificate type and number, income item.
struct TKeyColumns {
    int32_t ZZLX = -1, ZZHM = -1, SDXM = -1;
    std::string ZZLXCaption, ZZHMCaption, SDXMCaption;
};

// A workbook row to read; FailedIndex is its entry in the failure list when re-importing.
struct TPendingRow {
    int32_t Row;
    int32_t FailedIndex;
};

// What every row of a pass reads; Failed and UnknownSDXM describe the row just read.
struct TImportContext {
    svclib::IExcelSheet& Sheet;
    const std::vector<TExcelColumnInfoRec>& Columns;
    int32_t ZZLXColumn, ZZHMColumn, SDXMColumn;
    bool Failed = false;
    std::string UnknownSDXM;
    // The row's cells as its ExcelContent, written into one buffer for all rows.
    TExcelContentWriter Content;
};

std::vector<TPendingRow> ReImportRows(IUlv_YKYJ_TaxItems& failed, svclib::IExcelSheet& sheet,
                                      svclib::IProgressView& progress) {
    std::vector<TPendingRow> rows;
    const int32_t count = failed.GetCount();
    const int32_t sheetRows = sheet.GetRowCount();
    progress.SetMax(count);
    // From the last entry to the first, so that deleting a passed entry never moves one that is
    // still to be visited.
    for (int32_t i = count - 1; i >= 0; --i) {
        const auto rowId = FirstErrorRowId(failed.GetTaxItem(i)->GetErrorMsg());
        if (rowId && *rowId >= 1 && *rowId <= sheetRows) {
            rows.push_back({static_cast<int32_t>(*rowId - 1), i});
        }
        progress.SetPosition(count - i);
        framework::ProcessMessages();
    }
    return rows;
}

std::vector<TPendingRow> WorkbookRows(svclib::IExcelSheet& sheet, const std::string& zzlxCaption,
                                      const std::string& zzhmCaption,
                                      const std::string& sdxmCaption,
                                      svclib::IProgressView& progress) {
    std::vector<TPendingRow> rows;
    const int32_t count = sheet.GetRowCount();
    const int32_t columnCount = sheet.GetColCount();
    progress.SetMax(count);
    // The header is the first row with a cell containing a key column's workbook caption; the
    // rows above it (a title block) and the header itself are not data.
    auto isHeader = [&](int32_t row) {
        for (int32_t col = 0; col < columnCount; ++col) {
            const std::string text = rtl::Trim(sheet.GetCellText(col, row));
            for (const std::string* caption : {&zzlxCaption, &zzhmCaption, &sdxmCaption}) {
                if (!caption->empty() && text.find(*caption) != std::string::npos) return true;
            }
        }
        return false;
    };
    bool headerSeen = false;
    for (int32_t row = 0; row < count; ++row) {
        progress.SetPosition(row);
        framework::ProcessMessages();
        if (sheet.IsRowEmpty(row)) continue;
        if (!headerSeen) {
            headerSeen = isHeader(row);
            continue;
        }
        rows.push_back({row, -1});
    }
    return rows;
}

// The code of a row of the manager's own kind: its own code, or for the labour manager, whose
// own code is the group's, the general labour remuneration.
std::string OwnRowCode(TUlv_YKYJ_TaxItemManager& manager) {
    const std::string own = manager.GetSDXM();
    if (manager.SupportsSDXM(own)) return own;
    auto dict = framework::GetCodeDictService()->GetSDXMCodeDict();
    return own == dict->GetLWBCCode() ? dict->GetYBLWBCCode() : own;
}

std::string ImportSDXM(TUlv_YKYJ_TaxItemManager& manager, TImportContext& context, int32_t row) {
    auto dict = framework::GetCodeDictService()->GetSDXMCodeDict();
    const std::string own = manager.GetSDXM();
    if (own == dict->GetZCGZXJCode()) return own;
    const bool labour = own == dict->GetLWBCCode();
    const bool wageGroup = own == dict->GetGZXJCode();
    if (!labour && !wageGroup) return own;
    std::string code;
    if (context.SDXMColumn >= 0) {
        const std::string text = rtl::Trim(context.Sheet.GetCellText(context.SDXMColumn, row));
        if (!text.empty()) code = dict->GetCodeByName(text);
        // A text that names no item at all is kept for the row's reason.
        if (!text.empty() && code.empty()) context.UnknownSDXM = text;
    }
    // An empty or unknown item is the manager's own kind.
    if (code.empty()) code = labour ? OwnRowCode(manager) : dict->GetZCGZXJCode();
    return code;
}

rtl::Ref<IUlv_YKYJ_TaxItem> ImportRow(TUlv_YKYJ_TaxItemManager& manager, TImportContext& context,
                                      int32_t row) {
    auto columns = manager.GetColumnInfos();
    const int64_t rowNo = int64_t{row} + 1;
    context.Failed = false;
    context.UnknownSDXM.clear();
    rtl::Ref<IUlv_YKYJ_TaxItem> item;
    auto addError = [&](std::string_view prop, std::string_view message) {
        std::string list = item->GetErrorMsg();
        if (AddImportError(list, prop, message, rowNo)) item->SetErrorMsg(list);
        context.Failed = true;
    };

    // One cell per mapping entry, empty for an entry of no workbook column.
    auto content = [&]() -> const std::string& {
        context.Content.Start(row);
        for (const auto& entry : context.Columns) {
            context.Content.Add(entry.ExcelColIndex >= 0
                                    ? context.Sheet.GetCellText(entry.ExcelColIndex, row)
                                    : std::string());
        }
        return context.Content.Finish();
    };

    const std::string code = ImportSDXM(manager, context, row);
    if (manager.NewTaxItem(item, code) != 0 || !item) {
        // An item the manager does not handle fails this row only; it is kept as a row of the
        // manager's own item so that the user sees it with its cells.
        if (manager.NewTaxItem(item, OwnRowCode(manager)) != 0 || !item)
            throw rtl::Exception(manager.GetLastError()->GetErrorMsg());
        item->SetTagValue("EDITSTATE", "3");
        item->SetTagValue("SAVETYPE", "INSERT");
        item->SetExcelContent(content());
        const std::string shown =
            context.UnknownSDXM.empty()
                ? framework::GetCodeDictService()->GetSDXMCodeDict()->GetNameByCode(code)
                : context.UnknownSDXM;
        addError("SDXM", rtl::Format("[%s]为不支持的所得项目。", {shown.empty() ? code : shown}));
        return item;
    }
    item->SetTagValue("EDITSTATE", "3");
    item->SetTagValue("SAVETYPE", "INSERT");

    const std::string zzlx = framework::GetCodeDictService()->GetZZLXCodeDict()->GetCodeByName(
        rtl::Trim(context.Sheet.GetCellText(context.ZZLXColumn, row)));
    const std::string zzhm = rtl::Trim(context.Sheet.GetCellText(context.ZZHMColumn, row));
    item->SetExcelContent(content());
    if (zzhm.empty()) {
        addError("ZZHM", EmptyZZHMText);
        return item;
    }
    if (manager.UpdateNsrInfo(zzlx + "_" + zzhm, item.Get(), false, 0,
                              static_cast<int32_t>(rowNo)) != 0) {
        context.Failed = true;
        return item;
    }
    manager.PrepareImportItem(item.Get());

    const std::string terminationCode =
        framework::GetCodeDictService()->GetSDXMCodeDict()->GetJCLDHTBCJCode();
    const bool equityManager =
        manager.SupportsSDXM(framework::GetCodeDictService()->GetSDXMCodeDict()->GetGRGQJLCode());
    auto funcs = framework::GetBaseFuncs();
    try {
        std::string changed = "|";
        for (const auto& entry : context.Columns) {
            if (entry.ExcelColIndex < 0) continue;
            if (entry.ExcelColIndex == context.ZZLXColumn ||
                entry.ExcelColIndex == context.ZZHMColumn)
                continue;
            const int32_t index = columns->IndexOfCaption(entry.Caption);
            if (index < 0) continue;
            auto column = columns->GetItem(index);
            const std::string prop = column->GetPropName();
            std::string text = rtl::Trim(context.Sheet.GetCellText(entry.ExcelColIndex, row));
            // A blank tax-free amount of a termination compensation is 0, not left as it is.
            if (text.empty() && !(code == terminationCode && prop == "MSSD")) continue;
            if (IsNumberColumn(column->GetColumnType())) {
                // A plain number only: "1,000" or "￥12" is not one (blank counts as 0).
                double plain = 0;
                const auto value = text.empty() || rtl::TryStrToFloat(text, plain)
                                       ? rtl::Currency::TryParse(text)
                                       : std::nullopt;
                if (!value) {
                    addError(prop, BadNumberText);
                    continue;
                }
                const int32_t digits = equityManager && IsPriceProp(prop) ? 4 : 2;
                text = funcs->RoundCurrency(digits, *value).ToString(digits);
            }
            manager.SetTextByColumnCaption(item.Get(), column->GetCaption(), text);
            changed += prop + "|";
        }
        item->SetTagValue("COL_USERCHANGE", changed);
    } catch (const std::exception& e) {
        addError("XM", e.what());
    }
    if (context.Failed) return item;
    item->Calc("SAVETYPE=IMPORT_EXCEL;");
    if (item->Verify(std::to_string(rowNo)) == -1) context.Failed = true;
    return item;
}

}  // namespace

int32_t TUlv_YKYJ_TaxItemManager::ImportExcelObjects(
    const std::string& fileName, IUlv_YKYJ_TaxItems* items, svclib::IProgressView* progress,
    const std::vector<TExcelColumnInfoRec>& columns, bool reImport,
    IUlv_YKYJ_TaxItems* failedItems) {
    return framework::RunGuarded(FLastError.Get(), ImportName, [&]() -> int32_t {
        FLastError->Clear();
        if (EnsureInited() != 0) return -1;
        auto view = ProgressOrDefault(progress);
        return DoImportExcelObjects(fileName, items, *view, columns, reImport, failedItems);
    });
}

int32_t TUlv_YKYJ_TaxItemManager::DoImportExcelObjects(
    const std::string& fileName, IUlv_YKYJ_TaxItems* items, svclib::IProgressView& progress,
    const std::vector<TExcelColumnInfoRec>& columns, bool reImport,
    IUlv_YKYJ_TaxItems* failedItems) {
    return framework::RunGuarded(FLastError.Get(), DoImportName, [&]() -> int32_t {
        if (!items || !failedItems) throw rtl::Exception("导入结果列表不能为空。");
        progress.Start("正在导入数据，请稍候...", 100, "进度");
        auto excel = GlobalVarsExcelService();
        TImportScope scope{progress, *excel};
        excel->Close();
        if (!excel->Open(fileName)) {
            const std::string reason = excel->GetLastError();
            SetLastError(1, reason.empty() ? std::string("读取文件出错。") : reason);
            return -1;
        }
        auto workbook = excel->GetWorkbook();
        auto sheet = workbook ? workbook->GetFirstSheet() : nullptr;
        if (!sheet) {
            SetLastError(1, "读取文件出错。");
            return -1;
        }

        // Every required importable column must be mapped (a workbook of another layout).
        for (int32_t i = 0; i < FColumnInfos->GetCount(); ++i) {
            auto column = FColumnInfos->GetItem(i);
            if (!column || !column->GetIsMust() || !column->GetIsImport()) continue;
            const std::string prop = column->GetPropName();
            bool mapped = false;
            for (const auto& entry : columns) mapped = mapped || entry.PropName == prop;
            if (!mapped) {
                SetLastError(1, NotTemplateText);
                return -1;
            }
        }

        // An unmapped key entry counts as missing: without it every row would be dropped.
        TKeyColumns keys;
        for (const auto& entry : columns) {
            const std::string caption = PlainCaption(entry.Caption);
            if (entry.ExcelColIndex < 0) continue;
            if (caption == "证照类型") {
                keys.ZZLX = entry.ExcelColIndex;
                keys.ZZLXCaption = rtl::Trim(entry.ExcelCaption);
            } else if (caption == "证照号码") {
                keys.ZZHM = entry.ExcelColIndex;
                keys.ZZHMCaption = rtl::Trim(entry.ExcelCaption);
            } else if (caption == "所得项目" || caption == "年金类型") {
                keys.SDXM = entry.ExcelColIndex;
                keys.SDXMCaption = rtl::Trim(entry.ExcelCaption);
            }
        }
        if (keys.ZZLX < 0) {
            SetLastErrorFmt(CodeKeyColumn, KeyColumnText, {"证照类型"});
            return -1;
        }
        if (keys.ZZHM < 0) {
            SetLastErrorFmt(CodeKeyColumn, KeyColumnText, {"证照号码"});
            return -1;
        }

        const std::vector<TPendingRow> pending =
            reImport ? ReImportRows(*failedItems, *sheet, progress)
                     : WorkbookRows(*sheet, keys.ZZLXCaption, keys.ZZHMCaption, keys.SDXMCaption,
                                    progress);

        TImportContext context{*sheet, columns, keys.ZZLX, keys.ZZHM, keys.SDXM, false, {}, {}};
        progress.SetMax(static_cast<int32_t>(pending.size()));
        progress.SetPosition(0);
        for (size_t k = 0; k < pending.size(); ++k) {
            progress.SetPosition(static_cast<int32_t>(k));
            framework::ProcessMessages();
            rtl::Ref<IUlv_YKYJ_TaxItem> row = ImportRow(*this, context, pending[k].Row);
            if (!row) continue;
            const bool passed = !context.Failed;
            if (passed) {
                if (reImport) failedItems->Delete(pending[k].FailedIndex);
                items->AddTaxItem(row);
            } else if (reImport) {
                failedItems->GetTaxItem(pending[k].FailedIndex)->CopyFrom(row.Get());
            } else {
                failedItems->AddTaxItem(row);
            }
        }
        return 0;
    });
}

}  // namespace withholdcore
