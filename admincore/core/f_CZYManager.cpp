/*
 * Keeps the single operator row in memory, checks it there and writes it back. The constructor
 * takes a set of callbacks and loads the row; afterwards the getters answer from the fields, and
 * both saves go through WriteRow, which builds its SQL from the same field table that drives the
 * load. FExists, set by the load and by a successful write, decides between INSERT and UPDATE.
 * Password checks compare against the loaded FMM, while the remembered password lives apart in the
 * user configuration and is cleared when a save makes it stale. Database and rule failures return
 * -1 and leave their text in FErrorInfo.
 */
#include "admincore/core/f_CZYManager.h"

#include <array>
#include <utility>
#include <vector>

#include "admincore/core/f_CZYPassword.h"
#include "dbgate/DBParam.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_DebugSQL.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace admincore {

namespace {

constexpr const char* Table = "CZYXXB";
constexpr const char* ErrDBFailed = "执行数据库操作失败，请联系服务商。";
constexpr const char* ErrPasswordRule = "密码8-20位，由字母、数字和符号中的至少两种组成。";
constexpr const char* ErrPasswordWrong = "密码错误！";
// CodeRule goes with input that breaks a rule, CodeDBFailed with a statement that could not be
// run.
constexpr int32_t CodeRule = 1;
constexpr int32_t CodeDBFailed = 1000002;
// Minutes are written nn here because mm already stands for the month.
constexpr const char* StampFormat = "yyyy-mm-dd hh:nn:ss";
// The remembered password in the user configuration, encrypted.
constexpr const char* RememberSection = "LoginRemember";
constexpr const char* RememberKey = "MM";

// Code is what FGW and the column hold; Name is what the property's getter and setter exchange
// with callers.
struct TPost {
    const char* Code;
    const char* Name;
};

// The listed posts, in list order.
constexpr std::array<TPost, 6> Posts{{{"01", "人事"},
                                      {"03", "财务主管"},
                                      {"04", "会计"},
                                      {"05", "企业主"},
                                      {"06", "出纳"},
                                      {"99", "其他"}}};
// Accepted both ways, but not offered in the lists.
constexpr TPost TaxClerk{"02", "办税员"};

// How each field is stored (the Column of the field table).
enum class TColumn { Text, Secret, Flag, Int, Stamp, None };

// One stored value of the row, bound as a parameter.
struct TCell {
    // Points at a literal the table macro makes from the field name, so the cell does not own it.
    const char* Name;
    TColumn Form;
    dbgate::DBParam Value;
};

// These overloads let one macro line bind fields of every type in the table: the member's C++ type
// picks the conversion, so a flag becomes 1 or 0 and a time becomes text.
dbgate::DBParam CellOf(const rtl::TCompactString& value) { return std::string(value); }
dbgate::DBParam CellOf(bool value) { return value ? 1 : 0; }
dbgate::DBParam CellOf(int32_t value) { return value; }
dbgate::DBParam CellOf(rtl::TDateTime value) { return rtl::FormatDateTime(StampFormat, value); }

// In all four overloads a null pointer and a database NULL load as the type's empty value: empty
// text, false or 0.
void LoadInto(dbgate::IDBValue* value, rtl::TCompactString& field) {
    field = value && !value->IsNull() ? value->AsString() : std::string();
}
void LoadInto(dbgate::IDBValue* value, bool& field) {
    field = value && !value->IsNull() && value->AsInteger() != 0;
}
void LoadInto(dbgate::IDBValue* value, int32_t& field) {
    field = value && !value->IsNull() ? value->AsInteger() : 0;
}
// Empty text is tested before the conversion, so a blank stamp loads as 0 and is not parsed as a
// date.
void LoadInto(dbgate::IDBValue* value, rtl::TDateTime& field) {
    field = value && !value->IsNull() && !value->AsString().empty() ? value->AsDateTime() : 0;
}

// Plain ASCII ranges, independent of the locale. The bytes of a multi-byte UTF-8 character fit
// neither test, and CheckPasswordRule therefore counts them as symbols.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The fixed-line message, empty when the number passes; a blank number passes.
std::string CheckFixedLine(std::string_view number) {
    // Only this test trims. A number with a leading space goes on as it is and fails in the
    // character loop.
    if (rtl::TrimView(number).empty()) return {};
    for (char c : number)
        if (!IsDigit(c) && c != '-') return "固定电话只能由数字和'-'组成";
    if (number.front() != '0') return "固定电话开头应为0";
    // The position of the first dash equals the length of the area code. For 010-12345678, dash is
    // 3 and rest is 12 - 3 - 1 = 8, so both ranges hold. A second dash counts as part of rest:
    // 0755-1234567-01 gives dash 4 and rest 10.
    const size_t dash = number.find('-');
    if (dash != std::string_view::npos) {
        if (dash < 3 || dash > 4) return "固定电话区号只能由3-4位数字组成";
        const size_t rest = number.size() - dash - 1;
        if (rest < 7 || rest > 12) return "固定电话地区号码只能由7-12位数字组成";
        return {};
    }
    // Reached only without a dash, so the whole text is digits and its size is the digit count.
    if (number.size() < 10 || number.size() > 16) return "固定电话号码长度应介于10-16位";
    return {};
}

}  // namespace

// Each callback looks its service up when it runs, so the manager holds no connection or
// configuration between calls. Now stays unset here and gets its default in the other constructor.
TCZYManager::TCZYManager()
    : TCZYManager([] {
          TCZYManagerEnv env;
          env.MainDB = [] { return framework::GetGlobalVars()->GetMainDB(); };
          env.BaseFuncs = [] { return framework::GetBaseFuncs(); };
          env.ReadRemembered = [] {
              return framework::GlobalVarsUserConfig()->ReadValue(RememberSection, RememberKey,
                                                                  "");
          };
          env.WriteRemembered = [](std::string_view stored) {
              framework::GlobalVarsUserConfig()->WriteValue(RememberSection, RememberKey, stored);
          };
          env.Encode = [](std::string_view text, std::string& stored) {
              return framework::GlobalVarsPlatformManager()->EncodeStoredText(text, stored);
          };
          env.Decode = [](std::string_view stored, std::string& text) {
              return framework::GlobalVarsPlatformManager()->DecodeStoredText(stored, text);
          };
          return env;
      }()) {}

TCZYManager::TCZYManager(TCZYManagerEnv env)
    : FEnv(std::move(env)), FErrorInfo(framework::CreateErrorInfo()) {
    // SaveUserInfo calls Now without testing it, so it needs a value here; the other callbacks are
    // tested where they are used.
    if (!FEnv.Now) FEnv.Now = [] { return rtl::Now(); };
    InitCZYXX();
}

// --- posts

std::string TCZYManager::GetGW() {
    // A code outside the known posts reads as an empty name, and VerifyUserInfo then reports the
    // post as missing.
    if (FGW == TaxClerk.Code) return TaxClerk.Name;
    for (const auto& post : Posts)
        if (FGW == post.Code) return post.Name;
    return {};
}

// An unknown name stores an empty code in place of the former one.
void TCZYManager::SetGW(std::string_view value) { FGW = GetGWCode(value); }

std::string TCZYManager::GetGWCode(std::string_view name) {
    if (name == TaxClerk.Name) return TaxClerk.Code;
    for (const auto& post : Posts)
        if (name == post.Name) return post.Code;
    return {};
}

// Codes and names are listed from the same array in the same order, so entry n of one list belongs
// to entry n of the other. Each entry ends with a newline, the last one included.
std::string TCZYManager::GetGWCodeList() {
    std::string out;
    for (const auto& post : Posts) out.append(post.Code).append("\n");
    return out;
}

std::string TCZYManager::GetGWNameList() {
    std::string out;
    for (const auto& post : Posts) out.append(post.Name).append("\n");
    return out;
}

// Switching SFQY on also switches SFJZMM off, after which GetRememberedPassword returns nothing
// and the next successful SaveUserInfo clears the stored copy. Switching it off leaves SFJZMM
// alone.
void TCZYManager::SetSFQY(bool value) {
    FSFQY = value;
    if (value) FSFJZMM = false;
}

// --- load and saves

int32_t TCZYManager::InitCZYXX() {
    return framework::RunGuarded(FErrorInfo.Get(), "TCZYManager.InitCZYXX", [&]() -> int32_t {
        auto db = FEnv.MainDB ? FEnv.MainDB() : nullptr;
        auto query = db ? db->NewQuery() : nullptr;
        // No connection, no query and a failed open share one failure path, so query may still be
        // null when its error text is wanted.
        if (!query || !query->OpenSQL(std::string("SELECT * FROM ") + Table)) {
            FErrorInfo->SetError(CodeDBFailed, ErrDBFailed);
            framework::DebugLogError("TCZYManager.InitCZYXX 读取操作员信息失败，原因：" +
                                     (query ? query->GetLastError() : std::string()));
            return -1;
        }
        FExists = query->GetRecordCount() > 0;
        // An empty table is not a failure: the fields keep their values and the first save inserts
        // the row.
        if (!FExists) return 0;
        auto record = query->GetRecord();
// Expands to one LoadInto per field, with the field name doubling as the column name. The test is
// an ordinary if, so a field with Column None, such as YHM, must still compile here although its
// column is never asked for.
#define ULV_CZY_LOAD(Name, Kind, CType, Column, Tab, Access, Grid, Default) \
    if (TColumn::Column != TColumn::None) LoadInto(record->FieldByName(#Name).Get(), F##Name);
        ULV_CZY_FIELDS(ULV_CZY_LOAD)
#undef ULV_CZY_LOAD
        return 0;
    });
}

// A null password means a user-data save; otherwise it points to the form already hashed. An
// existing row gets either its data columns or MM alone, while a new row gets every stored column
// in both cases, with MM left as an empty parameter when no password is given.
bool TCZYManager::WriteRow(const std::string* password, std::string_view caller) {
    std::vector<TCell> cells;
#define ULV_CZY_CELL(Name, Kind, CType, Column, Tab, Access, Grid, Default) \
    cells.push_back({#Name, TColumn::Column, CellOf(F##Name)});
    ULV_CZY_FIELDS(ULV_CZY_CELL)
#undef ULV_CZY_CELL
    std::vector<std::string> names;
    std::vector<dbgate::DBParam> values;
    for (auto& cell : cells) {
        if (cell.Form == TColumn::None) continue;
        if (cell.Form == TColumn::Secret) {
            // The user-data save never touches the password; a new row starts without one.
            if (FExists && !password) continue;
            cell.Value = password ? dbgate::DBParam(*password) : dbgate::DBParam();
        }
        // Names and values grow in step, so values[i] belongs to the i-th question mark of the
        // statement.
        names.emplace_back(cell.Name);
        values.push_back(std::move(cell.Value));
    }
    // The password save of an existing row writes the password alone.
    if (password && FExists) {
        names = {"MM"};
        values = {dbgate::DBParam(*password)};
    }
    std::string sql;
    if (FExists) {
        // The table holds the one operator row: no condition.
        sql = std::string("UPDATE ") + Table + " SET ";
        // The separator goes in front of each name but the first: XM and SJ give "XM = ?, SJ = ?".
        for (size_t i = 0; i < names.size(); ++i) sql += (i ? ", " : "") + names[i] + " = ?";
    } else {
        sql = std::string("INSERT INTO ") + Table + " (";
        std::string marks;
        for (size_t i = 0; i < names.size(); ++i) {
            sql += (i ? ", " : "") + names[i];
            marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
    }
    auto db = FEnv.MainDB ? FEnv.MainDB() : nullptr;
    auto command = db ? db->NewCommand() : nullptr;
    bool done = false;
    if (command) {
        // The logged text holds question marks in place of values, so the password's hash does not
        // reach the log through it.
        framework::DebugWriteSQL(sql);
        command->SetSQL(sql);
        for (size_t i = 0; i < values.size(); ++i)
            command->SetParam(static_cast<int32_t>(i), values[i]);
        done = command->Execute();
    }
    if (!done) {
        FErrorInfo->SetError(CodeDBFailed, ErrDBFailed);
        framework::DebugLogFailedSQL(std::string(caller) + " 执行SQL失败，原因：" +
                                         (command ? command->GetLastError() : std::string()),
                                     sql);
        return false;
    }
    // Once an INSERT has succeeded, later saves become UPDATEs without a reload.
    FExists = true;
    return true;
}

// Does not apply CheckPasswordRule; that is a separate call for the caller. This also lets
// CheckPassword store an older password anew even if the rule would refuse it.
int32_t TCZYManager::SavePassword(std::string_view password) {
    return framework::RunGuarded(FErrorInfo.Get(), "TCZYManager.SavePassword", [&]() -> int32_t {
        const std::string stored = HashCZYPassword(password);
        if (!WriteRow(&stored, "TCZYManager.SavePassword")) return -1;
        // FMM changes only after the write succeeded, so a failed save leaves the old password
        // valid in memory as well.
        FMM = stored;
        // The remembered copy belongs to the former password. A caller that wants the new one
        // remembered calls SetRememberedPassword after this save.
        SetRememberedPassword("");
        return 0;
    });
}

int32_t TCZYManager::SaveUserInfo() {
    return framework::RunGuarded(FErrorInfo.Get(), "TCZYManager.SaveUserInfo", [&]() -> int32_t {
        const rtl::TDateTime previous = FGXSJ;
        // WriteRow takes its values from the members, so the new time must be set before it. The
        // old time is put back when the write reports failure.
        FGXSJ = FEnv.Now();
        if (WriteRow(nullptr, "TCZYManager.SaveUserInfo")) {
            if (!FSFJZMM) SetRememberedPassword("");
            return 0;
        }
        FGXSJ = previous;
        return -1;
    });
}

// --- checks

int32_t TCZYManager::CheckPasswordRule(std::string_view password) {
    const size_t length = rtl::GbkLength(password);
    bool digit = false;
    bool letter = false;
    bool other = false;
    for (char c : password) {
        if (IsDigit(c))
            digit = true;
        else if (IsLetter(c))
            letter = true;
        else
            other = true;
    }
    // "abcd1234" has length 8 and two kinds of character and passes; "12345678" has the length but
    // one kind and fails.
    if (length >= 8 && length <= 20 && int(digit) + int(letter) + int(other) >= 2) return 0;
    FErrorInfo->SetError(CodeRule, ErrPasswordRule);
    return -1;
}

int32_t TCZYManager::VerifyUserInfo(std::string& field) {
    std::string message;
    // The clerk's texts pass the rule of every text a declaration carries (jbrxm): nothing a
    // reader cannot see or GBK cannot write, three pasted lines included.
    const struct {
        const char* Prop;
        const char* Label;
        std::string Text;
    } texts[] = {{"XM", "姓名", GetXM()},
                 {"SJ", "手机", GetSJ()},
                 {"GDDH", "固定电话", GetGDDH()},
                 {"LXDZ", "联系地址", GetLXDZ()}};
    // Hidden characters are looked for in all four texts before any length or format rule, and the
    // first failure ends the check. On failure, field receives the property name; on success it is
    // left untouched.
    for (const auto& text : texts) {
        const std::string note = rtl::HiddenCharacterNote(text.Text);
        if (note.empty()) continue;
        field = text.Prop;
        FErrorInfo->SetError(CodeRule,
                             rtl::Format("办税人员[%s]含有不能显示的字符。", {text.Label}) + note);
        return -1;
    }
    if (rtl::GbkLength(FXM) > 20) {
        field = "XM";
        message = "姓名长度大于20位";
    } else if (rtl::Utf16Length(FSJ) != 11) {
        field = "SJ";
        message = "请填写正确的手机号码";
    } else if (message = CheckFixedLine(FGDDH); !message.empty()) {
        // The condition stores CheckFixedLine's answer in message; a number that passes leaves it
        // empty for the branches that follow.
        field = "GDDH";
    } else if (GetGW().empty()) {
        field = "GW";
        message = "岗位不能为空！";
    } else {
        return 0;
    }
    FErrorInfo->SetError(CodeRule, message);
    return -1;
}

int32_t TCZYManager::CheckPassword(std::string_view password) {
    const std::string stored = FMM;
    if (VerifyCZYPassword(password, stored)) return 0;
    // A value of the older, unsalted forms matches once and is replaced by the salted hash.
    if (!stored.empty() && !IsHashedCZYPassword(stored)) {
        // An empty stored value never gets here, so an operator without a password ends at the
        // wrong-password error.
        bool legacy = false;
        try {
            auto funcs = FEnv.BaseFuncs ? FEnv.BaseFuncs() : nullptr;
            // The older value is either the encoded password or the encoded MD5 of its GBK bytes.
            // The conversion matters for non-ASCII text, whose UTF-8 bytes would give another
            // digest.
            legacy = funcs && (funcs->EncodePassWord(password) == stored ||
                               funcs->EncodePassWord(funcs->MD5(rtl::ToGbk(password))) == stored);
        } catch (const std::exception&) {
            legacy = false;  // a password that cannot be encoded matches nothing
        }
        if (legacy) {
            // The password was right, so failing to store the new hash is logged and does not
            // refuse it; the old form stays and is tried again next time. Callers must go by the
            // return value, since FErrorInfo may then hold the save's error.
            if (SavePassword(password) != 0)
                framework::DebugLogError("TCZYManager.CheckPassword 重新保存密码失败：" +
                                         FErrorInfo->GetErrorText());
            return 0;
        }
    }
    FErrorInfo->SetError(CodeRule, ErrPasswordWrong);
    return -1;
}

// --- the remembered password

std::string TCZYManager::GetRememberedPassword() {
    if (!FSFJZMM || !FEnv.ReadRemembered || !FEnv.Decode) return {};
    // Trouble with the configuration or the decoding is logged and treated as nothing remembered,
    // so it does not reach the caller.
    try {
        const std::string stored = FEnv.ReadRemembered();
        std::string text;
        if (stored.empty() || !FEnv.Decode(stored, text)) return {};
        return text;
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TCZYManager.GetRememberedPassword]") + e.what());
        return {};
    }
}

void TCZYManager::SetRememberedPassword(std::string_view password) {
    if (!FEnv.WriteRemembered) return;
    try {
        std::string stored;
        // Only a successful encoding is written. With SFJZMM off, an empty password, no encoder or
        // a failed encoding, the entry is blanked instead, which is how both saves use an empty
        // argument to forget the password.
        if (FSFJZMM && !password.empty() && FEnv.Encode && FEnv.Encode(password, stored))
            FEnv.WriteRemembered(stored);
        else
            FEnv.WriteRemembered("");
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TCZYManager.SetRememberedPassword]") + e.what());
    }
}

// --- registration with the framework

namespace {

ULV_SERVICE_CLASS(TCZYManager);

void RegisterCZYManager() { framework::RegisterServiceClass(ICZYManager::IID, &TCZYManager_Class); }

void UnRegisterCZYManager() { framework::UnRegisterServiceClass(ICZYManager::IID); }

// As a namespace-scope object it hands both functions to the framework during static
// initialisation, so no other code here calls them.
const framework::TUnitRegistration CZYManagerRegistration(RegisterCZYManager, UnRegisterCZYManager);

}  // namespace

}  // namespace admincore
