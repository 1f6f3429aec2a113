#include "framework/ca/f_CAManagerImpl.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>
#include <vector>

#include "vendors/cryptlib/CryptConfig.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_Debug.h"
#include "framework/f_VarConstIntf.h"
#include "host/IPlatformManager.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/Text.h"
#include "svclib/IBaseFuncs.h"
#include "svclib/IListService.h"
#include "svclib/IUIService.h"

namespace framework {

namespace {

namespace fs = std::filesystem;

constexpr const char* TextTooLong = "传入的内容超出证书接口的长度限制。";

bool VendorFileExists(const fs::path& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

// Runs an untraced body; an exception is logged as "[Name]" + message and gives `failResult`.
template <class R, class F>
R Caught(std::string_view qualifiedName, R failResult, F&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        ReportGuardedError(nullptr, qualifiedName, e.what());
    } catch (...) {
        ReportGuardedError(nullptr, qualifiedName, "");
    }
    return failResult;
}

// A buffer of a vendor entry point: a fixed size, zero-filled, holding a text that must fit with
// its terminating zero. The entry point gets the buffer or the address of its pointer.
class TVendorBuffer {
public:
    explicit TVendorBuffer(size_t size) : FData(size, '\0') {}

    // False, leaving the buffer empty, when the text does not fit.
    bool Fill(std::string_view text) {
        if (text.size() >= FData.size()) return false;
        std::copy(text.begin(), text.end(), FData.begin());
        return true;
    }
    char* Data() { return FData.data(); }
    char** Address() {
        FPointer = FData.data();
        return &FPointer;
    }
    // Read back as a zero-terminated text, never beyond the buffer.
    std::string Text() const { return {FData.data(), strnlen(FData.data(), FData.size())}; }

private:
    std::vector<char> FData;
    char* FPointer = nullptr;
};

// Refuses a vendor call whose texts do not fit their buffers.
template <class R>
R RefuseTooLong(std::string& message, R result) {
    message = TextTooLong;
    DebugLogError(message);
    return result;
}

// The client's vendor configuration; empty when the client's descriptor cannot be had.
std::string ClientConfigPath() {
    try {
        const std::string folder = GetGlobalVars()->GetDUDIAppInfo()->GetPath();
        return (fs::path(folder) / TCAManager::ConfigEntry).string();
    } catch (const std::exception& e) {
        DebugLogError(std::string("[TCAManager.Create]") + e.what());
    }
    return {};
}

}  // namespace

TCAManager::TCAManager() : FConfigPath(ClientConfigPath()) {
    if (!VendorFileExists(FConfigPath))
        DebugLogError(rtl::Format("[TCAManager.Create][%s]文件不存在，请检查。", {FConfigPath}));
    GetCryptType();
}

TCAManager::~TCAManager() { FreeCADLL(); }

std::string TCAManager::GetCryptType() {
    return Caught<std::string>("TCAManager.GetCryptType", FCryptType, [&] {
        const std::string type = GetPlatformManager()->GetCryptType();
        if (type != FCryptType) {
            FCryptType = type;
            InitCADLL();
        }
        return FCryptType;
    });
}

void TCAManager::InitCADLL() {
    Caught<bool>("TCAManager.InitCADLL", false, [&] {
        FreeCADLL();
        return VendorFileExists(FConfigPath) && LoadVendorLibrary();
    });
}

bool TCAManager::LoadVendorLibrary() {
    const auto libPath = vendors::FindCryptLibPath(FConfigPath, FCryptType);
    if (!libPath) {
        DebugLogError(rtl::Format(
            "[TCAManager.InitCADLL]设置的证书类型[%s]在证书配置文件中找不到。", {FCryptType}));
        return false;
    }
    const fs::path library =
        vendors::VendorLibraryPath(GetPlatformManager()->GetInstallRoot(), *libPath);
    if (!VendorFileExists(library)) {
        DebugLogError(rtl::Format("[TCAManager.InitCADLL]加密DLL不存在[%s]。", {library.string()}));
        return false;
    }
    if (!FLibrary.Load(library)) {
        DebugLogError(
            rtl::Format("[TCAManager.InitCADLL]加载加密DLL失败[%s]。", {library.string()}));
        FreeCADLL();
        return false;
    }
    // Each entry point may be missing; the dialogs then take its place.
    FSelectRevenueFile =
        FLibrary.Proc<vendors::TSelectRevenueFile>(vendors::SelectRevenueFileExport);
    FSaveSBFileToMedia =
        FLibrary.Proc<vendors::TSaveSBFileToMedia>(vendors::SaveSBFileToMediaExport);
    FGetFKFileFromMedia =
        FLibrary.Proc<vendors::TGetFKFileFromMedia>(vendors::GetFKFileFromMediaExport);
    FLibraryLoaded = true;
    return true;
}

void TCAManager::FreeCADLL() {
    FLibraryLoaded = false;
    FSelectRevenueFile = nullptr;
    FSaveSBFileToMedia = nullptr;
    FGetFKFileFromMedia = nullptr;
    Caught<bool>("TCAManager.FreeCADLL", false, [&] {
        FLibrary.Unload();
        return true;
    });
}

std::string TCAManager::GetSJJMFS() {
    const std::string type = GetCryptType();
    return Caught<std::string>("TCAManager.GetSJJMFS", type, [&]() -> std::string {
        // Types the tax authority knows under the general method.
        static constexpr std::string_view General[] = {"0006", "0011", "0012", "0016", "0017"};
        if (std::find(std::begin(General), std::end(General), type) != std::end(General))
            return "0004";
        if (type == "0018")
            return GetPlatformManager()->GetStartParam("SFCAYH") == "0" ? "0004" : "0018";
        return type;
    });
}

bool TCAManager::Encrypt(const std::string& source, const std::string& target,
                         std::string& message) {
    message.clear();
    return Caught<bool>("TCAManager.Encrypt", false, [&] {
        const std::string type = GetCryptType();
        if (rtl::Trim(type).empty()) {
            message = "加密类型没有设置！";
            DebugLogError(message);
            return false;
        }
        if (GetPlatformManager()->EncryptFileByCryptType(FConfigPath, type, source, target,
                                                         message))
            return true;
        // The host's way of saying that it has already told the user.
        if (message == "NoErrorMsg") {
            message.clear();
            return false;
        }
        if (message.empty()) message = "系统异常，加密失败！";
        DebugLogError(message);
        return false;
    });
}

bool TCAManager::Dncrypt(std::string_view typeCode, const std::string& source,
                         const std::string& target, std::string& message) {
    message.clear();
    return Caught<bool>("TCAManager.Dncrypt", false, [&] {
        const std::string type = rtl::Trim(typeCode);
        if (type.empty()) {
            message = "局端返回的解密类型没有设置！";
            DebugLogError(message);
            return false;
        }
        // Types up to 4 are the file cipher's; a type that is no number raises.
        const bool ok = rtl::StrToInt(type) <= 4
                            ? GetBaseFuncs()->DecryptFile(source, target,
                                                          GetGlobalVars()->GetConfigFileKey(), 1)
                            : GetPlatformManager()->DecryptFileByCryptType(FConfigPath, typeCode,
                                                                           source, target);
        if (!ok) {
            message = "系统异常，解密失败！";
            DebugLogError(message);
        }
        return ok;
    });
}

bool TCAManager::SelectRevenueFile(std::string& filePath, std::string& fileName,
                                   std::string& message) {
    return RunGuardedAs<bool>(nullptr, "TCAManager.SelectRevenueFile", false, [&] {
        if (FSelectRevenueFile) {
            TVendorBuffer path(vendors::PathBufferSize), name(vendors::NameBufferSize),
                msg(vendors::MessageBufferSize);
            if (!path.Fill(filePath) || !name.Fill(fileName) || !msg.Fill(message))
                return RefuseTooLong(message, false);
            const bool ok = FSelectRevenueFile(path.Address(), name.Address(), msg.Address());
            filePath = path.Text();
            fileName = name.Text();
            message = msg.Text();
            return ok;
        }
        const std::string chosen =
            GetUIService()->SelectOpenFile("选择配置表信息导入文件", "ZIP文件|*.zip", filePath);
        if (chosen.empty()) return false;
        filePath = chosen;
        fileName = chosen;
        return true;
    });
}

int32_t TCAManager::SaveSBFileToMedia(svclib::IStringList* files, std::string& message) {
    return RunGuardedAs<int32_t>(nullptr, "TCAManager.SaveSBFileToMedia", -1, [&]() -> int32_t {
        if (FSaveSBFileToMedia) {
            TVendorBuffer list(vendors::FileListBufferSize), msg(vendors::MessageBufferSize);
            if (!list.Fill(files ? files->GetText() : std::string()) || !msg.Fill(message))
                return RefuseTooLong(message, -1);
            const int32_t result = FSaveSBFileToMedia(list.Data(), msg.Address());
            message = msg.Text();
            return result;
        }
        std::string folder = GetUIService()->SelectFolder("选择目录", "");
        if (folder.empty()) return -1;
        if (folder.back() != '/') folder += '/';
        for (int32_t i = 0; files && i < files->GetCount(); ++i) {
            const fs::path source = files->GetString(i);
            const std::string copy = folder + source.filename().string();
            fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
            message += "\r\n" + copy;
        }
        return 0;
    });
}

int32_t TCAManager::GetFKFileFromMedia(std::string& filePath, std::string& message) {
    return RunGuardedAs<int32_t>(nullptr, "TCAManager.GetFKFileFromMedia", -1, [&]() -> int32_t {
        if (FGetFKFileFromMedia) {
            TVendorBuffer path(vendors::PathBufferSize), msg(vendors::MessageBufferSize);
            if (!path.Fill(filePath) || !msg.Fill(message)) return RefuseTooLong(message, -1);
            const int32_t result = FGetFKFileFromMedia(path.Address(), msg.Address());
            filePath = path.Text();
            message = msg.Text();
            return result;
        }
        const std::string chosen =
            GetUIService()->SelectOpenFile("打开", "压缩文件(*.ZIP)|*.ZIP", filePath);
        if (chosen.empty()) return -1;
        filePath = chosen;
        return 0;
    });
}

}  // namespace framework
