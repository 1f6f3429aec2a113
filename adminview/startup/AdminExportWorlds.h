/*
 * Binds the repair and export interfaces to the running host, so the code behind them can work
 * against IRepairWorld and IExportWorld alone. The repair side holds the main database reference
 * between calls, while the export side has no fields and each call stands by itself. Failed
 * settings writes and deletes leave the repair side as exceptions.
 */
#pragma once

#include "adminview/startup/SettingsExports.h"
#include "adminview/startup/StartupRepairs.h"
#include "rtl/Interface.h"

namespace dbgate {
// A declaration is enough for the pointer and the reference below; code that calls through the
// database must include its full header.
struct IDBMechanism;
}

// The repairs' and the exports' worlds inside the host: the framework's global state of the
// layout's own service world, the earlier layout's services and the host's platform manager.
namespace adminview {

class TAdminRepairWorld : public IRepairWorld {
public:
    TAdminRepairWorld();
    ~TAdminRepairWorld();

    std::string RegionCode() override;
    std::string ReadUserConfigValue(std::string_view section, std::string_view key,
                                    std::string_view defaultValue) override;
    void WriteUserConfigValue(std::string_view section, std::string_view key,
                              std::string_view value) override;
    void DeleteUserConfigValue(std::string_view section, std::string_view key) override;
    std::string SubAppPath() override;
    std::string DUDIPath() override;
    std::string UserDataPath() override;
    // The pointer is good only as long as this object holds its reference, so the world must
    // outlive those who use it.
    dbgate::IDBMechanism* MainDB() override;
    int32_t AgentList(std::vector<TRepairAgent>& agents) override;
    bool SaveSBMM() override;
    bool DecodeStoredText(std::string_view stored, std::string& text) override;
    // pzms and pzlx are there for the interface and are not stored.
    void SetConfigParam(int32_t kjywrid, std::string_view pzmc, std::string_view pzms,
                        std::string_view pzlx, std::string_view value) override;
    void SetSBMMPWD(int32_t kjywrid, std::string_view password) override;
    void Enter(std::string_view name) override;
    void Leave(std::string_view name) override;
    void Trace(std::string_view text) override;
    void LogError(std::string_view text) override;

private:
    // Empty until MainDB is first called.
    rtl::Ref<dbgate::IDBMechanism> FDB;
};

class TAdminExportWorld : public IExportWorld {
public:
    void SetAppHandle(intptr_t handle) override;
    void SendMainFrameCopyData(int32_t msg, std::string_view text) override;
    std::string SubAppCode() override;
    std::string RegionCode() override;
    std::string TicketFlag() override;
    std::string FirstCommandLineParam() override;
    std::string CurrentSubAppCode() override;
    bool OpenFunction(int32_t flag, std::string_view code, std::string& params) override;
    std::string SystemMonth() override;
    // Returns copies that stay valid without the declaration service.
    std::vector<std::string> DeclareMonths() override;
    void Enter(std::string_view name) override;
    void Leave(std::string_view name) override;
    void LogError(std::string_view text) override;
};

}  // namespace adminview
