#include "codedict/f_FWZJCodeDict.h"

#include <string>

#include "codedict/f_CodeDictRegistry.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_FileText.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/StringList.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

bool IsYear(std::string_view s) {
    if (s.size() != 4) return false;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

rtl::Currency AmountOf(std::string_view text) {
    return rtl::Currency::TryParse(text).value_or(rtl::Currency());
}

}  // namespace

TZFZJDKJECodeDict::TZFZJDKJECodeDict()
    : TNoExtCodeDict("住房租金工作城市抵扣金额编码字典", "zxkcdmGz") {}

void TZFZJDKJECodeDict::Clear() {
    TNoExtCodeDict::Clear();
    FAmounts.clear();
}

std::string TZFZJDKJECodeDict::AmountFileName(std::string_view configsPath, std::string_view sdnf) {
    // The year becomes part of a path.
    if (!IsYear(sdnf)) throw rtl::Exception(rtl::Format("所得年度[%s]不正确！", {sdnf}));
    return std::string(configsPath) + "ZFZJDKJE_" + std::string(sdnf) + ".dat";
}

int32_t TZFZJDKJECodeDict::DoUpdateDict(int32_t) {
    return framework::RunGuarded(ErrorInfo(), "TZFZJDKJECodeDict.DoUpdateDict", [&] {
        Clear();
        FMaxDKJE = {};
        auto globals = framework::GetGlobalVars();
        auto client = globals->GetDUDIAppInfo();
        if (!client) throw rtl::Exception("代扣代缴管理的子系统信息不存在！");
        const std::string fileName =
            AmountFileName(client->GetConfigsPath(), globals->GetSystemBusinessInfo()->GetSDNF());

        std::string text = framework::LoadStringFromFile(fileName);
        if (!rtl::IsValidUtf8(text)) text = rtl::FromGbk(text);
        rtl::TStringList lines;
        lines.SetText(text);
        for (int i = 0; i < lines.Count(); ++i) {
            if (rtl::Trim(lines[i]).empty()) continue;
            const auto fields = rtl::Split(lines[i], "|");
            if (fields.size() < 3) {
                throw rtl::Exception(rtl::Format(
                    "文件[%s]第%d行不是“城市名称|城市代码|抵扣金额”的格式！", {fileName, i + 1}));
            }
            FTable.Add(fields[1], fields[0], "");
            FAmounts.push_back(fields[2]);
            const rtl::Currency amount = AmountOf(fields[2]);
            if (amount > FMaxDKJE) FMaxDKJE = amount;
        }
        return 0;
    });
}

rtl::Currency TZFZJDKJECodeDict::GetDKJEByCode(std::string_view code) {
    const int32_t i = IndexOfCode(code);
    return i >= 0 && i < static_cast<int32_t>(FAmounts.size()) ? AmountOf(FAmounts[i])
                                                               : rtl::Currency();
}

namespace {

void FWZJCodeDictInit() {
    RegisterCodeDictClass<TCodeDictKind::ZFZJDKJE, TZFZJDKJECodeDict>(TCodeDictBuild::First);
}

void FWZJCodeDictFinal() {
    UnRegisterCodeDictClass(TCodeDictKind::ZFZJDKJE, TCodeDictBuild::First);
}

const framework::TUnitRegistration FWZJCodeDictRegistration(FWZJCodeDictInit, FWZJCodeDictFinal);

}  // namespace

}  // namespace codedict
