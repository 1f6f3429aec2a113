#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "codedict/f_JSGSCodeDict.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_FileText.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Currency.h"
#include "rtl/Interface.h"
#include "svclib/BaseFuncs.h"
#include "winapi/TempDir.h"
#include "CodeDictTestEnv.h"

namespace codedict::testenv {

// An amount in yuan.
inline rtl::Currency Yuan(double amount) { return rtl::Currency::FromDouble(amount); }

// The code-dictionary environment with what the tax dictionaries also use: the withholding client ("57") in a folder of its own, and a current income month.
class TTaxDictEnv : public TCodeDictEnv {
public:
    explicit TTaxDictEnv(std::string_view sdyf = "201905")
        : FClient(winapi::NewTempFolder("client")) {
        Platform().AddSubApp("57", "代扣代缴管理", FClient.Path());
        Platform().CurrentSubAppCode = "57";
        SetSDYF(sdyf);
    }

    void SetSDYF(std::string_view month) {
        framework::GetGlobalVars()->GetSystemBusinessInfo()->SetSDYF(month);
    }

    std::filesystem::path FormulaFile() const {
        return FClient.Path() / "Configs" / JSGSConfigFileName;
    }
    // Writes the formula file encrypted with the installation's configuration-file key.
    void WriteFormulaFile(std::string_view xml) const {
        std::string cipher;
        auto globals = framework::GetGlobalVars();
        ASSERT_TRUE(
            globals->GetBaseFuncs()->EncryptBytes(xml, globals->GetConfigFileKey(), cipher));
        WriteRawFormulaFile(cipher);
    }
    void WriteRawFormulaFile(std::string_view bytes) const {
        std::filesystem::create_directories(FormulaFile().parent_path());
        framework::SaveStringToFile(bytes, FormulaFile().string());
    }

private:
    winapi::TRemoveGuard FClient;
};

}  // namespace codedict::testenv
