#include "payeecore/core/f_NsrDAO.h"

#include <array>
#include <cstring>
#include <memory>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SysConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "payeecore/core/f_NsrCommon.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace payeecore {

namespace {

using dbgate::DBParam;

// Texts that stand in for protected values in a record handed to an outside caller. Never
// stored: an insert writes an empty text instead, an update leaves the stored value.
constexpr const char* HiddenPhone = "20010010110";
constexpr const char* HiddenAddress = "**********";
constexpr const char* HiddenBank = "100100100210";
constexpr const char* HiddenDate = "1900-01-01";
constexpr const char* HiddenLeaveDate = "9999-12-31";

constexpr std::array<const char*, 8> MxTables = {
    "Ulv_FLSD_JMMXB", "Ulv_FLSD_JZMXB", "Ulv_FLSD_MXB",       "Ulv_YKYJ_FGZXJB",
    "Ulv_YKYJ_GZXJB", "Ulv_YKYJ_JMMXB", "Ulv_YKYJ_SYJKBXMXB", "Ulv_YKYJ_SYYLBXMXB"};
constexpr std::array<const char*, 6> ZXKCTables = {"Ulv_ZXFJKC_ZNJYZB",   "Ulv_ZXFJKC_ZFZJZCZB",
                                                   "Ulv_ZXFJKC_ZFDKZCZB", "Ulv_ZXFJKC_DBYLZB",
                                                   "Ulv_ZXFJKC_JXJYZB",   "Ulv_ZXFJKC_SYLRZB"};

constexpr const char* SelectFailedText = "执行数据库操作失败，请联系服务商。";

// The select list of the full loader select and of the person select; the loader reads most
// columns by position, so the order is binding.
constexpr const char* FullColumns =
    "zb.NSRID, ZZLX, ZZHM, GH, XM, GJ, XB, CSNY, LXDH, DZYX, LXDZ, GZDW, Grgbze, NSRSBH, XMZW, "
    "YJLJSJ, YJLJDD, GXBZ, YHZH, SFJWRY, NSRBZ, JNRZDWMC, JNRZKJYWRBM, JNRZDWDZ, JNRZYZBM, "
    "JNSPDWMC, JNSPKJYWRBM, JNSPDWDZ, JNSPYZBM, JWPQDWMC, JWPQDWDZ, JWZFFMC, JWZFFDZ, JWZFFYZBM, "
    "YZBM, SFBMD, LXDZ_SHENG, LXDZ_SHI, LXDZ_QX, LXDZ_JD, DZTXFS, RZSGRQ, LZRQ, KHYH, ZZRDJXH, "
    "RZZT, SFCJ, SFGL, SFLS, ZZRDZDAH, XL, WYSBH, SBZT, CJZH, LSZH, HJSZD_SHENG, HJSZD_SHI, "
    "HJSZD_QX, HJSZD_JD, HJSZD_XXDZ, CSD, SCRJSJ, zb.GXSJ, FKXX, WJRLXDZ_SHENG, WJRLXDZ_SHI, "
    "WJRLXDZ_QX, WJRLXDZ_JD, WJRLXDZ_XXDZ, QTZZLX, QTZZHM, GRTZBL, ZW, NEWLXDZ_SHENG, NEWLXDZ_SHI, "
    "NEWLXDZ_QX, NEWLXDZ_JD, NEWLXDZ_XXDZ";
constexpr const char* JoinedTables =
    " FROM NSRJCXXZB zb LEFT JOIN NSRJCXXFB fb ON zb.kjywrid = fb.kjywrid and zb.nsrid = fb.nsrid";
constexpr const char* LatestFirst = " order by zb.GXSJ DESC";

constexpr const char* BDColumns =
    "select NSRID, SDYF, BDYF, SFCJLSGL, SFGD, SFGY, NSRZT from nsrjcxxbdb";

std::string LongNow() { return rtl::FormatDateTime("yyyy-mm-dd hh:nn:ss", rtl::Now()); }
std::string ShortNow() { return rtl::FormatDateTime("yyyy-mm-dd", rtl::Now()); }
std::string ShortDate(rtl::TDateTime value) { return rtl::FormatDateTime("yyyy-mm-dd", value); }

// The amount as the two- or four-decimal text the columns keep.
rtl::Currency Rounded(rtl::Currency value, int32_t digits) {
    return framework::GetBaseFuncs()->RoundCurrency(digits, value);
}

// The certificate-type code as the stored integer; a code that is not a number is refused.
int32_t ZZLXValue(std::string_view zzlx) { return rtl::StrToInt(rtl::Trim(zzlx)); }

// The columns and values of one insert or update, bound by position.
class TRowValues {
public:
    void Add(const char* column, DBParam value) {
        FColumns.emplace_back(column);
        FValues.push_back(std::move(value));
    }
    // A protected text: with the marker an insert stores an empty text, an update leaves it.
    void AddProtected(const char* column, const std::string& value, const char* marker,
                      bool forUpdate) {
        const bool hidden = value == marker;
        if (hidden && forUpdate) return;
        Add(column, hidden ? std::string() : value);
    }
    // A group of protected texts, judged by the marker in its `tested` member.
    void AddProtectedGroup(std::initializer_list<std::pair<const char*, std::string>> members,
                           const std::string& tested, bool forUpdate) {
        const bool hidden = tested == HiddenAddress;
        if (hidden && forUpdate) return;
        for (const auto& [column, value] : members) Add(column, hidden ? std::string() : value);
    }

    std::string InsertSQL(std::string_view table) const {
        std::string marks;
        for (size_t i = 0; i < FColumns.size(); ++i) marks += i ? ", ?" : "?";
        return "INSERT INTO " + std::string(table) + " (" + rtl::Join(FColumns, ", ") +
               ") VALUES (" + marks + ")";
    }
    // "UPDATE table SET a = ?, ... WHERE KJYWRID = ? AND NSRID = ?"; the key values follow the
    // row's values.
    std::string UpdateSQL(std::string_view table) const {
        std::string sets;
        for (size_t i = 0; i < FColumns.size(); ++i) sets += (i ? ", " : "") + FColumns[i] + " = ?";
        return "UPDATE " + std::string(table) + " SET " + sets + " WHERE KJYWRID = ? AND NSRID = ?";
    }
    std::vector<DBParam>& Values() { return FValues; }

private:
    std::vector<std::string> FColumns;
    std::vector<DBParam> FValues;
};

// The main-row columns that insert and update share.
void AddMainColumns(TRowValues& row, INsrItem& p, bool forUpdate) {
    row.Add("ZZLX", ZZLXValue(p.GetZZLX()));
    row.Add("ZZHM", p.GetZZHM());
    row.Add("NSRSBH", p.GetNSRSBH());
    row.Add("GH", p.GetGH());
    row.Add("XM", p.GetXM());
    row.Add("GJ", p.GetGJ());
    row.Add("XB", p.GetXB());
    row.AddProtected("CSNY", ShortDate(p.GetCSNY()), HiddenDate, forUpdate);
    row.AddProtected("LXDZ", p.GetLXDZ(), HiddenAddress, forUpdate);
    row.AddProtected("LXDH", p.GetLXDH(), HiddenPhone, forUpdate);
    row.Add("DZYX", p.GetDZYX());
    row.Add("GZDW", p.GetGZDW());
    row.Add("XDGJM", 0);
    row.Add("GRGBZE", Rounded(p.GetGRGBZE(), 2));
    row.Add("GXBZ", 1);
    row.Add("GXSJ", LongNow());
    row.AddProtected("YHZH", p.GetYHZH(), HiddenBank, forUpdate);
    row.Add("SFJWRY", p.GetSFJWRY());
    row.Add("NSRBZ", p.GetNSRBZ());
    row.Add("YZBM", p.GetYZBM());
    row.Add("SFBMD", p.GetSFBMD());
    row.AddProtectedGroup({{"LXDZ_SHENG", p.GetLXDZ_SHENG()},
                           {"LXDZ_SHI", p.GetLXDZ_SHI()},
                           {"LXDZ_QX", p.GetLXDZ_QX()},
                           {"LXDZ_JD", p.GetLXDZ_JD()}},
                          p.GetLXDZ_JD(), forUpdate);
    row.Add("DZTXFS", p.GetDZTXFS());
    row.AddProtected("RZSGRQ", ShortDate(p.GetRZSGRQ()), HiddenDate, forUpdate);
    row.AddProtected("LZRQ", ShortDate(p.GetLZRQ()), HiddenLeaveDate, forUpdate);
    row.AddProtected("KHYH", p.GetKHYH(), HiddenBank, forUpdate);
    row.Add("ZZRDJXH", p.GetZZRDJXH());
    row.Add("RZZT", p.GetRZZT());
    row.Add("SFCJ", p.GetSFCJ());
    row.Add("SFGL", p.GetSFGL());
    row.Add("SFLS", p.GetSFLS());
    row.Add("ZZRDZDAH", p.GetZZRDZDAH());
    row.Add("XL", p.GetXL());
    row.Add("SBZT", p.GetSBZT());
    row.AddProtected("CJZH", p.GetCJZH(), HiddenAddress, forUpdate);
    row.AddProtected("LSZH", p.GetLSZH(), HiddenAddress, forUpdate);
    row.AddProtectedGroup({{"HJSZD_SHENG", p.GetHJSZD_SHENG()},
                           {"HJSZD_SHI", p.GetHJSZD_SHI()},
                           {"HJSZD_QX", p.GetHJSZD_QX()},
                           {"HJSZD_JD", p.GetHJSZD_JD()}},
                          p.GetHJSZD_JD(), forUpdate);
    row.AddProtected("HJSZD_XXDZ", p.GetHJSZD_XXDZ(), HiddenAddress, forUpdate);
    row.Add("FKXX", p.GetFKXX());
    row.Add("QTZZLX", p.GetQTZZLX());
    row.Add("QTZZHM", p.GetQTZZHM());
    row.Add("GRTZBL", Rounded(p.GetGRTZBL(), 4));
    row.Add("ZW", rtl::StrToIntDef(rtl::Trim(p.GetZW()), 0));
    row.AddProtectedGroup({{"NEWLXDZ_SHENG", p.GetNEWLXDZ_SHENG()},
                           {"NEWLXDZ_SHI", p.GetNEWLXDZ_SHI()},
                           {"NEWLXDZ_QX", p.GetNEWLXDZ_QX()},
                           {"NEWLXDZ_JD", p.GetNEWLXDZ_JD()}},
                          p.GetNEWLXDZ_JD(), forUpdate);
    row.AddProtected("NEWLXDZ_XXDZ", p.GetNEWLXDZ_XXDZ(), HiddenAddress, forUpdate);
}

// The attached-row columns that insert and update share.
void AddAttachedColumns(TRowValues& row, INsrItem& p) {
    row.Add("XMZW", p.GetXMZW());
    row.Add("YJLJSJ", ShortDate(p.GetYJLJSJ()));
    row.Add("YJLJDD", p.GetYJLJDD());
    row.Add("GXSJ", ShortNow());
    row.Add("JNRZDWMC", p.GetJNRZDWMC());
    row.Add("JNRZKJYWRBM", p.GetJNRZKJYWRBM());
    row.Add("JNRZDWDZ", p.GetJNRZDWDZ());
    row.Add("JNRZYZBM", p.GetJNRZYZBM());
    row.Add("JNSPDWMC", p.GetJNSPDWMC());
    row.Add("JNSPKJYWRBM", p.GetJNSPKJYWRBM());
    row.Add("JNSPDWDZ", p.GetJNSPDWDZ());
    row.Add("JNSPYZBM", p.GetJNSPYZBM());
    row.Add("JWPQDWMC", p.GetJWPQDWMC());
    row.Add("JWPQDWDZ", p.GetJWPQDWDZ());
    row.Add("JWZFFMC", p.GetJWZFFMC());
    row.Add("JWZFFDZ", p.GetJWZFFDZ());
    row.Add("JWZFFYZBM", p.GetJWZFFYZBM());
    row.Add("CSD", p.GetCSD());
    row.Add("SCRJSJ", ShortDate(p.GetSCRJSJ()));
    row.Add("WJRLXDZ_SHENG", p.GetWJRLXDZ_SHENG());
    row.Add("WJRLXDZ_SHI", p.GetWJRLXDZ_SHI());
    row.Add("WJRLXDZ_QX", p.GetWJRLXDZ_QX());
    row.Add("WJRLXDZ_JD", p.GetWJRLXDZ_JD());
    row.Add("WJRLXDZ_XXDZ", p.GetWJRLXDZ_XXDZ());
}

rtl::Ref<codedict::IZZLXCodeDict> ZZLXDict() {
    auto dict = framework::GetCodeDictService()->GetZZLXCodeDict();
    if (!dict) throw rtl::Exception("创建编码字典访问接口失败！");
    return dict;
}

}  // namespace

void TNsrSelect::Prepare(dbgate::IDBQuery& query) const {
    query.Close();
    query.ClearParams();
    query.SetSQL(Text);
    for (const auto& [name, value] : Params) query.SetParam(name, value);
}

TNsrDAO::TNsrDAO() : FErrorInfo(framework::CreateErrorInfo()) {}

void TNsrDAO::ResetConnection() {
    auto db = framework::GetGlobalVars()->GetMainDB();
    if (!db) throw rtl::Exception("No main database connection.");
    FQuery = db->NewQuery();
    FCommand = db->NewCommand();
}

void TNsrDAO::ReleaseConnection() {
    FQuery = nullptr;
    FCommand = nullptr;
}

dbgate::IDBQuery& TNsrDAO::Query() {
    if (!FQuery) ResetConnection();
    return *FQuery;
}

dbgate::IDBCommand& TNsrDAO::Command() {
    if (!FCommand) ResetConnection();
    return *FCommand;
}

bool TNsrDAO::Execute(const TNsrSelect& statement) {
    auto& cmd = Command();
    cmd.ClearParams();
    cmd.SetSQL(statement.Text);
    for (const auto& [name, value] : statement.Params) cmd.SetParam(name, value);
    framework::DebugWriteSQL(statement.Text);
    if (cmd.Execute()) return true;
    framework::DebugLogError(cmd.GetLastError(), statement.Text);
    return false;
}

namespace {

bool ExecutePositional(dbgate::IDBCommand& cmd, const std::string& sql,
                       const std::vector<DBParam>& values) {
    cmd.ClearParams();
    cmd.SetSQL(sql);
    for (size_t i = 0; i < values.size(); ++i) cmd.SetParam(static_cast<int32_t>(i), values[i]);
    framework::DebugWriteSQL(sql);
    if (cmd.Execute()) return true;
    framework::DebugLogError(cmd.GetLastError(), sql);
    return false;
}

}  // namespace

bool TNsrDAO::Execute(std::string_view sql,
                      std::initializer_list<std::pair<const char*, DBParam>> params) {
    TNsrSelect statement{std::string(sql), {}};
    for (const auto& [name, value] : params) statement.Params.emplace_back(name, value);
    return Execute(statement);
}

int32_t TNsrDAO::OpenSelect(rtl::Ref<dbgate::IDBQuery>& query, const TNsrSelect& select) {
    if (!query) query = framework::GetGlobalVars()->GetMainDB()->NewQuery();
    select.Prepare(*query);
    framework::DebugWriteSQL(select.Text);
    if (select.CountText.empty() ? query->Open() : query->OpenAhead(select.CountText)) return 0;
    framework::DebugLogError(query->GetLastError(), select.Text);
    FErrorInfo->SetError(ErrorCodeDatabase, SelectFailedText);
    return -1;
}

// --- composites

int32_t TNsrDAO::InsertNsr(INsrItem& person) {
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.InsertNsr", [&]() -> int32_t {
        if (!InsertNsrjcxxbdb(person)) return -1;
        if (person.IsWJR() && !InsertNsrjcxxfb(person)) return -1;
        return InsertNsrjcxxzb(person) ? 0 : -1;
    });
}

int32_t TNsrDAO::UpdateNsr(INsrItem& person) {
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.UpdateNsr", [&]() -> int32_t {
        if (!UpdateNsrjcxxzb(person) || !UpdateNsrjcxxbdb(person)) return -1;
        if (person.IsWJR()) {
            TNsrSelect probe{
                "select 1 from nsrjcxxfb where nsrid = :NSRID and kjywrid = :AGENT",
                {{"NSRID", person.GetNSRID()}, {"AGENT", framework::GlobalVarsKJYWRID()}}};
            rtl::Ref<dbgate::IDBQuery> query(&Query());
            if (OpenSelect(query, probe) != 0) return -1;
            const bool stored = !query->Eof();
            query->Close();
            if (!(stored ? UpdateNsrjcxxfb(person) : InsertNsrjcxxfb(person))) return -1;
        }
        person.SetTagValue("STATE", "2");
        return 0;
    });
}

int32_t TNsrDAO::DeleteNsr(INsrItem& person) {
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.DeleteNsr", [&]() -> int32_t {
        if (!DeleteNsrjcxxzb(person) || !DeleteNsrjcxxbdb(person)) return -1;
        if (person.IsWJR() && !DeleteNsrjcxxfb(person)) return -1;
        person.SetTagValue("STATE", "1");
        return 0;
    });
}

// --- single statements

void TNsrDAO::PrepareNsrForSave(INsrItem& person) {
    if (person.GetZZLX() == SFZCode()) {
        person.SetZZHM(rtl::UpperCase(person.GetZZHM()));
        person.SetNSRSBH(rtl::UpperCase(person.GetNSRSBH()));
    }
    if (framework::GetGlobalVars()->GetSysConfig()->GetConnectedBIMS() && person.IsWJR() &&
        rtl::Trim(person.GetNSRSBH()).empty() && FUniqueIDSource) {
        person.SetNSRSBH(FUniqueIDSource());
    }
}

bool TNsrDAO::InsertNsrjcxxzb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.InsertNsrjcxxzb", [&] {
        PrepareNsrForSave(person);
        TRowValues row;
        row.Add("KJYWRID", framework::GlobalVarsKJYWRID());
        row.Add("NSRID", person.GetNSRID());
        AddMainColumns(row, person, false);
        return ExecutePositional(Command(), row.InsertSQL(GetTableName()), row.Values());
    });
}

bool TNsrDAO::UpdateNsrjcxxzb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.UpdateNsrjcxxzb", [&] {
        TRowValues row;
        AddMainColumns(row, person, true);
        row.Add("WYSBH", person.GetWYSBH());
        const std::string sql = row.UpdateSQL(GetTableName());
        row.Values().emplace_back(framework::GlobalVarsKJYWRID());
        row.Values().emplace_back(person.GetNSRID());
        framework::DebugWriteLog("[TNsrDAO.UpdateNsrjcxxzb]" + sql);
        return ExecutePositional(Command(), sql, row.Values());
    });
}

bool TNsrDAO::InsertNsrjcxxfb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.InsertNsrjcxxfb", [&] {
        TRowValues row;
        row.Add("KJYWRID", framework::GlobalVarsKJYWRID());
        row.Add("NSRID", person.GetNSRID());
        AddAttachedColumns(row, person);
        return ExecutePositional(Command(), row.InsertSQL(NsrFBTable), row.Values());
    });
}

bool TNsrDAO::UpdateNsrjcxxfb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.UpdateNsrjcxxfb", [&] {
        if (!person.IsWJR()) return true;
        TRowValues row;
        AddAttachedColumns(row, person);
        const std::string sql = row.UpdateSQL(NsrFBTable);
        row.Values().emplace_back(framework::GlobalVarsKJYWRID());
        row.Values().emplace_back(person.GetNSRID());
        return ExecutePositional(Command(), sql, row.Values());
    });
}

bool TNsrDAO::InsertNsrjcxxbdb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.InsertNsrjcxxbdb", [&] {
        auto rows = person.GetNsrBDItems();
        if (!rows) {
            framework::DebugWriteLog("纳税人[" + person.GetXM() + "]不存在变动信息。");
            return true;
        }
        const int32_t agent = framework::GlobalVarsKJYWRID();
        const std::string nsrid = person.GetNSRID();
        const std::string now = ShortNow();
        for (int32_t i = 0; i < rows->GetCount(); ++i) {
            auto bd = rows->GetNsrBDItem(i);
            TRowValues row;
            row.Add("KJYWRID", agent);
            row.Add("NSRID", nsrid);
            row.Add("SDYF", bd->GetSDYF());
            row.Add("BDYF", bd->GetBDYF());
            row.Add("SFCJLSGL", bd->GetSFCJLSGL());
            row.Add("SFGD", bd->GetSFGD());
            row.Add("SFGY", bd->GetSFGY());
            row.Add("NSRZT", bd->GetNSRZT());
            row.Add("GXSJ", now);
            if (!ExecutePositional(Command(), row.InsertSQL(NsrBDBTable), row.Values()))
                return false;
        }
        return true;
    });
}

bool TNsrDAO::UpdateNsrjcxxbdb(INsrItem& person) {
    return DeleteNsrjcxxbdb(person) && InsertNsrjcxxbdb(person);
}

namespace {

// "delete from <table> where nsrid = :NSRID and kjywrid = :AGENT"
TNsrSelect DeleteOfPerson(const char* table, INsrItem& person) {
    return {"delete from " + std::string(table) + " where nsrid = :NSRID and kjywrid = :AGENT",
            {{"NSRID", person.GetNSRID()}, {"AGENT", framework::GlobalVarsKJYWRID()}}};
}

}  // namespace

bool TNsrDAO::DeleteNsrjcxxzb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.DeleteNsrjcxxzb",
                                     [&] { return Execute(DeleteOfPerson(NsrZBTable, person)); });
}

bool TNsrDAO::DeleteNsrjcxxbdb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.DeleteNsrjcxxbdb",
                                     [&] { return Execute(DeleteOfPerson(NsrBDBTable, person)); });
}

bool TNsrDAO::DeleteNsrjcxxfb(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.DeleteNsrjcxxfb",
                                     [&] { return Execute(DeleteOfPerson(NsrFBTable, person)); });
}

// --- certificate, taxpayer number, flags, months

bool TNsrDAO::UpdateZZLXZZHM(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.UpdateZZLXZZHM", [&] {
        const bool resident = person.GetZZLX() == SFZCode();
        TNsrSelect statement{
            std::string("update NSRJCXXZB set ZZLX = :ZZLX, ZZHM = :ZZHM, GXBZ = :GXBZ, "
                        "GXSJ = :GXSJ") +
                (resident ? ", NSRSBH = :ZZHM" : "") + " WHERE KJYWRID = :AGENT and nsrid = :NSRID",
            {{"ZZLX", ZZLXValue(person.GetZZLX())},
             {"ZZHM", person.GetZZHM()},
             {"GXBZ", person.GetGXBZ()},
             {"GXSJ", ShortNow()},
             {"AGENT", framework::GlobalVarsKJYWRID()},
             {"NSRID", person.GetNSRID()}}};
        if (!Execute(statement)) return false;
        if (resident) person.SetNSRSBH(person.GetZZHM());
        return true;
    });
}

int32_t TNsrDAO::SaveZZLXZZHMChangeData(std::string_view oldZZLX, std::string_view oldZZHM,
                                        std::string_view newZZLX, std::string_view newZZHM) {
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.SaveZZLXZZHMChangeData", [&] {
        const bool ok = Execute(
            "INSERT INTO ZZHMBHB (KJYWRID, OLDZZLX, OLDZZHM, NEWZZLX, NEWZZHM, SDYF, GXSJ) "
            "VALUES (:AGENT, :OLDZZLX, :OLDZZHM, :NEWZZLX, :NEWZZHM, :SDYF, :GXSJ)",
            {{"AGENT", framework::GlobalVarsKJYWRID()},
             {"OLDZZLX", ZZLXValue(oldZZLX)},
             {"OLDZZHM", oldZZHM},
             {"NEWZZLX", ZZLXValue(newZZLX)},
             {"NEWZZHM", newZZHM},
             {"SDYF", CurrentSDYF()},
             {"GXSJ", LongNow()}});
        return ok ? 0 : -1;
    });
}

bool TNsrDAO::UpdateNsrsbh(INsrItem& person) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.UpdateNsrsbh", [&] {
        return Execute(
            "update NSRJCXXZB set NSRSBH = :NSRSBH, GXBZ = :GXBZ, GXSJ = :GXSJ "
            "WHERE KJYWRID = :AGENT and nsrid = :NSRID",
            {{"NSRSBH", person.GetNSRSBH()},
             {"GXBZ", person.GetGXBZ()},
             {"GXSJ", ShortNow()},
             {"AGENT", framework::GlobalVarsKJYWRID()},
             {"NSRID", person.GetNSRID()}});
    });
}

bool TNsrDAO::UpdateNsrGXBZ() {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TNsrDAO.UpdateNsrGXBZ", [&] {
        auto dict = ZZLXDict();
        if (!Execute("update NSRJCXXZB set GXBZ = 0 WHERE KJYWRID = :AGENT and "
                     "(zzlx <> :WGHZ) and (zzlx <> :ZGHZ)",
                     {{"AGENT", framework::GlobalVarsKJYWRID()},
                      {"WGHZ", ZZLXValue(dict->GetWGHZCode())},
                      {"ZGHZ", ZZLXValue(dict->GetZGHZCode())}}))
            return false;
        NotifyNsrTableChanged(NsrZBTable);
        return true;
    });
}

int32_t TNsrDAO::UpdateBLSDYF(std::string_view month) {
    framework::TDebugScope scope("TNsrDAO.UpdateBLSDYF");
    try {
        FErrorInfo->Clear();
        const std::string target(month);
        if (Execute("Update nsrjcxxbdb set sdyf = :MONTH where kjywrid = :AGENT and "
                    "sdyf > :MONTH and sdyf = (select min(sdyf) from nsrjcxxbdb where "
                    "kjywrid = :AGENT)",
                    {{"MONTH", target}, {"AGENT", framework::GlobalVarsKJYWRID()}}))
            return 0;
        FErrorInfo->SetError(ErrorCodeDatabase, "更新纳税人补录所得月份出错！");
    } catch (const std::exception& e) {
        LogFailure("TNsrDAO.UpdateBLSDYF", e.what());
    }
    return -1;
}

// --- probes

bool TNsrDAO::Probe(INsrItem& person, std::string_view month, const char* const* tables,
                    size_t count, const char* failText) {
    const int32_t agent = framework::GlobalVarsKJYWRID();
    for (size_t i = 0; i < count; ++i) {
        TNsrSelect select{"select 1 from " + std::string(tables[i]) +
                              " where kjywrid = :AGENT and nsrid = :NSRID",
                          {{"AGENT", agent}, {"NSRID", person.GetNSRID()}}};
        if (!month.empty()) {
            select.Text += " and SDYF = :SDYF";
            select.Params.emplace_back("SDYF", std::string(month));
        }
        select.Text += " limit 1";
        rtl::Ref<dbgate::IDBQuery> query(&Query());
        if (OpenSelect(query, select) != 0) {
            FErrorInfo->SetError(ErrorCodeDatabase, rtl::Format(failText, {tables[i]}));
            return true;
        }
        const bool found = !query->Eof();
        query->Close();
        if (found) return true;
    }
    return false;
}

bool TNsrDAO::checkExistMxData(INsrItem& person, std::string_view month) {
    return framework::RunGuardedAs<bool>(FErrorInfo.Get(), "TNsrDAO.checkExistMxData", true, [&] {
        return Probe(person, month, MxTables.data(), MxTables.size(),
                     "查询[%s]是否存在收入信息时失败！");
    });
}

bool TNsrDAO::checkExistZXKCData(INsrItem& person, std::string_view month) {
    return framework::RunGuardedAs<bool>(FErrorInfo.Get(), "TNsrDAO.checkExistZXKCData", true, [&] {
        return Probe(person, month, ZXKCTables.data(), ZXKCTables.size(),
                     "查询[%s]是否存在专项扣除信息时失败！");
    });
}

// --- reads

int32_t TNsrDAO::QueryNsrBDInfo(rtl::Ref<dbgate::IDBQuery>& query, std::string_view nsrid) {
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.QueryNsrBDInfo", [&] {
        return OpenSelect(query,
                          {std::string(BDColumns) + " where nsrid = :NSRID ORDER BY NSRID, SDYF",
                           {{"NSRID", std::string(nsrid)}}});
    });
}

int32_t TNsrDAO::QueryNsrBDInfo(rtl::Ref<dbgate::IDBQuery>& query, int32_t scope) {
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.QueryNsrBDInfo", [&] {
        TNsrSelect select{BDColumns, {}};
        if (scope != -1) {
            select.Text += " where kjywrid = :AGENT";
            select.Params.emplace_back("AGENT", framework::GlobalVarsKJYWRID());
        }
        select.CountText = "select count(*) from nsrjcxxbdb" + select.Text.substr(std::strlen(BDColumns));
        select.Text += " ORDER BY NSRID, SDYF";
        return OpenSelect(query, select);
    });
}

int32_t TNsrDAO::QueryNsrFromDB(rtl::Ref<dbgate::IDBQuery>& query, int32_t agent, int32_t kind,
                                bool onlyUpdated) {
    return framework::RunGuarded(FErrorInfo.Get(), "TNsrDAO.QueryNsrFromDB", [&]() -> int32_t {
        TNsrSelect select;
        const int32_t built = kind == NsrLoadKindAll
                                  ? GetLoadNsrSQL(select, agent, onlyUpdated)
                                  : GetLoadNsrSQL_YH(select, agent, kind, onlyUpdated);
        if (built != 0) return -1;
        return OpenSelect(query, select);
    });
}

int32_t TNsrDAO::GetLoadNsrSQL(TNsrSelect& select, std::string_view nsrid) {
    select.Text = std::string("select ") + FullColumns + JoinedTables + " where zb.nsrid = :NSRID" +
                  LatestFirst;
    select.Params = {{"NSRID", std::string(nsrid)}};
    framework::DebugWriteSQL(select.Text);
    return 0;
}

namespace {

// " where"/" and" conditions of the list selects: the agent (unless -1), only updated persons,
// never the group pseudo-persons of type 50.
void AddListConditions(TNsrSelect& select, int32_t agent, bool onlyUpdated, bool whereOpen) {
    auto add = [&](const char* condition) {
        select.Text += whereOpen ? " and " : " where ";
        select.Text += condition;
        whereOpen = true;
    };
    if (agent != -1) {
        add("zb.kjywrid = :AGENT");
        select.Params.emplace_back("AGENT", agent);
    }
    if (onlyUpdated) add("zb.gxbz = 1");
    add("zb.zzlx <> 50");
}

}  // namespace

int32_t TNsrDAO::GetLoadNsrSQL(TNsrSelect& select, int32_t agent, bool onlyUpdated) {
    select.Text = std::string("select ") + FullColumns + JoinedTables;
    select.Params.clear();
    AddListConditions(select, agent, onlyUpdated, false);
    select.Text += LatestFirst;
    framework::DebugWriteSQL(select.Text);
    return 0;
}

int32_t TNsrDAO::GetLoadNsrSQL_YH(TNsrSelect& select, int32_t agent, int32_t kind,
                                  bool onlyUpdated) {
    const bool attached = kind != NsrLoadKind10;
    select.Text =
        std::string(
            "select zb.NSRID, ZZLX, ZZHM, GH, XM, GJ, XB, CSNY, LXDH, DZYX, LXDZ, GZDW, "
            "Grgbze, NSRSBH, ") +
        (attached ? "XMZW, YJLJSJ, YJLJDD, " : "") + "GXBZ, SFJWRY, NSRBZ, " +
        (attached ? "JNRZDWMC, JNRZKJYWRBM, JNRZDWDZ, JNRZYZBM, JNSPDWMC, JNSPKJYWRBM, "
                    "JNSPDWDZ, JNSPYZBM, JWPQDWMC, JWPQDWDZ, JWZFFMC, JWZFFDZ, JWZFFYZBM, CSD, "
                    "SCRJSJ, WJRLXDZ_SHENG, WJRLXDZ_SHI, WJRLXDZ_QX, WJRLXDZ_JD, WJRLXDZ_XXDZ, "
                  : "") +
        "YZBM, SFBMD, LXDZ_SHENG, LXDZ_SHI, LXDZ_QX, LXDZ_JD, DZTXFS, RZSGRQ, LZRQ, KHYH, "
        "ZZRDJXH, RZZT, SFCJ, SFGL, SFLS, YHZH, ZZRDZDAH, XL, WYSBH, SBZT, CJZH, LSZH, "
        "HJSZD_SHENG, HJSZD_SHI, HJSZD_QX, HJSZD_JD, HJSZD_XXDZ, zb.GXSJ, FKXX, QTZZLX, QTZZHM, "
        "GRTZBL, ZW, NEWLXDZ_SHENG, NEWLXDZ_SHI, NEWLXDZ_QX, NEWLXDZ_JD, NEWLXDZ_XXDZ" +
        (attached ? JoinedTables : " FROM NSRJCXXZB zb");
    select.Params.clear();
    const size_t conditions = select.Text.size();
    AddListConditions(select, agent, onlyUpdated, false);
    select.Text += attached ? " and zb.zzlx <> 10" : " and zb.zzlx = 10";
    // The attached table joins on its whole key, so it adds no rows: the main table alone
    // counts them, from its index.
    select.CountText = "select count(*) FROM NSRJCXXZB zb" + select.Text.substr(conditions);
    select.Text += LatestFirst;
    framework::DebugWriteSQL(select.Text);
    return 0;
}

void NotifyNsrTableChanged(std::string_view table) {
    auto agent = framework::GetGlobalVars()->GetKjywrInfo();
    framework::GetPlatformManager()->NotifyDataChanged(
        table, agent->GetDJXH(), 0, "FULL", agent->GetSWDJZH(), rtl::IntToStr(agent->GetKJYWRID()));
}

// --- the library's object

namespace {

std::unique_ptr<TNsrDAO>& DAOSlot() {
    static std::unique_ptr<TNsrDAO> dao;
    return dao;
}

// The database library may be unloaded before this library's statics go: the connection's
// objects are released with the services.
void ReleaseNsrDAO() {
    if (auto& dao = DAOSlot()) dao->ReleaseConnection();
}

}  // namespace

TNsrDAO& GetNsrDAO() {
    auto& dao = DAOSlot();
    if (!dao) {
        dao = std::make_unique<TNsrDAO>();
        framework::RegisterServiceFinalProc(&ReleaseNsrDAO);
    }
    return *dao;
}

}  // namespace payeecore
