/*
 * Joins an operation and its arguments with bars: SelectCompany with 7 and 0 is logged as
 * SelectCompany|7|0.
 */
#include "testing/FakePlatformPortal.h"

namespace testsupport {

void TFakePlatformPortal::Record(std::string_view op,
                                 std::initializer_list<std::string_view> args) {
    std::string line(op);
    for (auto a : args) line += "|" + std::string(a);
    Calls.push_back(std::move(line));
}

}  // namespace testsupport
