// A fixture entry plug-in: records each start-up call, whether its buffer came zeroed, and
// answers as the test configured it.
#include <cstdint>
#include <cstring>
#include <string>

#include "hostlib/HostLib.h"

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

std::string gLog;
bool gInit = true;
std::string gReply = "ExecuteRet=True";
// The host's sub-application and company at the last InitSubApp.
std::string gStartedFor;

bool Zeroed(char** buffer) {
    if (!buffer || !*buffer) return false;
    for (int i = 0; i < 4096; ++i)
        if ((*buffer)[i] != '\0') return false;
    return true;
}

}  // namespace

FIXTURE_EXPORT void FixtureConfigure(bool init, const char* reply) {
    gInit = init;
    gReply = reply;
    gLog.clear();
}

FIXTURE_EXPORT const char* FixtureLog() { return gLog.c_str(); }

FIXTURE_EXPORT const char* FixtureStartedFor() { return gStartedFor.c_str(); }

FIXTURE_EXPORT bool InitSubApp(intptr_t, intptr_t) {
    gLog += "InitSubApp;";
    gStartedFor = hostlib::GetCurSubAppCode() + " " + hostlib::GetCompanyInfoVO().Code;
    return gInit;
}

FIXTURE_EXPORT void ExtraInit(intptr_t, intptr_t, char** buffer) {
    gLog += Zeroed(buffer) ? "ExtraInit(zeroed);" : "ExtraInit(dirty);";
    std::memcpy(*buffer, gReply.c_str(), gReply.size() + 1);
}

FIXTURE_EXPORT bool ShowFrmView(intptr_t, intptr_t parent, char** buffer) {
    gLog += std::string(Zeroed(buffer) ? "ShowFrmView(zeroed," : "ShowFrmView(dirty,") +
            std::to_string(parent) + ");";
    return true;
}

FIXTURE_EXPORT bool FreeDLLProc(intptr_t, intptr_t) {
    gLog += "FreeDLLProc;";
    return true;
}

#undef FIXTURE_EXPORT
