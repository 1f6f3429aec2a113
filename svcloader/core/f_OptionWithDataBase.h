#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "rtl/DateTime.h"
#include "svcloader/core/f_UlvKHD_ManagerImpl.h"

// The full environment of the gateway: the service library with the client's plug-ins, the
// global variables over the company's database, the company entered with its income month, and
// the operations over it: the persons (query, update, add, verify) and the deduction lists.
namespace svcloader {

// Bounds of what the operations read of a request.
inline constexpr size_t MaxListElements = 10000;
inline constexpr size_t MaxMemberCharacters = 1000;
// A file an error record names is read up to this size.
inline constexpr uintmax_t MaxErrorFileSize = 1024 * 1024;

// Texts of the start-up steps and the operations.
inline constexpr const char* LoadServiceText = "加载服务组件失败，请检查代扣代缴系统是否正确安装。";
inline constexpr const char* InitServiceText = "初始化服务组件失败，请检查代扣代缴系统是否正确安装。";
inline constexpr const char* GlobalVarsText = "初始化代扣代缴全局变量失败。";
inline constexpr const char* UpgradeText = "申报软件数据库升级失败，请联系软件服务商协助解决。";
inline constexpr const char* SwitchMonthText = "切换所得月份失败:";
inline constexpr const char* DeclareInfoText = "获取当月申报信息失败";
inline constexpr const char* UnknownPersonText =
    "姓名为[%s]人员不在个税人员管理中，请在个税申报软件【人员信息采集】中添加。";
inline constexpr const char* EntranceDateText =
    "任职受雇日期[%s]转为日期失败，当前日期格式为yyyy-mm-dd";
inline constexpr const char* ForeignPersonText =
    "外籍人员无法申报正常工资薪金，请从工资表中删除后在个税申报软件中直接填写【外籍人员正常工资薪金】。";
// An amount the payroll program does not show: the stored amount stays.
inline constexpr const char* MaskedAmount = "**********";

// The error record's text: none gives the empty text; code 2 names a file whose lines (each
// followed by CR LF) are the text, and the file is removed; any other code gives the message.
std::string ReadErrorText(framework::IErrorInfo* error);

// The person list of a request member: absent or not an array gives false with `problem` set;
// more than MaxListElements elements, an element that is no object, or a member text longer
// than MaxMemberCharacters characters gives false too. Reads nothing else.
bool CheckPersonList(const TJson& request, std::string_view member, std::string& problem);
// "zxfjkcList" within the same bounds (element count of an array, texts anywhere inside).
bool CheckDeductionList(const TJson& request, std::string& problem);
// Whether a stored identity-document code is one of the five kinds of people from the country
// itself (`domestic`: the dictionary's codes of the resident identity card, the Chinese
// passport and the kinds "30", "40" and "203"); an empty code is none.
bool IsDomesticKind(std::string_view code, const std::vector<std::string>& domestic);
// "yyyy-mm-dd" to a date, nothing else; false when it is no valid date.
bool StrictDate(std::string_view text, rtl::TDateTime& date);

// What the full environment reads of its surroundings; the defaults ask the running process.
struct TDataBaseContext {
    // The gateway's folder, ending with "/".
    std::filesystem::path GatewayFolder;
    // Today: the departure date the update gives a person who leaves, and the year no income
    // month may pass.
    std::function<rtl::TDateTime()> Now;

    static TDataBaseContext FromProcess();
};

class TOptionWithDataBase : public IDataBaseOptions {
public:
    explicit TOptionWithDataBase(TDataBaseContext context = TDataBaseContext::FromProcess());

    bool InitDUDIEnvironment(const TJson& request, std::string& reply) override;
    bool EnterCompany(const TJson& request, std::string& reply) override;
    bool QueryPersonInfos(const TJson& request, std::string& reply) override;
    bool UpdatePersonInfos(const TJson& request, std::string& reply) override;
    bool AddPersonInfos(const TJson& request, std::string& reply) override;
    bool VerifyPersonInfos(const TJson& request, std::string& reply) override;
    bool AddZXFJKCInfos(const TJson& request, std::string& reply) override;
    void FinalDUDIEnvironment() override;

    const std::filesystem::path& Root() const { return FRoot; }
    const std::string& LastError() const { return FLastError; }

private:
    using TDoOperation = bool (TOptionWithDataBase::*)(TJson& reply);
    // The frame of every operation: the request's company and month checked, the operation
    // run, an exception rolled back and answered, no transaction left open.
    bool RunOperation(const char* name, const TJson& request, std::string& reply,
                      TDoOperation operation);
    bool FollowRequestCompany(TJson& reply);

    bool InitDUDIServiceLib();
    bool InitDUDIBasicFrame();
    bool UpgradeDUDIDataBase();
    bool DoEnterCompany(TJson& reply);
    bool HasExecDeviceType() const;
    // An income month as the client lets a user choose it.
    bool IsWorkableMonth(std::string_view sdyf) const;
    bool InitDUDIBusinessInfo(const std::string& month, const std::string& reset);

    bool DoQueryPersonInfos(TJson& reply);
    bool DoUpdatePersonInfos(TJson& reply);
    bool DoAddPersonInfos(TJson& reply);
    bool DoVerifyPersonInfos(TJson& reply);
    bool DoAddZXFJKCInfos(TJson& reply);

    TDataBaseContext FContext;
    std::filesystem::path FRoot;
    std::string FLastError;
    TJson FRequest;
    bool FStarted = false;
    // The company entered, by its KJYWRBM.
    std::string FCompany;
};

}  // namespace svcloader
