/*
 * Maps the rows of two company tables to agent records and back through one column list that the
 * constructor builds. Loading joins the tables, makes one record per row and fills it property by
 * property. Saving compares the record with the stored companies, chooses INSERT or UPDATE for
 * each table separately, builds both statements from the same column list and runs them in one
 * transaction. The public steps run in guarded bodies that answer false on failure, with code and
 * text in the shared error info.
 */
#include "admincore/core/f_DKDJManageHelper.h"

#include <span>
#include <utility>

#include "admincore/core/f_AdminUtils.h"
#include "framework/config/f_KjywrInfoImpl.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_ItemsImpl.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace admincore {

using framework::IKjywrInfo;
using framework::IKjywrInfos;

namespace {

constexpr const char* MainTable = "KJYWRXXB";
constexpr const char* ViceTable = "KJYWRXXBMFB";

// Every declaring unit with its company's main row; the unit's columns come first, so a lookup
// by name of a shared column finds the unit's value.
constexpr const char* LoadSQL =
    "SELECT * FROM KJYWRXXBMFB t1 LEFT JOIN KJYWRXXB t2 ON t1.KJYWRBM = t2.KJYWRBM";

constexpr const char* ErrLoadFailed = "加载企业列表失败。";
constexpr const char* ErrSystem = "系统错误，请联系服务提供商。";
constexpr const char* ErrSaveRefused = "保存扣缴义务人信息失败，请联系服务提供商。";
constexpr const char* ErrSaveFailed = "保存扣缴义务人信息失败。";
// The error code of the failures reported here, except a query that does not open, which has the
// company database code and text of its own.
constexpr int32_t CodeFailed = 1;

// One row of the mapping: the column, the record property behind it and how the value is written.
// The two names may differ: column NSRSBH holds property SWDJZH, and column SFSSGS holds property
// SFSS.
struct TFieldDef {
    const char* Field;
    const char* Prop;
    TFieldType Type;
};

// Columns of both tables.
constexpr TFieldDef BothFields[] = {
    {"KJYWRID", "KJYWRID", ftNumber},
    {"KJYWRBM", "KJYWRBM", ftText},
    {"SBMS", "SBMS", ftNumber},
    {"YXBZ", "YXBZ", ftNumber},
};

// Columns of the main table only.
constexpr TFieldDef MainFields[] = {
    {"KJYWRMC", "KJYWRMC", ftText},
    {"DZBSZH", "DZBSZH", ftText},
    {"NSRSBH", "SWDJZH", ftText},
    {"ZGSWJG", "ZGSWJG", ftText},
    {"ZGSWJGMC", "ZGSWJGMC", ftText},
    {"DJXH", "DJXH", ftText},
    {"XJHZBZ", "XJHZBZ", ftText},
    {"DZ", "LXDZ", ftText},
    {"DH", "LXDH", ftText},
    {"YZBM", "YZBM", ftText},
    {"DZXX", "DZXX", ftText},
    {"CWFZR", "CWFZR", ftText},
    {"FRDB", "FRDB", ftText},
    {"HY", "HYDM", ftText},
    {"HYMC", "HYMC", ftText},
    {"DJZCLX", "JJLX", ftText},
    {"JJLXMC", "JJLXMC", ftText},
    {"GSGBZE", "GSGBZE", ftAmount},
    {"BSRXM", "BSRXM", ftText},
    {"SFTDHY", "SFTDHY", ftFlagText},
    {"XSJGDM", "XSJGDM", ftText},
    {"DWLSGX_DM", "DWLSGX_DM", ftText},
    {"ZGSWSKFJ_DM", "ZGSWSKFJ_DM", ftText},
    {"SSGLY_DM", "SSGLY_DM", ftText},
    {"NJBABZ", "NJBABZ", ftNumber},
    {"NJLQBABZ", "NJLQBABZ", ftNumber},
    {"GXBZ", "GXBZ", ftNumber},
    {"DLB_LXR", "LXR", ftText},
    {"DLB_QQ", "QQHM", ftText},
    {"DLB_DLFWDQSJ", "DLFWDQSJ", ftText},
    {"SFZDGS", "SFZDGS", ftNumber},
    {"DJXHGHBZ", "DJXHGHBZ", ftNumber},
    {"FBMSBBABZ", "FBMSBBABZ", ftNumber},
    {"KJYWRBM_OLD", "KJYWRBM_OLD", ftText},
    {"SWGLM", "SWGLM", ftText},
    {"SFTFDW", "SFTFDW", ftNumber},
    {"ZGSWSKFJ_MC", "ZGSWSKFJ_MC", ftText},
    {"KZZTDJLX_DM", "KZZTDJLX_DM", ftText},
    {"KZZTDJLX_MC", "KZZTDJLX_MC", ftText},
    {"DJRQ", "DJRQ", ftText},
    {"JDXZDM", "JDXZDM", ftText},
    {"YHM", "YHM", ftText},
    {"ZCLY", "ZCLY", ftText},
    {"GXSJ", "GXSJ", ftText},
    {"SFSSGS", "SFSS", ftNumber},
    {"REGISTETIME", "RegisteTime", ftText},
};

// Columns of the unit table only.
constexpr TFieldDef ViceFields[] = {
    {"FBMSBSFQY", "FBMSBSFQY", ftNumber},
    {"BMBH", "BMBH", ftText},
    {"BMMC", "BMMC", ftText},
    {"BZ", "BZ", ftText},
};

// The text a property takes from a NULL column: 0 for numbers, flags and dates, empty for
// texts and amounts. A date gets the text of the date-time 0, which the class library's "0"
// meant; this framework's date conversion does not read a bare "0".
std::string NullText(framework::TPropKind kind) {
    // The property's kind decides here, not the column's TFieldType, because the text goes into
    // the property setter. A NULL in an integer column thus arrives as "0", and one in a text
    // column as "".
    switch (kind) {
        case framework::pkInteger:
        case framework::pkInt64:
        case framework::pkEnumeration:
            return "0";
        case framework::pkDate:
        case framework::pkTime:
        case framework::pkDateTime:
            return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", 0);
        default:
            return "";
    }
}

// A number column takes the integer that the property's text spells; every other column takes
// the text itself.
dbgate::DBParam ValueParam(IKjywrInfo& info, IFieldItem& item) {
    // Both conditions must hold for a number to be bound. In an ftNumber column "12" is bound as
    // the integer 12, while an empty or unreadable text is bound as it stands. Amounts and flag
    // texts go out as text even when they look like numbers.
    std::string text = info.GetPropTextByName(item.GetPropName());
    int64_t number = 0;
    if (item.GetFieldType() == ftNumber && rtl::TryStrToInt64(text, number))
        return dbgate::DBParam(static_cast<long long>(number));
    return dbgate::DBParam(std::move(text));
}

bool Execute(dbgate::IDBCommand& command, const TDKDJManageHelper::TStatement& statement) {
    framework::DebugWriteSQL(statement.SQL);
    // SaveCompany runs both statements on one command, and the unit statement has fewer values
    // than the main one, so the values of the previous statement must go before the new ones are
    // set. Positions count from 0, in the order of the "?" marks.
    command.ClearParams();
    command.SetSQL(statement.SQL);
    for (size_t i = 0; i < statement.Params.size(); ++i)
        command.SetParam(static_cast<int32_t>(i), statement.Params[i]);
    return command.Execute();
}

}  // namespace

// --- TFieldItems

TFieldItems::TFieldItems() : FItems(framework::NewItems()) {}

rtl::Ref<IFieldItem> TFieldItems::Items(int32_t index) {
    return framework::GetItemAs<IFieldItem>(*FItems, index);
}

void TFieldItems::SetItems(int32_t index, rtl::Ref<IFieldItem> item) {
    FItems->SetItem(index, rtl::Ref<rtl::IInterface>(item.Get()));
}

int32_t TFieldItems::Add(rtl::Ref<IFieldItem> item) {
    return FItems->Add(rtl::Ref<rtl::IInterface>(item.Get()));
}

// --- TDKDJManageHelper

TDKDJManageHelper::TDKDJManageHelper(TDKDJManageHelperEnv env)
    : FEnv(std::move(env)),
      FErrorInfo(framework::CreateErrorInfo()),
      FFieldItems(rtl::MakeRef<TFieldItems>()) {
    // Missing factories and a missing clock get defaults here, so later code calls them without a
    // check. MainDB and AllCompanies may stay unset; the methods of the same names handle that.
    if (!FEnv.NewKjywrInfo) {
        FEnv.NewKjywrInfo = [] {
            return rtl::Ref<IKjywrInfo>(rtl::MakeRef<framework::TKjywrInfo>(false).Get());
        };
    }
    if (!FEnv.NewKjywrInfos) {
        FEnv.NewKjywrInfos = [] {
            return rtl::Ref<IKjywrInfos>(rtl::MakeRef<framework::TKjywrInfos>().Get());
        };
    }
    if (!FEnv.Now) FEnv.Now = [] { return rtl::Now(); };
    Init();
}

rtl::Ref<dbgate::IDBMechanism> TDKDJManageHelper::MainDB() {
    return FEnv.MainDB ? FEnv.MainDB() : nullptr;
}

// With a supplied list nothing is read from the database here. Otherwise the tables are read anew,
// and a failed load gives an empty reference, which SaveCompany treats as a failure.
rtl::Ref<IKjywrInfos> TDKDJManageHelper::AllCompanies() {
    if (FEnv.AllCompanies) return FEnv.AllCompanies();
    rtl::Ref<IKjywrInfos> list;
    if (!LoadCompanies(list)) return {};
    return list;
}

bool TDKDJManageHelper::Init() {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TDKDJManageHelper.Init", [&] {
        // Clearing first keeps a repeated call from listing columns twice, which would name a
        // column twice in each statement. The order of the three calls below is the order of
        // columns and values in the SQL: shared columns first, then those of one table.
        FFieldItems->Clear();
        auto addAll = [&](std::span<const TFieldDef> defs, TTableScope scope) {
            for (const TFieldDef& d : defs)
                if (auto item = AddItem(d.Field, d.Prop, scope, d.Type)) FFieldItems->Add(item);
        };
        addAll(BothFields, tsBoth);
        addAll(MainFields, tsMain);
        addAll(ViceFields, tsVice);
    });
}

rtl::Ref<IFieldItem> TDKDJManageHelper::AddItem(std::string_view fieldName,
                                                std::string_view propName, TTableScope scope,
                                                TFieldType type) {
    return framework::RunGuardedAs<rtl::Ref<IFieldItem>>(
        FErrorInfo.Get(), "TDKDJManageHelper.AddItem", nullptr, [&] {
            auto item = rtl::MakeRef<TFieldItem>();
            item->SetFieldName(fieldName);
            item->SetPropName(propName);
            item->SetTableScope(scope);
            item->SetFieldType(type);
            return rtl::Ref<IFieldItem>(item.Get());
        });
}

// The list is touched only once the query has opened, so a connection or query failure leaves the
// caller's list as it was. A given list is cleared and refilled in place, so other holders of the
// same list see the new content too.
bool TDKDJManageHelper::LoadCompanies(rtl::Ref<IKjywrInfos>& list) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TDKDJManageHelper.LoadCompanies", [&] {
        auto db = MainDB();
        auto query = db ? db->NewQuery() : nullptr;
        if (!query) {
            FErrorInfo->SetError(CodeFailed, ErrLoadFailed);
            DebugLogErrorFmt("TDKDJManageHelper.LoadCompanies 创建数据库查询接口失败，详情：%s。",
                             {db ? db->GetLastError() : std::string()});
            return false;
        }
        if (!query->OpenSQL(LoadSQL)) {
            FErrorInfo->SetError(CompanyErrorDatabase, CompanyDatabaseFailedText);
            DebugLogErrorFmt(
                "TDKDJManageHelper.LoadCompanies 数据库执行异常，详情：%s，错误信息：%s。",
                {db->GetLastError(), query->GetLastError()});
            return false;
        }
        if (list) {
            list->Clear();
        } else {
            list = FEnv.NewKjywrInfos();
            if (!list) throw rtl::Exception("没有可用的扣缴义务人列表。");
        }
        // The record is fetched once and read again after each Next, so it has to follow the
        // query's current row. Fetching or filling in another order would pair a record with the
        // wrong row.
        auto record = query->GetRecord();
        const int32_t count = query->GetRecordCount();
        for (int32_t i = 0; i < count; ++i) {
            auto info = FEnv.NewKjywrInfo();
            if (!FillCompanyByDBRecord(info.Get(), record.Get())) {
                // One bad row gives up the whole load, so the caller never takes a partly filled
                // list for the full set of companies.
                list = nullptr;
                return false;
            }
            list->Add(info);
            query->Next();
        }
        return true;
    });
}

bool TDKDJManageHelper::FillCompanyByDBRecord(IKjywrInfo* info, dbgate::IDBRecord* record) {
    return framework::RunGuardedBool(
        FErrorInfo.Get(), "TDKDJManageHelper.FillCompanyByDBRecord", [&] {
            // An empty column list means that Init added nothing. Going on would produce blank
            // records that look loaded.
            if (FFieldItems->GetCount() == 0) return false;
            for (int32_t i = 0; i < FFieldItems->GetCount(); ++i) {
                auto item = FFieldItems->Items(i);
                const std::string field = item->GetFieldName();
                const std::string prop = item->GetPropName();
                if (field.empty() || prop.empty()) {
                    FErrorInfo->SetError(CodeFailed, ErrSystem);
                    DebugLogErrorFmt(
                        "TDKDJManageHelper.FillCompanyByDBRecord 字段或属性名为空，提示：%s",
                        {field});
                    return false;
                }
                // A property unknown to the record is an error in the mapping and stops the load.
                // A column missing from the result is milder: it is logged below, and the property
                // keeps the value the new record had.
                if (!info->HasProp(prop)) {
                    FErrorInfo->SetError(CodeFailed, ErrSystem);
                    DebugLogErrorFmt(
                        "TDKDJManageHelper.FillCompanyByDBRecord IKjywrInfo中属性【%s】不存在，"
                        "提示：%s",
                        {prop, FErrorInfo->GetErrorText()});
                    return false;
                }
                auto value = record->FieldByName(field);
                if (!value) {
                    DebugLogErrorFmt(
                        "TDKDJManageHelper.FillCompanyByDBRecord 数据库缺少字段【%s】。", {field});
                    continue;
                }
                info->SetPropTextByName(prop, value->IsNull() ? NullText(info->PropKindByName(prop))
                                                              : value->AsString());
            }
            DoAfterCommonFill(info);
            return true;
        });
}

// Runs after all columns are in, because it needs both values: a record with a DJXH but an empty
// XJHZBZ gets "Y". This changes the record in memory only; the table receives it when the record
// is saved.
void TDKDJManageHelper::DoAfterCommonFill(IKjywrInfo* info) {
    framework::RunGuarded(FErrorInfo.Get(), "TDKDJManageHelper.DoAfterCommonFill", [&] {
        if (info->GetXJHZBZ().empty() && !info->GetDJXH().empty()) info->SetXJHZBZ("Y");
    });
}

// The agent code is tried over the whole list before DJXH is compared, so a match by code wins
// even when an earlier entry has the same DJXH. The second search finds a company whose code has
// changed: stored as A1 with DJXH D5, it is still found for a record with code A2 and DJXH D5.
// Without a DJXH there is no second search, as empty values would match unrelated companies.
int32_t TDKDJManageHelper::FindCompanyIndex(IKjywrInfos& companies, IKjywrInfo* info) {
    int32_t index = companies.IndexOfKJYWRBM(info->GetKJYWRBM());
    if (index >= 0) return index;
    const std::string djxh = info->GetDJXH();
    if (djxh.empty()) return -1;
    for (int32_t i = 0; i < companies.GetCount(); ++i) {
        auto company = companies.GetInfo(i);
        if (company && rtl::SameText(company->GetDJXH(), djxh)) return i;
    }
    return -1;
}

// Columns and values are collected in one pass, so position n of one belongs to position n of the
// other. An UPDATE adds its key as the last value, matching the "?" in WHERE. For the unit table
// that makes four shared columns, four of its own and the KJYWRID key: nine values for eight
// assignments.
bool TDKDJManageHelper::MakeSQL(IKjywrInfo* info, IKjywrInfo* stored, bool insert,
                                TTableScope table, TStatement& out) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TDKDJManageHelper.MakeSQL", [&] {
        out = {};
        std::vector<std::string> columns;
        for (int32_t i = 0; i < FFieldItems->GetCount(); ++i) {
            auto item = FFieldItems->Items(i);
            if (item->GetTableScope() != table && item->GetTableScope() != tsBoth) continue;
            columns.push_back(item->GetFieldName());
            out.Params.push_back(ValueParam(*info, *item));
        }
        const char* tableName = table == tsMain ? MainTable : ViceTable;
        if (insert) {
            std::vector<std::string> marks(columns.size(), "?");
            out.SQL = rtl::Format("INSERT INTO %s(%s) VALUES(%s)",
                                  {tableName, rtl::Join(columns, ", "), rtl::Join(marks, ", ")});
            return;
        }
        std::vector<std::string> pairs;
        for (const std::string& column : columns) pairs.push_back(column + " = ?");
        if (table == tsMain) {
            out.SQL = rtl::Format("UPDATE %s SET %s WHERE KJYWRBM = ?",
                                  {tableName, rtl::Join(pairs, ", ")});
            // The SET part may give the row a new agent code, so the row must be found by the code
            // it has now. If the stored code is A1 and the record says A2, the statement sets
            // KJYWRBM to A2 where it is A1; searching for A2 would update no row.
            out.Params.emplace_back((stored ? stored : info)->GetKJYWRBM());
        } else {
            out.SQL = rtl::Format("UPDATE %s SET %s WHERE KJYWRID = ?",
                                  {tableName, rtl::Join(pairs, ", ")});
            out.Params.emplace_back(info->GetKJYWRID());
        }
    });
}

// Refuses a record without an agent code or with identifier -1 before touching the database, since
// these are the keys of the two tables. The stored companies are then looked up by both keys, and
// the results decide the kind of each statement.
bool TDKDJManageHelper::SaveCompany(IKjywrInfo* info) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TDKDJManageHelper.SaveCompany", [&] {
        if (!info || info->GetKJYWRBM().empty()) {
            FErrorInfo->SetError(CodeFailed, ErrSaveRefused);
            framework::DebugLogError("TDKDJManageHelper.SaveCompany 参数异常，提示：" +
                                     FErrorInfo->GetErrorText());
            return false;
        }
        if (info->GetKJYWRID() == -1) {
            FErrorInfo->SetError(CodeFailed, ErrSaveRefused);
            framework::DebugLogError("TDKDJManageHelper.SaveCompany 扣缴义务人ID为-1，提示：" +
                                     FErrorInfo->GetErrorText());
            return false;
        }
        auto db = MainDB();
        auto command = db ? db->NewCommand() : nullptr;
        if (!command) {
            FErrorInfo->SetError(CodeFailed, ErrSaveFailed);
            DebugLogErrorFmt("TDKDJManageHelper.SaveCompany 创建数据库执行接口失败，详情：%s。",
                             {db ? db->GetLastError() : std::string()});
            return false;
        }

        auto companies = AllCompanies();
        // Without the stored companies there is no telling INSERT from UPDATE, so the save stops
        // here instead of assuming a new company.
        if (!companies) throw rtl::Exception("无法取得已保存的企业列表。");
        const int32_t idIndex = companies->IndexOfKJYWRID(info->GetKJYWRID());
        const int32_t twinIndex = FindCompanyIndex(*companies, info);
        rtl::Ref<IKjywrInfo> stored;
        // A match by code or DJXH goes before one by identifier, as `stored` supplies the code
        // that locates the main row. The identifier match serves a record whose code changed and
        // whose DJXH did not help.
        if (twinIndex != -1) {
            stored = companies->GetInfo(twinIndex);
        } else if (idIndex != -1) {
            stored = companies->GetInfo(idIndex);
        }
        // The time is set when the unit is new or the stored company's YXBZ is off, and must be
        // set before the statements take their values. It stays in the caller's record even if the
        // write then fails.
        if ((idIndex == -1 || (stored && !stored->GetYXBZ())) && info->HasProp("REGISTETIME")) {
            info->SetPropTextByName("REGISTETIME",
                                    rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", FEnv.Now()));
        }

        TStatement mainSQL;
        TStatement viceSQL;
        // The main row is inserted only when neither lookup found anything, the unit row whenever
        // its identifier is new. For a second unit of a stored company, say a new identifier 8
        // under code A1, the main row is updated and the unit row inserted.
        if (!MakeSQL(info, stored.Get(), idIndex == -1 && twinIndex == -1, tsMain, mainSQL))
            return false;
        if (!MakeSQL(info, stored.Get(), idIndex == -1, tsVice, viceSQL)) return false;

        // Both statements or neither: one transaction around them.
        const bool started = db->StartTransaction();
        std::string reason = started ? "" : db->GetLastError();
        // The chain stops at the first failure, so nothing runs outside a transaction and the unit
        // statement is skipped once the main one failed. The reason is taken from the object that
        // failed: the command for a statement, the connection for start and commit.
        bool written = started && Execute(*command, mainSQL) && Execute(*command, viceSQL);
        if (started && !written) reason = command->GetLastError();
        bool committed = written && db->Commit();
        if (committed) return true;
        if (written) reason = db->GetLastError();
        FErrorInfo->SetError(CodeFailed, ErrSaveFailed);
        framework::DebugLogFailedSQL("TDKDJManageHelper.SaveCompany 执行SQL失败，原因：" + reason +
                                         "，提示：" + FErrorInfo->GetErrorText(),
                                     mainSQL.SQL + ";" + viceSQL.SQL + ";");
        // A failed commit may have ended the transaction already.
        if (started && (!written || db->InTransaction())) db->Rollback();
        return false;
    });
}

}  // namespace admincore
