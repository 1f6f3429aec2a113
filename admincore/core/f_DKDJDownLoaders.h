#pragma once

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "admincore/api/f_DKDJCompanyMgrIntf.h"
#include "framework/f_CommonIntf.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"

// The company download (J034/J035/J036) and the assessed configuration download (J042).
namespace admincore {

// One company object of a reply ({"jcxx":{...},"kzxx":{...}}) onto `record`; `SBMS` is left
// alone. Throws on a malformed object.
void PhraseQyxx(const nlohmann::json& company, framework::IKjywrInfo& record);
// The refusal of a company object whose texts hold a character the person texts refuse
// (rtl::HasHiddenControl, or bad UTF-8): "企业信息[纳税人名称]含有不能显示的字符。" with the
// character named (rtl::HiddenCharacterNote); empty when every text passes. The declaration
// carries these texts (kjywrmc, jbrxm), so the download takes none of them.
std::string RefusedCompanyText(const nlohmann::json& company);

class TDKDJCompanyDownLoader : public rtl::TInterfacedObject<IDKDJCompanyDownLoader> {
public:
    std::string ClassName() const override { return "TDKDJCompanyDownLoader"; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    int32_t DoDownLoad(IDKDJRegisteInfo* request, rtl::Ref<framework::IKjywrInfos>& companies,
                       svclib::IProgressView* view) override;
    std::string GetTicketToken(std::string_view kjywrbm) override;

private:
    int32_t PhraseResponse(std::string_view reply, IDKDJRegisteInfo& request,
                           rtl::Ref<framework::IKjywrInfos>& companies);

    rtl::Ref<framework::IErrorInfo> FErrorInfo = framework::CreateErrorInfo();
    // The token of the first ticket download per company; never replaced.
    std::map<std::string, std::string, std::less<>> FTicketTokens;
};

// The kinds of downloaded rule sets, in the order they are stored.
inline constexpr const char* HdxxRuleKinds[] = {
    "sdxxGz",   "ssxdGz",  "gjhdqGz",   "zyxxGz",   "pjgzxxGz", "jcfyxxGz", "syjkbxxxGz",
    "gjjxxGz",  "zzlxGz",  "jmxxGz",    "shcaGz",   "zdgsxxGz", "njxxGz",   "xlGz",
    "jzdzGz",   "jdxzGz",  "dztxfsGz",  "khyhGz",   "nsrgxGz",  "zxkcdmGz", "xtcsGz",
    "sjyjdGz",  "jmxxyhGz", "fwlxGz",   "fwzslxGz", "dkfsGz",   "jxjylxGz"};

class TDKDJHdxxDownLoader : public rtl::TInterfacedObject<IDKDJHdxxDownLoader> {
public:
    using TClock = std::function<rtl::TDateTime()>;
    explicit TDKDJHdxxDownLoader(TClock now = nullptr);

    std::string ClassName() const override { return "TDKDJHdxxDownLoader"; }
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    int32_t DoDownLoad(framework::IKjywrInfo* company, svclib::IProgressView* view) override;
    int32_t DoImportMedia(framework::IKjywrInfo* company, std::string_view fileName,
                          svclib::IProgressView* view) override;

private:
    int32_t PhraseRequest(std::string_view reply, framework::IKjywrInfo& company);
    int32_t DealWithGzxx(const nlohmann::json& rules, framework::IKjywrInfo& company);
    int32_t SaveGzxx(const nlohmann::json& rules, std::string_view kind,
                     framework::IKjywrInfo& company);

    rtl::Ref<framework::IErrorInfo> FErrorInfo = framework::CreateErrorInfo();
    TClock FNow;
};

}  // namespace admincore
