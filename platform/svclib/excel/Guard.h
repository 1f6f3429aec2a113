#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "rtl/Format.h"

namespace svclib {

// Runs one service operation: no exception leaves it; the error text goes to `lastError` (empty
// after a success) and the answer is whether it succeeded. `action` ("读取", "写入") words the
// text for a failure that brings no text of its own.
template <class F>
bool RunGuarded(std::string& lastError, std::string_view fileName, const char* action, F&& body) {
    lastError.clear();
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        lastError = e.what();
    } catch (...) {
    }
    if (lastError.empty()) lastError = rtl::Format("%s文件[%s]出错。", {action, fileName});
    return false;
}

}  // namespace svclib
