#pragma once

#include "testing/tests/DBTestEnv.h"

// The company services' tests run over the shared client environment: a fake factory, a fixture
// installation and a database at the level they ask for.
namespace admincore::testenv {

using TCompanyDBEnv = testsupport::TDBTestEnv;

}  // namespace admincore::testenv
