#pragma once

#include <string_view>

#include "rtl/Interface.h"

namespace svclib {

// The service configuration behind the factory: which plug-in libraries each profile loads. The
// factory object implements it beside IServiceFactory (Query<IServiceConfig>(factory)).
//
// The file is an INI text: one section per profile listing its libraries as Plugin1=, Plugin2=...
// (paths relative to the file's folder, loaded in the order of their numbers), and a [Default]
// section whose Profile= names the profile chosen when the caller names none.
struct IServiceConfig : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{D8E1CEDF-DC60-4DCE-8F56-F44C18EC9C4D}")
    // Reads the configuration file, replacing the one read before. `flags` is reserved (0).
    // False with the factory's GetLastError when the file is missing or cannot be read.
    virtual bool LoadConfigFile(std::string_view path, int32_t flags) = 0;
    // Takes a configuration handed over as text (one that its owner decrypted), replacing the
    // one read before; library entries resolve against `folder`. `reserved` is empty. False with
    // GetLastError when the folder is not absolute.
    virtual bool LoadConfigText(std::string_view folder, std::string_view text,
                                std::string_view reserved) = 0;
    // Makes `name` the current profile and loads, in order, those of its libraries that are not
    // loaded yet (libraries of other profiles stay loaded). A profile without a section loads
    // nothing. False with GetLastError when a library path is refused or a library cannot be
    // loaded; the libraries that did load stay.
    virtual bool SelectProfile(std::string_view name) = 0;

protected:
    ~IServiceConfig() = default;
};

}  // namespace svclib
