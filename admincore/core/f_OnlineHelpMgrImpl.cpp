/*
 * Serves the client's help functions from four lookup lists that the constructor fills from the
 * help file. The lookups find an item by key and pass its value on: ShowOnlineHelps to the host's
 * portal, the others to the classroom program. The classroom calls meet in StartClassroom, which
 * checks the program's location and each name and value before starting it. A missing or misplaced
 * program brings up a message; a refused pair or a failed start is only logged.
 */
#include "admincore/core/f_OnlineHelpMgrImpl.h"

#include "admincore/core/f_OnLineHelps.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Text.h"
#include "winapi/Process.h"

namespace admincore {

namespace {

constexpr std::string_view HelpFileName = "OnLineHelps.xml";
constexpr std::string_view DefaultHelpCode = "M9100-01-00-00-00";
constexpr std::string_view ProgramName = "KelmoraClassroom.exe";
constexpr std::string_view ProgramMissing = "学习中心浏览器组件文件不存在！";
constexpr size_t MaxPairName = 32;
constexpr size_t MaxPairValue = 4096;

TOnlineHelpEnv DefaultHelpEnv() {
    TOnlineHelpEnv env;
    env.ConfigsPath = [] { return framework::GlobalVarsSubAppInfo()->GetConfigsPath(); };
    env.ProductCode = [] { return framework::GlobalVarsSubAppInfo()->GetProductCode(); };
    env.AgentCode = [] {
        auto agent = framework::GlobalVarsKjywrInfo();
        return agent ? agent->GetKJYWRBM() : std::string();
    };
    env.RegionCode = [] {
        auto pm = framework::GetPlatformManager();
        return pm ? pm->GetCurrentXZQHDM() : std::string();
    };
    env.InstallRoot = [] {
        auto pm = framework::GetPlatformManager();
        return pm ? pm->GetInstallRoot() : std::string();
    };
    env.Portal = [] {
        auto pm = framework::GetPlatformManager();
        return pm ? rtl::Query<host::IPlatformPortal>(pm) : rtl::Ref<host::IPlatformPortal>();
    };
    env.ShowError = [](std::string_view text) {
        framework::GlobalVarsUIService()->ShowMessage(text, "", svclib::mkError);
    };
    env.Start = winapi::StartProgramDetached;
    return env;
}

// An item gets either its Display or its Remark, never both; the other text from the file is
// dropped.
void FillList(TOLHelpList& list, const std::vector<TXMLItemType>& items, bool withDisplay) {
    for (const auto& x : items) {
        auto item = list.NewHelpItem();
        if (withDisplay) item->SetDisplay(x.Display);
        item->SetKey(x.Key);
        item->SetValue(x.Value);
        if (!withDisplay) item->SetRemark(x.Remark);
        list.Add(rtl::Ref<rtl::IInterface>(item.Get()));
    }
}

}  // namespace

// A bar stands for an ampersand, which XML would want escaped: a=1|b=2 is stored as a=1&b=2.
void THelpItem::SetValue(std::string_view v) { FValue = rtl::ReplaceAll(v, "|", "&"); }

rtl::Ref<IHelpItem> TOLHelpList::GetHelpItem(int32_t index) {
    if (index < 0 || index >= Count()) return {};
    return At(index);
}

// Exact comparison from the front, so the first of several items with one key wins.
rtl::Ref<IHelpItem> TOLHelpList::Find(std::string_view key) {
    for (int32_t i = 0; i < Count(); ++i)
        if (At(i)->GetKey() == key) return At(i);
    return {};
}

// A name is 1 to 32 letters, digits or underscores and starts with a letter; a value may be empty
// but has at most 4096 bytes of valid UTF-8 without control characters. So area_1 passes and 1area
// does not.
bool IsClassroomPair(std::string_view name, std::string_view value) {
    if (name.empty() || name.size() > MaxPairName || value.size() > MaxPairValue) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(name[0])) return false;
    for (char c : name)
        if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
    if (!rtl::IsValidUtf8(value)) return false;
    // Must be unsigned: with a signed char the bytes of Chinese text would be negative, hence
    // below 0x20, and be refused.
    for (unsigned char c : value)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

// Compares path elements instead of text: for the root /opt/app, /opt/app2/x.exe shares the text
// prefix but differs at the second name and is refused. A relative path or one that cannot be
// resolved counts as outside.
bool IsInsideInstallation(const std::filesystem::path& program,
                          const std::filesystem::path& installRoot) {
    if (!program.is_absolute() || !installRoot.is_absolute()) return false;
    std::error_code ec;
    // Links and .. elements are resolved before comparing; otherwise /opt/app/../x.exe would
    // appear to lie inside. Missing trailing parts are no error.
    const auto root = std::filesystem::weakly_canonical(installRoot, ec);
    if (ec) return false;
    const auto target = std::filesystem::weakly_canonical(program, ec);
    if (ec) return false;
    auto r = root.begin();
    auto t = target.begin();
    for (; r != root.end(); ++r, ++t) {
        if (r->empty()) continue;  // the trailing separator of a folder
        if (t == target.end() || *r != *t) return false;
    }
    return t != target.end();
}

TOnlineHelpMgr::TOnlineHelpMgr() : TOnlineHelpMgr(DefaultHelpEnv()) {}

TOnlineHelpMgr::TOnlineHelpMgr(TOnlineHelpEnv env) : FEnv(std::move(env)) {
    if (!FEnv.Start) FEnv.Start = winapi::StartProgramDetached;
    // The default captures this, so it reads the environment stored in this object and must not
    // outlive it. The root must end with a separator, because the name is appended directly; an
    // empty root gives an empty path, which StartClassroom reports as missing.
    if (!FEnv.ProgramPath)
        FEnv.ProgramPath = [this] {
            const std::string root = FEnv.InstallRoot();
            return root.empty() ? std::string() : root + std::string(ProgramName);
        };
    LoadFile();
}

void TOnlineHelpMgr::LoadFile() {
    framework::RunGuardedAs<bool>(nullptr, "TOnlineHelpMgr.LoadFile", false, [&] {
        const std::string file = FEnv.ConfigsPath() + std::string(HelpFileName);
        if (!std::filesystem::exists(file)) {
            framework::DebugLogError("[TOnlineHelpMgr.LoadFile]" + file + "不存在");
            return false;
        }
        // Parsing is complete before the first list is filled, so a refused file leaves all four
        // empty.
        const auto helps = LoadOnLineHelps(file);
        FillList(*FYWZY, helps.OLYWZYList, true);
        FillList(*FCJWT, helps.OLCJWTLIst, true);
        FillList(*FHelps, helps.OLHelpList, true);
        FillList(*FKeyValues, helps.KeyValueList, false);
        return true;
    });
}

// An unknown key does nothing. An item with an empty value still goes on to the program, unlike in
// OpenCenterStudyContent.
void TOnlineHelpMgr::ShowYWZY(std::string_view key, std::string&) {
    framework::RunGuardedAs<bool>(nullptr, "TOnlineHelpMgr.ShowYWZY", false, [&] {
        if (auto item = FYWZY->Find(key)) OpenClassroomContent(item->GetValue());
        return true;
    });
}

void TOnlineHelpMgr::ShowCJWT(std::string_view key, std::string&) {
    framework::RunGuardedAs<bool>(nullptr, "TOnlineHelpMgr.ShowCJWT", false, [&] {
        if (auto item = FCJWT->Find(key)) OpenClassroomContent(item->GetValue());
        return true;
    });
}

// The code selects the item, and the item's value, not the code, goes to the portal. An unknown
// code ends without a log entry here; a missing portal is logged the same way as a failed call.
void TOnlineHelpMgr::ShowOnlineHelps(std::string_view code, std::string& reference) {
    framework::RunGuardedAs<bool>(nullptr, "TOnlineHelpMgr.ShowOnlineHelps", false, [&] {
        auto item = FHelps->Find(code.empty() ? DefaultHelpCode : code);
        if (!item) return false;
        framework::DebugWriteLog("[打开Tessik]" + item->GetValue());
        auto portal = FEnv.Portal ? FEnv.Portal() : rtl::Ref<host::IPlatformPortal>();
        if (!portal || !portal->ShowOnlineHelps(item->GetValue(), reference))
            framework::DebugLogError("门户提供的PlatformManager.ShowOnlineHelps异常");
        return true;
    });
}

void TOnlineHelpMgr::CloseOnlineHelps(std::string&) {
    framework::TDebugScope scope("TOnlineHelpMgr.CloseOnlineHelps");
}

// An unknown key and an empty value are treated alike: logged, nothing opened.
void TOnlineHelpMgr::OpenCenterStudy(std::string_view key) {
    auto item = FKeyValues->Find(key);
    if (item && !item->GetValue().empty())
        OpenClassroomVideo(item->GetValue());
    else
        framework::DebugLogError("[OpenCenterStudy] sValue 为空");
}

void TOnlineHelpMgr::OpenCenterStudyContent(std::string_view key) {
    auto item = FKeyValues->Find(key);
    if (item && !item->GetValue().empty())
        OpenClassroomContent(item->GetValue());
    else
        framework::DebugLogError("[OpenCenterStudy] sValue 为空");
}

void TOnlineHelpMgr::OpenClassroomContent(std::string_view address) {
    OpenKelmoraClassroom("2", FEnv.AgentCode(), address, "content", FEnv.RegionCode(),
                         FEnv.ProductCode());
}

void TOnlineHelpMgr::OpenClassroomVideo(std::string_view address) {
    OpenKelmoraClassroom("2", FEnv.AgentCode(), address, "video", FEnv.RegionCode(),
                         FEnv.ProductCode());
}

void TOnlineHelpMgr::OpenKelmoraClassroom(std::string_view act, std::string_view sh,
                                          std::string_view innerUrl, std::string_view type,
                                          std::string_view area, std::string_view cp) {
    framework::RunGuardedAs<bool>(nullptr, "TOnlineHelpMgr.OpenKelmoraClassroom", false, [&] {
        return StartClassroom({{"act", std::string(act)},
                               {"sh", std::string(sh)},
                               {"cp", std::string(cp)},
                               {"area", std::string(area)},
                               {"type", std::string(type)},
                               {"bstInnerURL", std::string(innerUrl)}});
    });
}

// For a=1;b=2;FunCode=x the pairs a=1 and b=2 follow the four standard ones, and the text from the
// first FunCode on is dropped. A name that repeats a standard one is added as a second pair, not
// merged. Without FunCode nothing starts.
bool TOnlineHelpMgr::OpenClassroomByParam(std::string_view params) {
    const size_t at = params.find("FunCode");
    if (at == std::string_view::npos) return false;
    TPairs pairs = {{"act", "2"},
                    {"cp", FEnv.ProductCode()},
                    {"sh", FEnv.AgentCode()},
                    {"area", FEnv.RegionCode()}};
    // The host's pairs before "FunCode", as they stand: "name=value;" each.
    for (const auto& part : rtl::Split(params.substr(0, at), ";")) {
        if (part.empty()) continue;
        // Split at the first sign only, so a value may itself contain =: u=p?k=v gives the name u
        // and the value p?k=v.
        const size_t eq = part.find('=');
        if (eq == std::string::npos) {
            framework::DebugLogError("[TOnlineHelpMgr.OpenClassroomByParam] 参数格式错误：" + part);
            return false;
        }
        pairs.emplace_back(part.substr(0, eq), part.substr(eq + 1));
    }
    return StartClassroom(pairs);
}

// The path is tested before the pairs, and all pairs before the start, so one bad pair means no
// program runs.
bool TOnlineHelpMgr::StartClassroom(const TPairs& pairs) {
    const std::filesystem::path program = FEnv.ProgramPath();
    if (program.empty() || !std::filesystem::is_regular_file(program)) {
        FEnv.ShowError(ProgramMissing);
        return false;
    }
    if (!IsInsideInstallation(program, FEnv.InstallRoot())) {
        framework::DebugLogError(
            "[TOnlineHelpMgr.OpenKelmoraClassroom] 学习中心程序不在安装目录中：" +
            program.string());
        FEnv.ShowError(ProgramMissing);
        return false;
    }
    std::vector<std::string> args;
    for (const auto& [name, value] : pairs) {
        if (!IsClassroomPair(name, value)) {
            // Logs the name cut to 32 bytes and leaves the value out.
            framework::DebugLogError("[TOnlineHelpMgr.OpenKelmoraClassroom] 参数不合规：" +
                                     name.substr(0, MaxPairName));
            return false;
        }
        args.push_back(name + "=" + value);
    }
    // Each pair travels as one separate argument, for instance type=video.
    if (FEnv.Start(program, args)) return true;
    framework::DebugLogError("[TOnlineHelpMgr.OpenKelmoraClassroom] 启动学习中心失败：" +
                             program.string());
    return false;
}

ULV_SERVICE_CLASS(TOnlineHelpMgr);

namespace {
void RegisterOnlineHelpMgr() {
    framework::RegisterServiceClass(IOnlineHelpManager::IID, &TOnlineHelpMgr_Class);
}
void UnRegisterOnlineHelpMgr() { framework::UnRegisterServiceClass(IOnlineHelpManager::IID); }
const framework::TUnitRegistration OnlineHelpMgrRegistration(RegisterOnlineHelpMgr,
                                                             UnRegisterOnlineHelpMgr);
}  // namespace

}  // namespace admincore
