#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "framework/f_ServiceFramework.h"
#include "buildpaths/BuildPaths.h"
#include "testing/FixtureInstall.h"

// The chain tests' start: the real service library of a fixture installation loading the given
// plug-ins, started and stopped as the host does it.
namespace payeecore::chaintest {

struct TChain {
    std::unique_ptr<testsupport::TFixtureInstall> Install;
    std::unique_ptr<testsupport::TServiceLibrary> Service;
};

// Lays down the service library and the plug-ins (paths relative to the build folder, in the
// order of loading) and starts the service library; a failure fails the calling test.
inline void StartChain(TChain& chain, const char* svclib, std::initializer_list<const char*> plugins) {
    chain.Install = std::make_unique<testsupport::TFixtureInstall>();
    chain.Install->AddFile(buildpaths::BuildPath(svclib).string(), "Common");
    std::vector<std::string> entries;
    for (const char* plugin : plugins)
        entries.push_back(chain.Install->AddFile(buildpaths::BuildPath(plugin).string(), "Common"));
    chain.Install->WriteServiceConfig(entries);
    setenv("ULV_USER_DATA_DIR", chain.Install->UserDataDir().c_str(), 1);
    unsetenv("ULV_INSTALL_DIR");
    chain.Service = std::make_unique<testsupport::TServiceLibrary>();
    ASSERT_TRUE(chain.Service->Load(*chain.Install)) << chain.Service->LastError();
    ASSERT_TRUE(chain.Service->Init()) << chain.Service->Reply();
}

// Unloads the service library with its plug-ins and the framework state of this program.
inline void StopChain(TChain& chain) {
    if (chain.Service) chain.Service->Final();
    framework::FinalizeServiceFramework();
    chain.Service.reset();
    chain.Install.reset();
}

}  // namespace payeecore::chaintest
