#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "admincore/api/f_OnlineHelpMgrIntf.h"
#include "framework/BusinessObject.h"
#include "framework/f_TypedItems.h"
#include "host/IPlatformPortal.h"

// The online help manager over the help list file, the host's online assistant and the
// learning-centre program.
namespace admincore {

class THelpItem : public framework::TBusinessObjectImpl<IHelpItem> {
public:
    std::string GetDisplay() override { return FDisplay; }
    std::string GetKey() override { return FKey; }
    std::string GetValue() override { return FValue; }
    std::string GetRemark() override { return FRemark; }
    void SetRemark(std::string_view v) override { FRemark = v; }
    void SetKey(std::string_view v) override { FKey = v; }
    // On the Unicode text: "|" is never part of another character there.
    void SetValue(std::string_view v) override;
    void SetDisplay(std::string_view v) override { FDisplay = v; }

    std::string FDisplay;
    std::string FKey;
    std::string FValue;
    std::string FRemark;

    ULV_PROPERTIES(THelpItem, framework::TBusinessObjectImpl<IHelpItem>) {
        ULV_PROP(Display, Str);
        ULV_PROP(Key, Str);
        ULV_PROP_ACC(Value, Str, GetValue, SetValue);
        ULV_PROP(Remark, Str);
    }
};

class TOLHelpList : public framework::TTypedItems<IOLHelpList, IHelpItem> {
public:
    std::string ClassName() const override { return "TOLHelpList"; }
    rtl::Ref<IHelpItem> GetHelpItem(int32_t index) override;
    void SetHelpItem(int32_t index, rtl::Ref<IHelpItem> item) override { Put(index, item); }
    rtl::Ref<IHelpItem> NewHelpItem() override { return rtl::MakeRef<THelpItem>(); }
    // The first item of exactly this key; empty when none.
    rtl::Ref<IHelpItem> Find(std::string_view key);
};

// Starts `program` with `args` (argument 1 onwards) without waiting; false when it could not.
using TStartProgram =
    std::function<bool(const std::filesystem::path& program, const std::vector<std::string>& args)>;

// Where the manager finds its file, the host and the learning-centre program; the service's
// defaults are the global variables, the platform manager and its portal, the UI service and a
// spawn of the program (never through a shell).
struct TOnlineHelpEnv {
    std::function<std::string()> ConfigsPath;
    std::function<std::string()> ProductCode;
    // The current withholding agent's KJYWRBM.
    std::function<std::string()> AgentCode;
    std::function<std::string()> RegionCode;
    std::function<std::string()> InstallRoot;
    // The learning-centre program; by default the installation's "KelmoraClassroom.exe". It is
    // started only when it is absolute and inside the installation.
    std::function<std::string()> ProgramPath;
    // Empty when the host has no portal: no online assistant.
    std::function<rtl::Ref<host::IPlatformPortal>()> Portal;
    std::function<void(std::string_view text)> ShowError;
    // Empty: spawned with the argument vector, never through a shell.
    TStartProgram Start;
};

class TOnlineHelpMgr : public framework::TBusinessObjectImpl<IOnlineHelpManager> {
public:
    TOnlineHelpMgr();
    explicit TOnlineHelpMgr(TOnlineHelpEnv env);

    void ShowYWZY(std::string_view key, std::string& reference) override;
    void ShowCJWT(std::string_view key, std::string& reference) override;
    void ShowOnlineHelps(std::string_view code, std::string& reference) override;
    void CloseOnlineHelps(std::string& reference) override;
    void OpenCenterStudy(std::string_view key) override;
    bool OpenClassroomByParam(std::string_view params) override;
    void OpenCenterStudyContent(std::string_view key) override;

    // The four lists as read from the file.
    rtl::Ref<TOLHelpList> BusinessGuides() const { return FYWZY; }
    rtl::Ref<TOLHelpList> FrequentQuestions() const { return FCJWT; }
    rtl::Ref<TOLHelpList> AssistantPages() const { return FHelps; }
    rtl::Ref<TOLHelpList> CentreEntries() const { return FKeyValues; }

    ULV_PROPERTIES(TOnlineHelpMgr, framework::TBusinessObjectImpl<IOnlineHelpManager>) {}

private:
    using TPairs = std::vector<std::pair<std::string, std::string>>;
    void LoadFile();
    void OpenClassroomContent(std::string_view address);
    void OpenClassroomVideo(std::string_view address);
    void OpenKelmoraClassroom(std::string_view act, std::string_view sh, std::string_view innerUrl,
                              std::string_view type, std::string_view area, std::string_view cp);
    // Checks the program and every pair, then starts it; false (and nothing started) when a
    // check fails.
    bool StartClassroom(const TPairs& pairs);

    TOnlineHelpEnv FEnv;
    rtl::Ref<TOLHelpList> FYWZY = rtl::MakeRef<TOLHelpList>();
    rtl::Ref<TOLHelpList> FCJWT = rtl::MakeRef<TOLHelpList>();
    rtl::Ref<TOLHelpList> FHelps = rtl::MakeRef<TOLHelpList>();
    rtl::Ref<TOLHelpList> FKeyValues = rtl::MakeRef<TOLHelpList>();
};

// Whether name=value may go to the learning-centre program as one argument: a name of letters,
// digits and "_" starting with a letter, a value of valid text without control characters;
// both bounded.
bool IsClassroomPair(std::string_view name, std::string_view value);
// Whether `program` is absolute and lies inside `installRoot` (links resolved).
bool IsInsideInstallation(const std::filesystem::path& program,
                          const std::filesystem::path& installRoot);

}  // namespace admincore
