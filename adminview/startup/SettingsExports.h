#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The exports the host calls outside the page pattern: the settings centre for the earlier layout
// and the two answers of the cloud backup, over the world they reach.
namespace adminview {

inline constexpr const char* SettingsCentreFunction = "01010-01-09";
inline constexpr int32_t MsgMainFrameCopyData = 1316;

struct IExportWorld {
    virtual void SetAppHandle(intptr_t handle) = 0;
    virtual void SendMainFrameCopyData(int32_t msg, std::string_view text) = 0;
    // The withholding client's sub-application code.
    virtual std::string SubAppCode() = 0;
    virtual std::string RegionCode() = 0;
    virtual std::string TicketFlag() = 0;
    // The process's first command-line parameter; empty when there is none.
    virtual std::string FirstCommandLineParam() = 0;
    virtual std::string CurrentSubAppCode() = 0;
    virtual bool OpenFunction(int32_t flag, std::string_view code, std::string& params) = 0;
    // "YYYYMM" of the system's clock.
    virtual std::string SystemMonth() = 0;
    // The income month of each declaration record, in the store's order.
    virtual std::vector<std::string> DeclareMonths() = 0;
    virtual void Enter(std::string_view name) = 0;
    virtual void Leave(std::string_view name) = 0;
    virtual void LogError(std::string_view text) = 0;

protected:
    ~IExportWorld() = default;
};

// The functions the settings centre hides for this installation, each followed by "|".
std::string HiddenSettingsFunctions(IExportWorld& world);
void ShowConfigInfoMgr(IExportWorld& world, intptr_t appHandle);

// First and last month ("YYYYMM") of a span: a year above 2000, else that many months up to and
// including the system month. Throws rtl::Exception for a system month that is not "YYYYMM".
void SpanMonths(int32_t span, std::string_view systemMonth, std::string& first, std::string& last);
// The months of the span holding declarations, joined by "," and ended by ",full"; empty when
// none. Written with its terminating zero into `buffer` only when it fits in `size` bytes.
bool GetDataBusinessMonths(IExportWorld& world, int32_t span, char* buffer, size_t size);

}  // namespace adminview
