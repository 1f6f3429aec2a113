/*
 * Downloads, stores and loads the identity credential a company holds for one month and kind. A
 * download runs through nested callbacks: FetchCredential asks for a request body,
 * BuildSFPZRequest assembles it, and that step in turn obtains the encrypted identity file from
 * GetCAEncryptFile. The credential that comes back goes into a new record and through
 * SaveSFPZInfo. These steps share one FErrorInfo, which GetLastError hands to the caller.
 */
#include "withholdcore/details/f_Ulv_YKYJ_ZBXZDDKMgrImpl.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Exceptions.h"
#include "rtl/FileSafety.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrImpl.h"
#include "withholdcore/details/f_YKYJPlatformCredential.h"

namespace withholdcore {

namespace {

constexpr const char* CredentialManagerClass = "TUlv_YKYJ_ZBXZDDKManager";

// The encrypted identity file is read whole; a larger one is no identity file.
constexpr std::uintmax_t MaxEncryptedFile = 1024 * 1024;

std::string CredentialMethod(std::string_view operation) {
    return std::string(CredentialManagerClass) + "." + std::string(operation);
}

std::string CredentialMonth() { return TUlv_YKYJ_TaxItemManager::CurrentSDYF(); }

// Throws instead of returning null, so callers may use the result unchecked.
rtl::Ref<framework::IKjywrInfo> CredentialAgent() {
    auto agent = framework::GlobalVarsKjywrInfo();
    if (!agent) throw rtl::Exception("当前扣缴义务人不可用。");
    return agent;
}

// The taxpayer number names the identity files: letters and digits only, so it stays one name
// inside the temporary folder.
std::string FileNamePart(const std::string& nsrsbh) {
    // An empty number is refused first because all_of is true for an empty range. Explicit ranges
    // keep the test independent of locale: "9131AB" passes, while "../x", a space or a byte of
    // Chinese text fails.
    const bool plain = !nsrsbh.empty() && std::all_of(nsrsbh.begin(), nsrsbh.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
    if (!plain) throw rtl::Exception("纳税人识别号不合法，无法生成身份凭证加密文件。");
    return nsrsbh;
}

std::string ReadWhole(const std::string& path) {
    std::error_code failed;
    // The error_code overload reports a missing file through failed instead of throwing. A file of
    // exactly 1048576 bytes is still accepted.
    const auto size = std::filesystem::file_size(path, failed);
    if (failed || size > MaxEncryptedFile) throw rtl::EFileError("加密文件无法读取：" + path);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A stream that could not be opened has its fail bit set without eof, so it ends here rather
    // than as empty content.
    if (!in && !in.eof()) throw rtl::EFileError("加密文件无法读取：" + path);
    return bytes;
}

// Finishes the progress view on every way out.
class TProgressScope {
public:
    explicit TProgressScope(rtl::Ref<svclib::IProgressView> view) : FView(std::move(view)) {
        // The parameter has been moved from, so the body must use the member. With a null view
        // both start and finish do nothing.
        if (FView) FView->Start("正在下载身份凭证信息，请稍等", 100, "进度");
    }
    ~TProgressScope() {
        if (FView) FView->Finish();
    }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    rtl::Ref<svclib::IProgressView> FView;
};

}  // namespace

TUlv_YKYJ_ZBXZDDKManager::TUlv_YKYJ_ZBXZDDKManager() : FErrorInfo(framework::CreateErrorInfo()) {}

rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo> TUlv_YKYJ_ZBXZDDKManager::NewSFPZInfo() {
    return rtl::MakeRef<TUlv_YKYJ_ZBXSFPZInfo>();
}

int32_t TUlv_YKYJ_ZBXZDDKManager::SaveSFPZInfo(IUlv_YKYJ_ZBXSFPZInfo* info) {
    return framework::RunGuarded(FErrorInfo.Get(), CredentialMethod("SaveSFPZInfo"), [&] {
        if (!info) throw rtl::Exception("身份凭证记录为空。");
        return details::SaveCredential(*FErrorInfo, *info);
    });
}

int32_t TUlv_YKYJ_ZBXZDDKManager::LoadCurSFPZInfo(int32_t kind,
                                                  rtl::Ref<IUlv_YKYJ_ZBXSFPZInfo>& info) {
    return framework::RunGuarded(FErrorInfo.Get(), CredentialMethod("LoadCurSFPZInfo"), [&] {
        // A record supplied by the caller is filled in place; only a null one is replaced.
        if (!info) info = NewSFPZInfo();
        return details::LoadCredential(*FErrorInfo, framework::GlobalVarsKJYWRID(), CredentialMonth(),
                                       kind, *info);
    });
}

std::string TUlv_YKYJ_ZBXZDDKManager::GetCAEncryptFile() {
    return framework::RunGuardedAs<std::string>(
        FErrorInfo.Get(), CredentialMethod("GetCAEncryptFile"), std::string(), [&] {
            auto agent = CredentialAgent();
            auto funcs = framework::GlobalVarsBaseFuncs();
            // GetTempPath is joined without a separator, so it must already end in one. With
            // folder "T/", number "91AB" and serial "7" the names are "T/91AB_7_SFPZ.xml" and
            // "T/91AB_7_SFPZ_Encrpt.dat".
            const std::string base = framework::GlobalVarsSubAppInfo()->GetTempPath() +
                                     FileNamePart(agent->GetKJYWRBM()) + "_" + funcs->NewSerialNo();
            const std::string source = base + "_SFPZ.xml";
            const std::string target = base + "_SFPZ_Encrpt.dat";
            // Encrypt takes file names, so the Base64 text of the DJXH has to be on disk before
            // that call.
            rtl::ReplaceFileAtomically(source, funcs->Base64Encode(agent->GetDJXH()));
            auto ca = framework::GlobalVarsCAManager();
            if (auto before = ca->GetOnBeforeEncrypt()) before(nullptr);
            std::string message;
            if (!ca->Encrypt(source, target, message)) {
                framework::DebugLogError(std::string("[") + CredentialMethod("GetCAEncryptFile") + "]" +
                                         message);
                // The empty name returned next is the failure signal BuildSFPZRequest tests for;
                // the certificate manager's own message is kept as the error.
                FErrorInfo->SetError(1, message);
                return std::string();
            }
            // The encrypted identity proves who asks: it stays the user's alone.
            rtl::MakeFilePrivate(target);
            if (auto after = ca->GetOnAfterEncrypt()) after(nullptr);
            return target;
        });
}

int32_t TUlv_YKYJ_ZBXZDDKManager::BuildSFPZRequest(std::string_view password,
                                                   std::string& request) {
    return framework::RunGuarded(FErrorInfo.Get(), CredentialMethod("BuildSFPZRequest"), [&] {
        auto agent = CredentialAgent();
        details::TCredentialRequest fields;
        fields.Serial = framework::GlobalVarsBaseFuncs()->NewSerialNo();
        fields.DJXH = agent->GetDJXH();
        fields.NSRSBH = agent->GetKJYWRBM();
        fields.CertKind = framework::GlobalVarsCAManager()->GetCryptType();
        fields.Password = std::string(password);
        // Only this type gets a certificate number; for others, or without an SHCA manager,
        // CertSerial keeps its initial value.
        if (fields.CertKind == "0013") {
            auto key = framework::SHCAManager();
            if (key) fields.CertSerial = key->GetCANumber();
        }
        return details::BuildCredentialRequest(
            *FErrorInfo, fields,
            [this]() -> std::optional<std::string> {
                // Encryption runs only when the builder calls this function. nullopt means it
                // failed with the error already set, whereas an unreadable file throws from
                // ReadWhole.
                const std::string file = GetCAEncryptFile();
                if (file.empty()) return std::nullopt;
                return ReadWhole(file);
            },
            request);
    });
}

int32_t TUlv_YKYJ_ZBXZDDKManager::DownLoadSFPZInfo(std::string_view password, int32_t kind,
                                                   svclib::IProgressView* progress) {
    return framework::RunGuarded(FErrorInfo.Get(), CredentialMethod("DownLoadSFPZInfo"), [&] {
        // The caller's view wins, then the UI service's; with neither, the scope below stays
        // silent.
        rtl::Ref<svclib::IProgressView> view(progress);
        if (!view)
            if (auto ui = framework::GlobalVarsUIService()) view = ui->GetProgressView();
        TProgressScope scope(view);
        auto ca = framework::GlobalVarsCAManager();
        // Both values are reset ahead of the fetch, so the reset precedes any encryption its
        // callback starts.
        ca->SetAuxValue1(0);
        ca->SetAuxValue2(0);
        std::string sfpz;
        if (details::FetchCredential(
                *FErrorInfo, *framework::GlobalVarsJsonNetManager(),
                [&](std::string& body) { return BuildSFPZRequest(password, body); }, sfpz) != 0)
            return -1;
        // Company, month and kind form the row's key. SFSC and SCSJ are left at the field table's
        // defaults, 0 and empty.
        auto info = NewSFPZInfo();
        info->SetKJYWRID(framework::GlobalVarsKJYWRID());
        info->SetSDYF(CredentialMonth());
        info->SetSFPZ(sfpz);
        info->SetPZLX(kind);
        return SaveSFPZInfo(info.Get());
    });
}

namespace {

ULV_SERVICE_CLASS(TUlv_YKYJ_ZBXZDDKManager);

void RegisterZBXZDDKManager() {
    framework::RegisterServiceClass(IUlv_YKYJ_ZBXZDDKManager::IID, &TUlv_YKYJ_ZBXZDDKManager_Class);
}

void UnRegisterZBXZDDKManager() {
    framework::UnRegisterServiceClass(IUlv_YKYJ_ZBXZDDKManager::IID);
}

// Built during static initialisation from both functions, so nothing else here has to call them.
const framework::TUnitRegistration CredentialRegistration(RegisterZBXZDDKManager, UnRegisterZBXZDDKManager);

}  // namespace

}  // namespace withholdcore
