#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace svclib::testing {

// Sets an environment variable for the life of the guard (unsets it for nullptr).
class TEnvGuard {
public:
    TEnvGuard(const char* name, const char* value) : FName(name) {
        if (const char* old = std::getenv(name)) FOld = old;
        Set(value);
    }
    ~TEnvGuard() { Set(FOld ? FOld->c_str() : nullptr); }
    TEnvGuard(const TEnvGuard&) = delete;
    TEnvGuard& operator=(const TEnvGuard&) = delete;

private:
    void Set(const char* value) {
        if (value) {
            setenv(FName.c_str(), value, 1);
        } else {
            unsetenv(FName.c_str());
        }
    }
    std::string FName;
    std::optional<std::string> FOld;
};

}  // namespace svclib::testing
