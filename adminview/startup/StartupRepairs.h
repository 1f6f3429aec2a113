#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dbgate {
struct IDBMechanism;
}

// The data repairs the earlier layout runs at each start: what earlier versions of the client
// left behind in the database, the user configuration and the installation's folders. None of
// them shows anything or stops the start; each logs and swallows its own failures. Those that
// run once keep a flag in the user configuration, written only after their work committed.
namespace adminview {

struct TRepairAgent {
    int32_t KJYWRID = 0;
    std::string DJXH;
    std::string NSRSBH;
};

struct IRepairWorld {
    // The administrative region code of the installation ("3302").
    virtual std::string RegionCode() = 0;
    virtual std::string ReadUserConfigValue(std::string_view section, std::string_view key,
                                            std::string_view defaultValue) = 0;
    virtual void WriteUserConfigValue(std::string_view section, std::string_view key,
                                      std::string_view value) = 0;
    virtual void DeleteUserConfigValue(std::string_view section, std::string_view key) = 0;
    // Folders, each ending with "/": the layout's own, the withholding client's and the one
    // holding "UserConfig.ini".
    virtual std::string SubAppPath() = 0;
    virtual std::string DUDIPath() = 0;
    virtual std::string UserDataPath() = 0;
    // The main database; null when there is none.
    virtual dbgate::IDBMechanism* MainDB() = 0;
    // Every withholding agent; 0 on success.
    virtual int32_t AgentList(std::vector<TRepairAgent>& agents) = 0;
    // Whether declaration passwords are to be kept; asked again for each agent.
    virtual bool SaveSBMM() = 0;
    // A password in its stored form back to text; false for a damaged text.
    virtual bool DecodeStoredText(std::string_view stored, std::string& text) = 0;
    virtual void SetConfigParam(int32_t kjywrid, std::string_view pzmc, std::string_view pzms,
                                std::string_view pzlx, std::string_view value) = 0;
    // Stores an agent's declaration password in the database in its protected form.
    virtual void SetSBMMPWD(int32_t kjywrid, std::string_view password) = 0;
    virtual void Enter(std::string_view name) = 0;
    virtual void Leave(std::string_view name) = 0;
    virtual void Trace(std::string_view text) = 0;
    virtual void LogError(std::string_view text) = 0;

protected:
    ~IRepairWorld() = default;
};

// The lines of an installation's data file, without their line ends; at most `maxLines`.
std::vector<std::string> SplitDataLines(std::string_view text, size_t maxLines);
// "name=value" lines by name (the first "=" separates; the first of equal names counts).
std::vector<std::pair<std::string, std::string>> SplitNameValues(
    const std::vector<std::string>& lines);

// The repairs in the order the start-up runs them; AmendKJYWRID runs before the login, the
// others after it.
inline constexpr const char* RepairBeforeLogin = "AmendKJYWRID";
inline constexpr const char* RepairsAfterLogin[] = {
    "ModifyCryptType_JS", "ModifyCryptType_HLJ", "SetNsrItemsBaiMingDan",   "RepairDeclareInfos",
    "DeleteSXUpdateTools", "TransferSBMMtoDB",   "ModifyDBBackupConfig", "ClearNsrjcxxInUserConfig"};

class TStartupRepairs {
public:
    explicit TStartupRepairs(IRepairWorld& world) : FWorld(world) {}

    // Runs the repair of that name; false for an unknown name.
    bool Run(std::string_view name);

    void AmendKJYWRID();
    void ModifyCryptType_JS();
    void ModifyCryptType_HLJ();
    void SetNsrItemsBaiMingDan();
    void RepairDeclareInfos();
    void DeleteSXUpdateTools();
    void TransferSBMMtoDB();
    void ModifyDBBackupConfig();
    void ClearNsrjcxxInUserConfig();

private:
    template <class F>
    void Guarded(std::string_view name, F&& body);
    bool Done(std::string_view section, std::string_view key);
    void SetDone(std::string_view section, std::string_view key);
    std::string Province();
    std::string City();

    void RunAmendKJYWRID();
    void RunSetNsrItemsBaiMingDan();
    void RunRepairDeclareInfos();
    void RunTransferSBMMtoDB();
    void RunModifyDBBackupConfig();
    void RunClearNsrjcxxInUserConfig();

    IRepairWorld& FWorld;
};

}  // namespace adminview
