#pragma once

#include <string>

#include "host/install/DefaultInstall.h"

// What ulvhost runs once its QApplication exists; the start-up benchmark runs the same.
namespace host {

// Shows the splash first, then lays out (or reuses) the default installation with `parts` (a
// program that lies in an installation runs on that one as it stands, `parts` unused), runs
// the demo tax server unless `serverUrl` names one (or the installation's network settings do),
// starts the host and runs the event loop. The exit code.
int RunHost(const TBuiltParts& parts, std::string serverUrl, std::string caFile);

}  // namespace host
