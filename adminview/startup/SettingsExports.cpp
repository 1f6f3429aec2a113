/*
 * Opens the settings centre with a list of functions to hide, and answers which months of a span
 * hold declarations. Both exports run their bodies inside Traced, which logs an exception and
 * turns it into false. The month query takes its bounds from SpanMonths and compares them with the
 * declaration months as text, which follows the calendar because months are padded to two digits.
 */
#include "adminview/startup/SettingsExports.h"

#include <cstdio>
#include <cstring>
#include <exception>

#include "hostlib/ParamString.h"
#include "rtl/Exceptions.h"

namespace adminview {

namespace {

// Both catch branches fall through to Leave, so Enter and Leave stay paired; `failed` is the
// answer when the body throws.
template <class R, class F>
R Traced(IExportWorld& world, std::string_view name, R failed, F&& body) {
    world.Enter(name);
    R result = failed;
    try {
        result = body();
    } catch (const std::exception& e) {
        world.LogError("[" + std::string(name) + "]" + e.what());
    } catch (...) {
        world.LogError("[" + std::string(name) + "]");
    }
    world.Leave(name);
    return result;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string Month(int32_t year, int32_t month) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%02d", year, month);
    return text;
}

}  // namespace

std::string HiddenSettingsFunctions(IExportWorld& world) {
    const std::string code = world.SubAppCode();
    const std::string region = world.RegionCode();
    std::string list;
    auto hide = [&](std::string_view function) { list += code + std::string(function) + "|"; };
    // Region 330100 hides this function, 330200 does not.
    if (StartsWith(region, "33") && !StartsWith(region, "3302")) hide("100-04-04-00-00");
    if (StartsWith(region, "11")) {
        hide("100-04-05-00-00");
        if (world.TicketFlag() == "1") {
            hide("100-04-03-00-00");
            hide("100-04-04-00-00");
        }
    }
    hide("100-04-07-00-00");
    hide("100-04-06-00-00");
    // With a token on the command line, a fixed code that carries no sub-application prefix is
    // listed instead.
    if (world.FirstCommandLineParam().find("Token=") == std::string::npos)
        hide("100-04-03-00-00");
    else
        list += "01003-01-02-00-00|";
    return list;
}

void ShowConfigInfoMgr(IExportWorld& world, intptr_t appHandle) {
    Traced(world, "ShowConfigInfoMgr", false, [&] {
        world.SetAppHandle(appHandle);
        world.SendMainFrameCopyData(MsgMainFrameCopyData, "");
        std::string params = "FunTitle=系统设置;";
        params = shellview::SetParamValue(params, "NoVisibleMenus", HiddenSettingsFunctions(world));
        params = shellview::SetParamValue(params, "curSubApp", world.CurrentSubAppCode());
        world.OpenFunction(0, SettingsCentreFunction, params);
        return true;
    });
}

// Span 2024 gives 202401 to 202412. Span 3 at 202402 gives m = 2 - 3 + 1 = 0, hence 202312 to
// 202402. Span 12 at 202412 gives year 2023 and m = 13, hence 202401 to 202412.
void SpanMonths(int32_t span, std::string_view systemMonth, std::string& first,
                std::string& last) {
    if (span > 2000) {
        first = std::to_string(span) + "01";
        last = std::to_string(span) + "12";
        return;
    }
    const bool digits = systemMonth.size() == 6 &&
                        systemMonth.find_first_not_of("0123456789") == std::string_view::npos;
    const int32_t year = digits ? std::stoi(std::string(systemMonth.substr(0, 4))) : 0;
    const int32_t month = digits ? std::stoi(std::string(systemMonth.substr(4))) : 0;
    // Text that is not six digits has left month at 0, so this test rejects it too.
    if (month < 1 || month > 12) throw rtl::Exception("系统月份无效：" + std::string(systemMonth));
    if (span < 0) throw rtl::Exception("月数无效：" + std::to_string(span));
    last = std::string(systemMonth);
    const int32_t y = year - span / 12;
    // Span 0 puts `first` one month after `last`, so no month lies between them.
    const int32_t m = month - span % 12 + 1;
    if (m > 12)
        first = Month(y + 1, m - 12);
    else if (m >= 1)
        first = Month(y, m);
    else
        first = Month(y - 1, m + 12);
}

bool GetDataBusinessMonths(IExportWorld& world, int32_t span, char* buffer, size_t size) {
    return Traced(world, "GetDataBusinessMonths", false, [&] {
        std::string first, last;
        SpanMonths(span, world.SystemMonth(), first, last);
        std::string result;
        std::vector<std::string> seen;
        for (const std::string& sdyf : world.DeclareMonths()) {
            if (sdyf < first || sdyf > last) continue;
            bool known = false;
            // Several records may share a month; it is listed once, where it first appears.
            for (const std::string& s : seen) known = known || s == sdyf;
            if (known) continue;
            seen.push_back(sdyf);
            if (!result.empty()) result += ",";
            result += sdyf;
        }
        // An empty result gets no suffix but is still written, as a lone terminating zero that
        // needs one byte.
        if (!result.empty()) result += ",full";
        // The caller's buffer is only as long as it says: a list that does not fit is not cut.
        if (!buffer || result.size() + 1 > size)
            throw rtl::Exception("缓冲区不足：需要" + std::to_string(result.size() + 1) + "字节");
        std::memcpy(buffer, result.c_str(), result.size() + 1);
        return true;
    });
}

}  // namespace adminview
