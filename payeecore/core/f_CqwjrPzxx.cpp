/*
 * Keeps the image files and voucher files of persons from abroad as JSON lists in database rows,
 * posts single files to the network service, and checks the month's persons for missing documents.
 * A caller fills a set through LoadObject or builds its own, uploads files one by one, then stores
 * the whole list with SaveObject. Upload records its success only in the file object, so the save
 * must come after it to keep that state. Failures of the operations are reported through the
 * manager's one shared error object.
 */
#include "payeecore/core/f_CqwjrPzxx.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "codedict/api/f_CodeDictIntf.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "framework/net/f_NetIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "payeecore/core/f_NsrCommon.h"
#include "payeecore/core/f_NsrVieify.h"
#include "rtl/DateTime.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/JsonDepth.h"
#include "rtl/Text.h"

namespace payeecore {

namespace fs = std::filesystem;

namespace {

// Database failures show the user only this code and the general text below; the driver's own
// message goes to the log.
constexpr int32_t ErrDBFailed = 1000002;
constexpr const char* DBFailedMessage = "执行数据库操作失败，请联系服务商。";

// A missing member and one of another type both give an empty string. A numeric 1 under SCZT
// therefore reads as empty, while the text "1" is taken.
std::string StringMember(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Whether `path` lies inside `folder` (both made absolute, symbolic links resolved).
bool Inside(const fs::path& path, const fs::path& folder) {
    // weakly_canonical also accepts a path whose last parts do not exist, so a vanished file is
    // still judged by its place here and reported as missing later.
    std::error_code error;
    const fs::path file = fs::weakly_canonical(path, error);
    if (error) return false;
    const fs::path root = fs::weakly_canonical(folder, error);
    // An empty root has no components to compare, so the loop below would accept every path.
    if (error || root.empty()) return false;
    // Comparing by component rather than by text prefix keeps neighbours apart: /data/app2/x is
    // not inside /data/app, although the strings begin alike.
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (r->empty()) continue;
        if (f == file.end() || *f != *r) return false;
    }
    return true;
}

}  // namespace

// Gives a new file its own serial number. A failure to get one is only logged, so the object still
// comes into being with an empty FGLDH.
TCqwjrPzxxItem::TCqwjrPzxxItem() {
    try {
        if (auto funcs = framework::GlobalVarsBaseFuncs()) FGLDH = funcs->NewSerialNo();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TCqwjrPzxxItem.Create]") + e.what());
    }
}

// The comparison is exact, case included; with duplicate names the first position wins, and -1
// means not found.
int32_t TCqwjrPzxxItems::IndexOfFileName(std::string_view name) {
    for (int32_t i = 0; i < Count(); ++i) {
        if (At(i)->GetFileName() == name) return i;
    }
    return -1;
}

// A linear scan, repeated by VerifyNsr for persons who pass its name test, so the cost grows with
// persons times rows.
int32_t TCqwjrRyxxItems::IndexOfNsrID(std::string_view nsrid) {
    for (int32_t i = 0; i < Count(); ++i) {
        if (At(i)->GetNsrID() == nsrid) return i;
    }
    return -1;
}

// Writes the member names that ReadPzxxText looks up, so both must change together. SCZT is
// written as text because the reader takes string members only: state 1 becomes "SCZT":"1". An
// empty list gives {"PzxxLb":[]}. The dump throws if a text is not valid UTF-8.
std::string TCqwjrPzxxManager::PzxxText(ICqwjrPzxxItems& files) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (int32_t i = 0; i < files.GetCount(); ++i) {
        auto f = files.GetPzxxItem(i);
        list.push_back({{"FilePath", f->GetFilePath()},
                        {"FileName", f->GetFileName()},
                        {"WJDX", f->GetWJDX()},
                        {"SCSJ", f->GetSCSJ()},
                        {"SCZT", rtl::IntToStr(f->GetSCZT())},
                        {"GLDH", f->GetGLDH()}});
    }
    return nlohmann::ordered_json{{"PzxxLb", std::move(list)}}.dump();
}

// Appends to the list without emptying it, so a caller who wants only the stored files must clear
// it first, as LoadObject does.
void TCqwjrPzxxManager::ReadPzxxText(std::string_view text, ICqwjrPzxxItems& files) {
    const auto json = rtl::ParseOutsideJson<nlohmann::json>(text);
    if (!json.is_object()) return;
    const auto list = json.find("PzxxLb");
    if (list == json.end() || !list->is_array()) return;
    for (const auto& element : *list) {
        // Files already in the list count towards the bound as well.
        if (static_cast<size_t>(files.GetCount()) >= MaxFiles) break;
        if (!element.is_object()) continue;
        auto file = rtl::MakeRef<TCqwjrPzxxItem>();
        // SetFilePath would mark the file as chosen by the user. A stored path must not gain that
        // mark, because RefusalOf then lets it skip the data folder test.
        file->AssignStoredPath(StringMember(element, "FilePath"));
        file->SetFileName(StringMember(element, "FileName"));
        file->SetWJDX(StringMember(element, "WJDX"));
        file->SetSCSJ(StringMember(element, "SCSJ"));
        // A missing or non-numeric state falls back to 0.
        file->SetSCZT(rtl::StrToIntDef(StringMember(element, "SCZT"), 0));
        // Replaces the serial number the constructor just drew, so a file keeps its stored number
        // across loads; without a stored one the field becomes empty.
        file->SetGLDH(StringMember(element, "GLDH"));
        files.AddPzxxItem(file);
    }
}

// Fills the caller's set, or creates one when the reference is empty. A person without a row is no
// failure: the result is 0 with an empty list.
int32_t TCqwjrPzxxManager::LoadObject(INsrItem* person, rtl::Ref<ICqwjrRyxxItem>& set,
                                      std::string_view) {
    return framework::RunGuarded(
        FErrorInfo.Get(), "TCqwjrPzxxManager.LoadObject", [&]() -> int32_t {
            if (!person) throw rtl::Exception("人员为空。");
            if (!set) set = NewRyxxItem();
            if (!set->GetPzxxItems()) set->SetPzxxItems(NewPzxxItems());
            // Emptied before the query, so a failed load leaves no files of a previously loaded
            // person in a reused set.
            set->GetPzxxItems()->Clear();
            auto query = framework::GlobalVarsMainDB()->NewQuery();
            query->SetSQL("SELECT PZXX FROM CQWJR_RYPZXXB WHERE NSRID = :NSRID");
            query->SetParam("NSRID", person->GetNSRID());
            if (!query->Open()) {
                framework::DebugLogError("[TCqwjrPzxxManager.LoadObject]执行SQL失败：" +
                                         query->GetLastError());
                FErrorInfo->SetError(ErrDBFailed, DBFailedMessage);
                return -1;
            }
            set->SetNsrID(person->GetNSRID());
            if (!query->Eof()) {
                ReadPzxxText(query->GetRecord()->FieldByName("PZXX")->AsString(),
                             *set->GetPzxxItems());
            }
            return 0;
        });
}

// Looks for the row first and then updates or inserts, so saving again replaces the whole stored
// list instead of adding to it. Only fixed table and column texts are joined into the SQL; the
// values are bound as parameters.
int32_t TCqwjrPzxxManager::StoreRow(const char* qualifiedName, bool vouchers,
                                    const std::string& nsrid, const std::string& sdyf,
                                    const std::string& pzxx) {
    auto db = framework::GlobalVarsMainDB();
    // Vouchers are kept per person and month: another month is a row of its own.
    const std::string key = vouchers ? "NSRID = :NSRID AND SDYF = :SDYF" : "NSRID = :NSRID";
    const std::string table = vouchers ? "CQWJR_MSPZXXB" : "CQWJR_RYPZXXB";
    auto query = db->NewQuery();
    query->SetSQL("SELECT 1 FROM " + table + " WHERE " + key);
    query->SetParam("NSRID", nsrid);
    if (vouchers) query->SetParam("SDYF", sdyf);
    if (!query->Open()) {
        framework::DebugLogError(std::string("[") + qualifiedName +
                                 "] SQL Error:" + query->GetLastError());
        FErrorInfo->SetError(ErrDBFailed, DBFailedMessage);
        return -1;
    }
    // Read before Close, while the result is still open.
    const bool exists = !query->Eof();
    query->Close();
    auto cmd = db->NewCommand();
    if (exists) {
        cmd->SetSQL("UPDATE " + table + " SET PZXX = :PZXX WHERE " + key);
    } else {
        cmd->SetSQL(
            vouchers ? "INSERT INTO CQWJR_MSPZXXB(NSRID, SDYF, PZXX) VALUES(:NSRID, :SDYF, :PZXX)"
                     : "INSERT INTO CQWJR_RYPZXXB(NSRID, PZXX) VALUES(:NSRID, :PZXX)");
    }
    cmd->SetParam("NSRID", nsrid);
    // The SQL names :SDYF only for vouchers. With months 202401 and 202402 one person has two
    // voucher rows but still a single image row.
    if (vouchers) cmd->SetParam("SDYF", sdyf);
    cmd->SetParam("PZXX", pzxx);
    if (!cmd->Execute()) {
        framework::DebugLogError(std::string("[") + qualifiedName +
                                 "] SQL ERROR:" + cmd->GetLastError());
        FErrorInfo->SetError(ErrDBFailed, DBFailedMessage);
        return -1;
    }
    return 0;
}

// An empty list is refused before the database is touched, so a stored row cannot be emptied this
// way. VerifyNsr relies on this when it takes a row as proof of documents.
int32_t TCqwjrPzxxManager::SaveObject(ICqwjrRyxxItem* set) {
    return framework::RunGuarded(
        FErrorInfo.Get(), "TCqwjrPzxxManager.SaveObject", [&]() -> int32_t {
            if (!set || !set->GetPzxxItems() || set->GetPzxxItems()->GetCount() == 0) {
                FErrorInfo->SetErrorMsg("保存失败，不存在人员影像凭证。");
                return -1;
            }
            // The empty month is ignored, since image rows are keyed by person alone.
            return StoreRow("TCqwjrPzxxManager.SaveObject", false, set->GetNsrID(), "",
                            PzxxText(*set->GetPzxxItems()));
        });
}

// The same rule for vouchers, with the set's month as the second part of the key; the month is
// passed on unchecked, so the caller must have set it.
int32_t TCqwjrPzxxManager::SaveObject(ICqwjrMspzItem* set) {
    return framework::RunGuarded(
        FErrorInfo.Get(), "TCqwjrPzxxManager.SaveObject", [&]() -> int32_t {
            if (!set || !set->GetPzxxItems() || set->GetPzxxItems()->GetCount() == 0) {
                FErrorInfo->SetErrorMsg("保存失败，不存在免税凭证信息。");
                return -1;
            }
            return StoreRow("TCqwjrPzxxManager.SaveObject", true, set->GetNsrID(), set->GetSDYF(),
                            PzxxText(*set->GetPzxxItems()));
        });
}

// An empty result means the upload may go on; otherwise the text is the message for the user. The
// origin of the path is tested before the file itself is looked at.
std::string TCqwjrPzxxManager::RefusalOf(ICqwjrPzxxItem& file) {
    const fs::path path(file.GetFilePath());
    auto* own = dynamic_cast<TCqwjrPzxxItem*>(&file);
    const bool chosen = own == nullptr || own->Chosen();
    if (!chosen && !Inside(path, framework::GlobalVarsSubAppInfo()->GetDataPath())) {
        return "上传失败，文件不是本次选择的文件：" + file.GetFileName();
    }
    std::error_code error;
    // symlink_status does not follow a link, so a link as the last part of the path is not a
    // regular file and is refused with the same text as a missing one.
    const fs::file_status status = fs::symlink_status(path, error);
    if (error || !fs::is_regular_file(status)) return "上传失败，文件不存在：" + file.GetFileName();
    const uintmax_t size = fs::file_size(path, error);
    // The limit itself is allowed: 20971520 bytes pass, 20971521 are refused.
    if (error || size > MaxUploadBytes) {
        return rtl::Format(
            "上传失败，文件超过%dMB：%s",
            {static_cast<int64_t>(MaxUploadBytes / 1024 / 1024), file.GetFileName()});
    }
    return {};
}

// Checks and reads the file before building the request, and changes the file object only after
// the post succeeded. After a failure the earlier state and date remain.
int32_t TCqwjrPzxxManager::Upload(INsrItem* person, ICqwjrPzxxItem* file, std::string_view) {
    return framework::RunGuarded(FErrorInfo.Get(), "TCqwjrPzxxManager.Upload", [&]() -> int32_t {
        if (!person || !file) throw rtl::Exception("人员或文件为空。");
        const std::string refused = RefusalOf(*file);
        if (!refused.empty()) {
            FErrorInfo->SetError(1, refused);
            return -1;
        }
        std::ifstream in(fs::path(file->GetFilePath()), std::ios::binary);
        if (!in) throw rtl::EFileError("无法读取文件：" + file->GetFileName());
        // One byte more than the limit is enough to notice that the file grew after RefusalOf
        // measured it, without reading all of it.
        std::string bytes(static_cast<size_t>(MaxUploadBytes) + 1, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A file shorter than the buffer ends the read early, which is the normal case; gcount
        // gives the true length.
        bytes.resize(static_cast<size_t>(in.gcount()));
        if (bytes.size() > MaxUploadBytes) throw rtl::EFileError("文件在读取时变大了。");

        auto dict = framework::GetCodeDictService()->GetZZLXCodeDict();
        if (!dict) throw rtl::Exception("证照类型字典不可用。");
        auto net = framework::GlobalVarsJsonNetManager();
        if (!net) throw rtl::Exception("创建网络管理接口失败！");
        auto info = net->NewNetInfo("J055");
        if (!info) {
            FErrorInfo->Assign(net->GetErrorInfo().Get());
            return -1;
        }
        nlohmann::ordered_json request = {
            {"zjlxdm", dict->GetNewCodeByCode(person->GetZZLX())},
            {"zjhm", person->GetZZHM()},
            {"xm", person->GetXM()},
            {"filename", file->GetFileName()},
            {"gldh", file->GetGLDH()},
            {"kjywrdjxh", framework::GlobalVarsKjywrInfo()->GetDJXH()},
            {"content", framework::GlobalVarsBaseFuncs()->Base64Encode(bytes)}};
        bytes.clear();
        info->SetRequestText(request.dump());
        const int32_t posted = net->HttpPost(info.Get());
        // Tested before the return code, so a missing answer gives the network message whatever
        // HttpPost returned, and even a 0 without an answer counts as failure.
        if (info->GetResponseText().empty()) {
            FErrorInfo->SetErrorMsg("网络异常，未收到局端反馈信息，请稍后重试。");
            return -1;
        }
        if (posted != 0) {
            FErrorInfo->Assign(net->GetErrorInfo().Get());
            return -1;
        }
        // Set in memory only; the row changes when the caller saves the set.
        file->SetSCZT(1);
        file->SetSCSJ(rtl::FormatDateTime("yyyy-MM-dd", rtl::Date()));
        return 0;
    });
}

// Fills in only the person IDs; the file lists of these sets stay empty, so they serve to test for
// a row and not to read files.
bool TCqwjrPzxxManager::LoadAllRyxx(TCqwjrRyxxItems& sets) {
    return framework::RunGuardedBool(FErrorInfo.Get(), "TCqwjrPzxxManager.LoadAllRyxx", [&] {
        auto query = framework::GlobalVarsMainDB()->NewQuery();
        if (!query->OpenSQL("SELECT NSRID FROM CQWJR_RYPZXXB")) {
            framework::DebugLogError("[TCqwjrPzxxManager.LoadAllRyxx]执行SQL失败：" +
                                     query->GetLastError());
            FErrorInfo->SetError(ErrDBFailed, DBFailedMessage);
            return false;
        }
        for (; !query->Eof(); query->Next()) {
            auto set = rtl::MakeRef<TCqwjrRyxxItem>();
            set->SetNsrID(query->GetRecord()->Field(0)->AsString());
            sets.AddRyxxItem(set);
        }
        return true;
    });
}

// Returns 0 when nobody is listed, else -1 with one message naming all persons to correct. A
// failed query also gives -1, with the database text instead.
int32_t TCqwjrPzxxManager::VerifyNsr() {
    return framework::RunGuarded(FErrorInfo.Get(), "TCqwjrPzxxManager.VerifyNsr", [&]() -> int32_t {
        // The error object is shared by all operations, so a message from an earlier one must not
        // remain after a check that passes.
        FErrorInfo->Clear();
        auto sets = rtl::MakeRef<TCqwjrRyxxItems>();
        if (!LoadAllRyxx(*sets)) return -1;
        auto manager = payeecore::TaxNsrManager();
        if (!manager) throw rtl::Exception("创建人员管理接口失败！");
        auto persons = manager->GetNsrItems();
        std::string lines;
        int32_t listed = 0;
        for (int32_t i = 0; persons && i < persons->GetCount(); ++i) {
            auto person = persons->GetNsrItem(i);
            if (!person->IsWJR() || person->GetNSRZT() != 0) continue;
            // A person passes only with both a name that CheckExistHZ does not flag and an image
            // row. Of three persons, one in order, one flagged and one without a row, two are
            // listed; a person failing both tests appears once.
            if (!CheckExistHZ(person->GetXM()) && sets->IndexOfNsrID(person->GetNSRID()) >= 0) {
                continue;
            }
            lines +=
                rtl::Format("姓名 【%s】 证照号码 【%s】", {person->GetXM(), person->GetZZHM()}) +
                CRLF;
            ++listed;
        }
        if (listed == 0) return 0;
        // The count goes into the text ahead of the names, which is why the lines are collected
        // first.
        FErrorInfo->SetErrorMsg(
            std::string(
                "为保证境外人员的申报数据质量，根据要求，自2018年3月1日起，境外人员信息采集必须满足"
                "以下要求：") +
            CRLF + "1、【英文名】不能填写中文字符；" + CRLF +
            "2、必须上传相关证件(如：护照、签证、合同、工作许可证等)；" + CRLF + CRLF + "以下【" +
            rtl::IntToStr(listed) + "】位人员未满足采集要求，请及时修正：" + CRLF + lines);
        return -1;
    });
}

// --- registration: the class under the interface's identity while the library is loaded

namespace {

ULV_SERVICE_CLASS(TCqwjrPzxxManager);

void RegisterCqwjrPzxxManager() {
    framework::RegisterServiceClass(ICqwjrPzxxManager::IID, &TCqwjrPzxxManager_Class);
}

// Registration passed on the address of a class object living in this library, so the entry has to
// go before the library does.
void UnRegisterCqwjrPzxxManager() { framework::UnRegisterServiceClass(ICqwjrPzxxManager::IID); }

// Constructing this object hands both functions to the framework; nothing else here calls them.
const framework::TUnitRegistration CqwjrPzxxManagerRegistration(RegisterCqwjrPzxxManager,
                                                                UnRegisterCqwjrPzxxManager);

}  // namespace

}  // namespace payeecore
