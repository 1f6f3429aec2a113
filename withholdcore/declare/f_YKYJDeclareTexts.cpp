/*
 * Looks through the company and department texts for characters that may not stand in a
 * declaration and words the refusal. HeadTextsPass takes the current agent from the global
 * variables and hands it to RefusedHeadText, which puts each text to rtl::HiddenCharacterNote. An
 * empty string means "passes" at both levels.
 */
#include "withholdcore/declare/f_YKYJDeclareTexts.h"

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Format.h"
#include "rtl/Text.h"

namespace withholdcore {

std::string RefusedHeadText(framework::IKjywrInfo& agent) {
    // The downloaded texts are mended by a new download; the department is the clerk's own.
    constexpr const char* Downloaded = "请通过【系统设置-税务信息】重新下载企业信息后再申报。";
    constexpr const char* Department = "请通过【系统设置-部门设置】修改后再申报。";
    // The order of the rows decides which text is reported, since the loop returns at the first
    // bad one. With two bad texts the clerk sees the second only after mending the first.
    const struct {
        const char* Owner;
        const char* Label;
        std::string Text;
        const char* Mend;
    } texts[] = {
        {"企业信息", "纳税人识别号", agent.GetKJYWRBM(), Downloaded},
        {"企业信息", "纳税人名称", agent.GetKJYWRMC(), Downloaded},
        {"企业信息", "登记序号", agent.GetDJXH(), Downloaded},
        {"企业信息", "法定代表人", agent.GetFRDB(), Downloaded},
        {"企业信息", "办税人员", agent.GetBSRXM(), Downloaded},
        {"企业信息", "主管税务科（分局）代码", agent.GetZGSWSKFJ_DM(), Downloaded},
        {"企业信息", "主管税务科（分局）", agent.GetZGSWSKFJ_MC(), Downloaded},
        {"企业信息", "街道乡镇代码", agent.GetJDXZDM(), Downloaded},
        {"部门设置", "部门编号", agent.GetBMBH(), Department},
        {"部门设置", "部门名称", agent.GetBMMC(), Department},
    };
    for (const auto& text : texts) {
        const std::string note = rtl::HiddenCharacterNote(text.Text);
        if (note.empty()) continue;
        return rtl::Format("申报表不能生成：%s[%s]含有不能显示的字符。",
                           {std::string(text.Owner), std::string(text.Label)}) +
               note + text.Mend;
    }
    return {};
}

bool HeadTextsPass(framework::IErrorInfo& error) {
    auto agent = framework::GlobalVarsKjywrInfo();
    // Without a current agent there is nothing to check and the result is a pass; `error` is
    // written only on a refusal.
    const std::string refused = agent ? RefusedHeadText(*agent) : std::string();
    if (refused.empty()) return true;
    error.SetError(1, refused);
    return false;
}

}  // namespace withholdcore
