// Loading and querying income rows: the load statement of a condition, the load loop, the
// reload of one row, the in-memory query and the reset of the manager's lists.
#include <string>
#include <vector>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_DefaultProgressView.h"
#include "framework/f_MessagePump.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"

namespace withholdcore {

using svclib::IProgressView;

namespace {

// The three codes mark different failures: a query that does not open, a row object that comes
// back null although its creation reported success, and a failed load inside LoadExistData.
constexpr int32_t LoadQueryFailedCode = 2002007;
constexpr int32_t CodeNoRowMade = 2002008;
constexpr int32_t CodeLoadExistFailed = 2002035;
constexpr const char* LoadProgressTitle = "进度";

// The percent signs become part of the bound value, not of the statement text: "ab" is bound as
// "%ab%" and matches any value with "ab" in it.
std::string Contained(std::string_view text) { return "%" + std::string(text) + "%"; }

// "?, ?, ?" for the items, each bound.
void AddInList(TYKYJSQL& sql, const std::vector<std::string>& items) {
    // Each placeholder goes in together with its value, so the question marks and the bound values
    // stay in the same order.
    for (size_t i = 0; i < items.size(); ++i) sql.Add(i == 0 ? "?" : ", ?", {items[i]});
}

// The certificate-type codes of persons from abroad. The dictionary hands them out as names in
// one build and as codes in another; a name is turned into its code, so the list always holds
// codes (a list of names would select nothing).
std::vector<std::string> AbroadKindCodes(codedict::IZZLXCodeDict& dict) {
    std::vector<std::string> codes;
    // The dictionary returns one text with a line break between entries; empty pieces, such as one
    // after a trailing break, are skipped.
    for (const std::string& item : rtl::Split(dict.GetNonMainlandNamesList("\n", ""), "\n")) {
        if (item.empty()) continue;
        // An item for which the dictionary has no name is taken to be a name itself and looked up
        // the other way round. If that lookup gives nothing either, the empty code is dropped
        // below.
        const std::string code = dict.GetNameByCode(item).empty() ? dict.GetCodeByName(item) : item;
        if (!code.empty()) codes.push_back(code);
    }
    return codes;
}

// Unlike AbroadKindCodes, this takes the entries as codes directly, without a lookup.
std::vector<std::string> DomesticKindCodes(codedict::IZZLXCodeDict& dict) {
    std::vector<std::string> codes;
    for (const std::string& code : rtl::Split(dict.GetMainlandCodesList("\n", ""), "\n")) {
        if (!code.empty()) codes.push_back(code);
    }
    return codes;
}

// An equality or, without `precise`, containment test of a person column.
void AddPersonText(TYKYJSQL& where, std::string_view column, std::string_view value, bool precise) {
    // The column name is joined into the statement text, while the value is bound. Callers must
    // therefore pass a fixed column name, not input.
    const std::string col(column);
    if (precise) {
        where.Add(" AND " + col + "=?", {value});
    } else {
        where.Add(" AND " + col + " LIKE ?", {Contained(value)});
    }
}

// The same, that also accepts the rows of one group pseudo-person.
void AddPersonTextOrGroup(TYKYJSQL& where, std::string_view column, std::string_view value,
                          bool precise, const std::string& groupNsrid) {
    // The outer parentheses hold the OR together; without them it would split the chain of AND
    // tests and let in rows that fail the other conditions. The value is bound before the group
    // key, as their question marks stand.
    const std::string col(column);
    if (precise) {
        where.Add(" AND ((" + col + "=?) OR (t.NSRID=?))", {value, groupNsrid});
    } else {
        where.Add(" AND ((" + col + " LIKE ?) OR (t.NSRID=?))", {Contained(value), groupNsrid});
    }
}

// Text matching of the in-memory query: an empty condition matches; precise means equal
// without regard to case, otherwise the value contains the condition.
bool TextMatches(std::string_view value, std::string_view wanted, bool precise) {
    if (wanted.empty()) return true;
    if (precise) return rtl::SameText(value, wanted);
    // With the condition "12", the value "A123" matches here, while in precise mode it would have
    // to be "12" itself.
    return rtl::MatchesWildcard(value, "*" + std::string(wanted) + "*");
}

// An option byte: 255 any, 1 yes, any other value no.
bool OptionMatches(uint8_t option, bool flag) { return option == 255 || (option == 1) == flag; }

// The tests that read the row's person. A row without a person passes only tests that are not
// set (its age is unknown, so the age range does not apply to it).
bool PersonMatches(IUlv_YKYJ_TaxItem& row, IUlv_YKYJ_TaxQueryCondition& c, rtl::TDateTime now) {
    auto person = row.GetNsrItem();
    const bool abroad = person && person->IsWJR();
    // This test comes before the check for a missing person, and such a row counts as not from
    // abroad: option 1 rejects it, while option 0 lets it go on to the next checks.
    if (c.GetOption5() != 255 && abroad != (c.GetOption5() == 1)) return false;
    if (!person) {
        // One set test among these five is enough to reject a row without a person, since there is
        // nothing to compare it with.
        return c.GetNSRZT() == -1 && c.GetOption1() == 255 && c.GetOption2() == 255 &&
               c.GetOption3() == 255 && c.GetXB() == -1;
    }
    if (c.GetNSRZT() != -1 && person->GetNSRZT() != c.GetNSRZT()) return false;
    if (!OptionMatches(c.GetOption1(), person->GetSFCJLSGL())) return false;
    if (!OptionMatches(c.GetOption2(), person->GetSFGD())) return false;
    if (!OptionMatches(c.GetOption3(), person->GetSFGY())) return false;
    if (c.GetXB() != -1 && person->GetXB() != c.GetXB()) return false;
    const rtl::TDateTime birth = person->GetCSNY();
    // A birth date at MinDateTime means unknown, and the age range is then skipped. Otherwise both
    // limits apply and are inclusive: with 18 to 60, the ages 18 and 60 pass and 61 fails.
    if (birth > rtl::MinDateTime) {
        const int32_t age = rtl::YearsBetween(birth, now);
        if (age < c.GetAGE_Q() || age > c.GetAGE_Z()) return false;
    }
    return true;
}

// The tests are joined by AND, and the first failure ends the check. The precise flag affects GH,
// XM and ZZHM; the other fields are compared in their own fixed way.
bool RowMatches(IUlv_YKYJ_TaxItem& row, IUlv_YKYJ_TaxQueryCondition& c, rtl::TDateTime now) {
    const bool precise = c.GetPreciseQuery();
    if (!TextMatches(row.GetGH(), c.GetGH(), precise)) return false;
    if (!TextMatches(row.GetXM(), c.GetXM(), precise)) return false;
    const std::string zzlx = c.GetZZLX();
    if (!zzlx.empty() && row.GetZZLX() != zzlx) return false;
    if (!TextMatches(row.GetZZHM(), c.GetZZHM(), precise)) return false;
    const std::string gj = c.GetGJ();
    if (!gj.empty() && row.GetGJ() != gj) return false;
    if (!PersonMatches(row, c, now)) return false;
    const std::string sdxm = c.GetSDXM();
    if (!sdxm.empty() && row.GetSDXM() != sdxm) return false;
    if (c.GetQSRQ() > rtl::MinDateTime && row.GetQSRQ() != c.GetQSRQ()) return false;
    if (c.GetZZRQ() > rtl::MinDateTime && row.GetZZRQ() != c.GetZZRQ()) return false;
    const std::string sdyf = row.GetSDYF();
    const std::string from = c.GetSDYF_Q();
    const std::string to = c.GetSDYF_Z();
    // This is a comparison of texts with both ends included: from "202301" to "202303" accepts
    // "202303" and rejects "202304". It follows the order of time only while the values are
    // written year first and with a fixed width.
    if (!from.empty() && sdyf < from) return false;
    if (!to.empty() && sdyf > to) return false;
    const std::string nsrid = c.GetNSRID();
    if (!nsrid.empty() && row.GetNSRID() != nsrid) return false;
    // An amount limit of -1 means not set, so 0 is a real limit. Both limits are inclusive.
    const rtl::Currency unset = rtl::Currency::FromInt(-1);
    if (c.GetSRE_Q() != unset && row.GetSRE() < c.GetSRE_Q()) return false;
    if (c.GetSRE_Z() != unset && row.GetSRE() > c.GetSRE_Z()) return false;
    return true;
}

}  // namespace

// --- the load statement

int32_t TUlv_YKYJ_TaxItemManager::DoGetFilterSQL(TYKYJSQL& where, std::string_view /*params*/,
                                                 bool& joinNsr,
                                                 IUlv_YKYJ_TaxQueryCondition* condition) {
    // Without a condition no test is added at all, not even the default one on SDXM. DoLoadObjects
    // avoids this case by creating a condition first.
    if (!condition) return 0;
    IUlv_YKYJ_TaxQueryCondition& c = *condition;
    const bool precise = c.GetPreciseQuery();
    auto dict = framework::GetCodeDictService()->GetZZLXCodeDict();
    if (!dict) throw rtl::Exception("创建编码字典访问接口失败！");

    const std::string gh = c.GetGH();
    if (!gh.empty()) {
        AddPersonText(where, "n.GH", gh, precise);
        // Every test that names the alias n has to set this flag, because DoGetLoadSQL adds the
        // join, and with it the alias, only when the flag is set. The flag is not reset here, so
        // the caller must start it at false.
        joinNsr = true;
    }
    const std::string xm = c.GetXM();
    if (!xm.empty()) {
        // The search runs from the dictionary's name to the entered text: any part of the group's
        // name is enough to include the group's rows, even in precise mode. These rows are found
        // by their key in t, so they need no matching person in n.
        if (dict->GetSSGSGDZName().find(xm) != std::string::npos) {
            AddPersonTextOrGroup(where, "n.XM", xm, precise, dict->GetXXPersonKey());
        } else if (dict->GetNCXYSName().find(xm) != std::string::npos) {
            // Reached only if the first group's name does not contain the text; when both names
            // contain it, just the first group's key is added.
            AddPersonTextOrGroup(where, "n.XM", xm, precise, dict->GetNCXYSPersonKey());
        } else {
            AddPersonText(where, "n.XM", xm, precise);
        }
        joinNsr = true;
    }
    const std::string zzlx = c.GetZZLX();
    if (!zzlx.empty()) {
        // This code stands for both group pseudo-persons, so their rows are accepted by key
        // besides the persons who carry the code.
        if (rtl::SameText(zzlx, dict->GetTSZJCode())) {
            where.Add(" AND ((n.ZZLX=?) OR (t.NSRID=?) OR (t.NSRID=?))",
                      {zzlx, dict->GetNCXYSPersonKey(), dict->GetXXPersonKey()});
        } else {
            where.Add(" AND n.ZZLX=?", {zzlx});
        }
        joinNsr = true;
    }
    const std::string zzhm = c.GetZZHM();
    if (!zzhm.empty()) {
        // The group is recognised by its whole number, without regard to case. Part of the number
        // does not bring in the group's rows and leads to the plain test below.
        if (rtl::SameText(zzhm, dict->GetNCXYSNumber())) {
            AddPersonTextOrGroup(where, "n.ZZHM", zzhm, precise, dict->GetNCXYSPersonKey());
        } else if (rtl::SameText(zzhm, dict->GetXXNumber())) {
            AddPersonTextOrGroup(where, "n.ZZHM", zzhm, precise, dict->GetXXPersonKey());
        } else {
            AddPersonText(where, "n.ZZHM", zzhm, precise);
        }
        joinNsr = true;
    }
    // The option is read as in the in-memory query: 1 is abroad, 255 adds no test, and any other
    // value is domestic.
    const uint8_t abroad = c.GetOption5();
    if (abroad == 1) {
        where.Add(" AND n.ZZLX in (");
        AddInList(where, AbroadKindCodes(*dict));
        where.Add(") ");
        joinNsr = true;
    } else if (abroad != 255) {
        // Domestic persons and every group pseudo-person.
        where.Add(" AND ((n.ZZLX in (");
        // In the LIKE pattern bound after this list, the underscore stands for any single
        // character. For a code "X" the keys "X1" and "X_1" match, while "X" alone does not.
        AddInList(where, DomesticKindCodes(*dict));
        where.Add(")) or (t.NSRID like ?))", {dict->GetTSZJCode() + "_%"});
        joinNsr = true;
    }
    const std::string gj = c.GetGJ();
    if (!gj.empty()) {
        where.Add(" AND n.GJ=?", {gj});
        joinNsr = true;
    }

    const std::string nsrid = c.GetNSRID();
    // From here on the tests read the income table itself, so they do not ask for the join.
    if (!nsrid.empty()) where.Add(" AND t.NSRID=?", {nsrid});
    const std::string sdyfFrom = c.GetSDYF_Q();
    if (!sdyfFrom.empty()) where.Add(" AND t.SDYF>=? ", {sdyfFrom});
    const std::string sdyfTo = c.GetSDYF_Z();
    if (!sdyfTo.empty()) where.Add(" AND t.SDYF<=? ", {sdyfTo});
    // The date is bound as text of the form yyyy-mm-dd, which drops any time of day. MinDateTime
    // means no limit.
    if (c.GetQSRQ() > rtl::MinDateTime) {
        where.Add(" AND t.QSRQ>=? ", {rtl::FormatDateTime("yyyy-mm-dd", c.GetQSRQ())});
    }
    if (c.GetZZRQ() > rtl::MinDateTime) {
        where.Add(" AND t.ZZRQ<=? ", {rtl::FormatDateTime("yyyy-mm-dd", c.GetZZRQ())});
    }
    // A condition without SDXM falls back to the manager's own restriction. Nothing here puts an
    // AND before that text, so GetSDXMCondition has to supply it.
    const std::string sdxm = c.GetSDXM();
    if (!sdxm.empty()) {
        where.Add(" AND SDXM = ?", {sdxm});
    } else {
        where.Add(" ").Add(GetSDXMCondition());
    }
    return 0;
}

int32_t TUlv_YKYJ_TaxItemManager::DoGetLoadSQL(TYKYJSQL& statement, std::string_view params,
                                               IUlv_YKYJ_TaxQueryCondition* condition) {
    // The statement passed in is emptied first, so text and values left from an earlier use cannot
    // mix with the new ones.
    statement = {};
    const std::string table = GetTableName();
    TYKYJSQL where;
    bool joinNsr = false;
    // The filter is built before the SELECT because it decides whether the join is needed. It is
    // kept apart and appended later, so that its values are bound after the KJYWRID value, in the
    // order of the question marks.
    if (DoGetFilterSQL(where, params, joinNsr, condition) == -1) return -1;
    statement.Add("SELECT t.* FROM " + table + " t");
    if (joinNsr) {
        // A left join keeps income rows that have no entry in the person table, such as those
        // accepted by their group key; an inner join would lose them.
        statement.Add(" LEFT JOIN NSRJCXXZB n ON t.KJYWRID=n.KJYWRID and t.NSRID=n.NSRID");
    } else {
        statement.Add(" ");
    }
    // This fixed first test is also what allows each filter to begin with AND.
    statement.Add(" WHERE t.KJYWRID=? ", {CurrentKjywr()->GetKJYWRID()});
    // Rows come in ascending rowid, which sets their order in the loaded list and decides which
    // one LoadExistData takes as the first.
    statement.Add(where).Add(" order by t.rowid asc");
    framework::DebugWriteLog("查询SQL:" + statement.SQL);
    return 0;
}

// --- loading

int32_t TUlv_YKYJ_TaxItemManager::LoadObjects(rtl::Ref<IUlv_YKYJ_TaxItems>& items, bool clear,
                                              bool refreshNsr,
                                              IUlv_YKYJ_TaxQueryCondition* condition,
                                              IProgressView* progress,
                                              IUlv_YKYJ_TaxItems* rejected) {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.LoadObjects", [&] {
        // The last error is cleared here at the entry and not in DoLoadObjects, which keeps
        // whatever error was set before it.
        FLastError->Clear();
        if (EnsureInited() != 0) return -1;
        auto view = framework::ProgressViewOrDefault(rtl::Ref<IProgressView>(progress));
        if (!items) items = NewTaxItems();
        return DoLoadObjects(items, clear, refreshNsr, condition, view.Get(), rejected);
    });
}

int32_t TUlv_YKYJ_TaxItemManager::DoLoadObjects(rtl::Ref<IUlv_YKYJ_TaxItems>& items, bool clear,
                                                bool refreshNsr,
                                                IUlv_YKYJ_TaxQueryCondition* condition,
                                                IProgressView* progress,
                                                IUlv_YKYJ_TaxItems* rejected) {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.DoLoadObjects", [&] {
        if (!items) items = NewTaxItems();
        // The list is emptied before the query runs, so a failed load leaves it empty. Without
        // clear, the new rows are appended.
        if (clear) items->Clear();
        rtl::Ref<IUlv_YKYJ_TaxQueryCondition> own(condition);
        // DoGetFilterSQL adds no tests for a null condition, so a fresh one is made to keep its
        // SDXM restriction in force.
        if (!own) own = NewQueryCondition();
        framework::TFinishedProgress view(progress, "正在查询[" + FItemName + "]数据，请稍等", 100,
                                          LoadProgressTitle);

        TYKYJSQL statement;
        if (DoGetLoadSQL(statement, "", own.Get()) != 0) return -1;
        auto db = MainDB();
        if (!db) throw rtl::Exception("没有数据库连接。");
        auto query = db->NewQuery();
        // The values must be bound before the query is opened, since the statement text holds
        // question marks only.
        statement.BindTo(*query);
        if (!query->OpenSQL(statement.SQL)) {
            SetLastError(LoadQueryFailedCode, "查询数据库信息失败！");
            framework::DebugLogError("查询数据库信息失败！" + query->GetLastError());
            return -1;
        }
        const int32_t count = query->GetRecordCount();
        if (count == 0) return 0;

        // The persons of the company, hashed by NSRID; only needed without the refresh.
        rtl::Ref<payeecore::INsrItems> persons;
        // This stays null when refreshNsr is set; the one place that uses it is the branch without
        // the refresh.
        if (!refreshNsr) persons = NsrManager()->GetAllNsrItems();
        const int32_t fields = query->GetFieldCount();
        std::vector<std::string> names;
        // The names are read once, and index f then serves both this list and the fields of each
        // record.
        for (int32_t f = 0; f < fields; ++f) names.push_back(query->GetFieldName(f));

        // Positions start at 0 and the caption at 1: for three rows the maximum is 2, the
        // positions are 0 to 2 and the captions run from 1/3 to 3/3.
        view->SetMax(count - 1);
        for (int32_t i = 0; !query->Eof(); ++i, query->Next()) {
            view->SetPosition(i);
            view->SetCaption(
                rtl::Format("正在加载[%s]信息[%d/%d]，请稍等", {FItemName, i + 1, count}));
            framework::ProcessMessages();
            auto record = query->GetRecord();
            auto sdxmField = record->FieldByName("SDXM");
            const std::string sdxm = sdxmField ? sdxmField->AsString() : std::string();
            // SDXM decides which row object is created, so it is read before the other fields. A
            // record without it is skipped and the load goes on.
            if (sdxm.empty()) {
                framework::DebugWriteLog(FLastError->GetErrorMsg());
                continue;
            }
            rtl::Ref<IUlv_YKYJ_TaxItem> row;
            if (NewTaxItem(row, sdxm) != 0) {
                framework::DebugWriteLog(FLastError->GetErrorMsg());
                continue;
            }
            // A reported failure above costs just that record, but a null row after reported
            // success ends the whole load. Rows added up to then stay in the list.
            if (!row) {
                SetLastError(CodeNoRowMade, "未成功创建数据对象！");
                return -1;
            }
            bool keep = true;
            for (int32_t f = 0; f < fields; ++f) {
                auto field = record->Field(f);
                // NSRID is taken out of the general field setting because it also attaches the
                // person to the row. The column name is compared without regard to case.
                if (!rtl::SameText(names[f], "NSRID")) {
                    DoSetFieldValue(names[f], *field, *row);
                    continue;
                }
                const std::string nsrid = field->AsString();
                if (refreshNsr) {
                    if (DoUpdateNsrInfo(nsrid, row.Get(), true, 0, -1) != 0) {
                        // Kept by its stored key, so that the caller can delete it.
                        row->SetNSRID(nsrid);
                        if (rejected) rejected->AddTaxItem(row);
                        // The loop still goes through the remaining fields, so a rejected row is
                        // filled as well. It does not turn the result into a failure; callers
                        // learn of it from the rejected list, if they passed one.
                        keep = false;
                    }
                } else {
                    row->SetNSRID(nsrid);
                    row->SetNsrItem(persons->GetNsrItem(persons->IndexOfNsrID(nsrid)));
                }
            }
            if (keep) items->AddTaxItem(row);
        }
        query->Close();
        return 0;
    });
}

int32_t TUlv_YKYJ_TaxItemManager::LoadExistData(IUlv_YKYJ_TaxItem* item, bool& found) {
    // Set outside the guarded part, so the caller gets a defined value on each way out, including
    // a null item and a failed load.
    found = false;
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.LoadExistData", [&] {
        if (!item) return 0;
        auto condition = NewQueryCondition();
        // Both keys become equality tests on the income table, so no join is needed for this
        // lookup.
        condition->SetNSRID(item->GetNSRID());
        condition->SetSDXM(item->GetSDXM());
        condition->SetPreciseQuery(true);
        rtl::Ref<IUlv_YKYJ_TaxItems> loaded = NewTaxItems();
        if (LoadObjects(loaded, true, false, condition.Get(), nullptr, nullptr) != 0) {
            // Set after the inner call, because LoadObjects clears the last error when it starts.
            SetLastErrorFmt(CodeLoadExistFailed, "查询纳税人[%s]证照号码[%s]的[%s]相关信息出错。",
                            {item->GetXM(), item->GetZZHM(), FItemName});
            return -1;
        }
        if (loaded->GetCount() == 0) return 0;
        auto first = loaded->GetTaxItem(0);
        // The loaded row gets the caller's person object before the copy, so the source of
        // CopyFrom does not carry a different one. This must stay ahead of the copy.
        first->SetNsrItem(item->GetNsrItem());
        item->CopyFrom(first.Get());
        found = true;
        return 0;
    });
}

// --- querying in memory

int32_t TUlv_YKYJ_TaxItemManager::QueryObjects(rtl::Ref<IUlv_YKYJ_TaxItems>& items,
                                               IUlv_YKYJ_TaxItems* source, bool flag1, bool flag2,
                                               IUlv_YKYJ_TaxQueryCondition* condition,
                                               IProgressView* progress) {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.QueryObjects", [&] {
        FLastError->Clear();
        if (EnsureInited() != 0) return -1;
        auto view = framework::ProgressViewOrDefault(rtl::Ref<IProgressView>(progress));
        if (!items) items = NewTaxItems();
        return DoQueryObjects(items, source, flag1, flag2, condition, view.Get());
    });
}

int32_t TUlv_YKYJ_TaxItemManager::DoQueryObjects(rtl::Ref<IUlv_YKYJ_TaxItems>& items,
                                                 IUlv_YKYJ_TaxItems* source, bool /*flag1*/,
                                                 bool /*flag2*/,
                                                 IUlv_YKYJ_TaxQueryCondition* condition,
                                                 IProgressView* /*progress*/) {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.DoQueryObjects", [&] {
        // The list is not emptied here: matches are appended to what the caller passes in, and a
        // null source leaves it as it is.
        if (!items) items = NewTaxItems();
        if (!source) return 0;
        rtl::Ref<IUlv_YKYJ_TaxQueryCondition> own(condition);
        if (!own) own = NewQueryCondition();
        // The time is taken once, so that all rows have their age worked out against the same
        // moment.
        const rtl::TDateTime now = rtl::Now();
        // The count is fixed before the loop, so rows added during it are not visited, even if
        // source and items are the same list.
        const int32_t count = source->GetCount();
        for (int32_t i = 0; i < count; ++i) {
            auto row = source->GetTaxItem(i);
            if (row && RowMatches(*row, *own, now)) items->AddTaxItem(row);
        }
        return 0;
    });
}

// --- resetting

void TUlv_YKYJ_TaxItemManager::ResetQuery() {
    // Before initialisation there is nothing to reset, and the call returns without creating
    // anything.
    if (!FInited) return;
    if (FQueryCondition) FQueryCondition->ResetConditions(false);
    if (FAllTaxItems) FAllTaxItems->Clear();
    if (FPageTaxItems) FPageTaxItems->Clear();
    // The old page index belonged to the lists just emptied, so paging goes back to page 1.
    FPageInfo->SetPageIndex(1);
}

// This works on the two lists held by the page info and, unlike ResetQuery, leaves the query
// condition and the page index alone.
int32_t TUlv_YKYJ_TaxItemManager::ClearMemItems() {
    return framework::RunGuarded(FLastError.Get(), "TUlv_YKYJ_TaxItemManager.ClearMemItems", [&] {
        auto page = FPageInfo->GetPageItems();
        if (page && page->GetCount() > 0) page->Clear();
        auto all = FPageInfo->GetItems();
        if (all && all->GetCount() > 0) all->Clear();
        return 0;
    });
}

}  // namespace withholdcore
