#pragma once

#include <string>

#include "testing/ViewFixture.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"
#include "withholdcore/details/tests/ReductionTestEnv.h"

namespace withholdview::testing {

// The base managers' environment (agent 7, month 201903) over the shared view fixture, with the
// reduction rule set and the real reduction and pension managers.
class TViewDataEnv : public withholdcore::testenv::TMgrEnv {
public:
    TViewDataEnv() {
        Env.Factory().RegisterService(codedict::ICodeDictService::IID,
                                      rtl::Query<rtl::IInterface>(Dicts));
        Env.Exec(std::string("INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX, GXSJ) VALUES (7, "
                             "'jmxxyhGz', '") +
                 withholdcore::testenv::ReductionRules + "', '2024-01-01 00:00:00')");
        Env.Exec(
            "INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX, GXSJ) VALUES (7, 'sdxxGz', "
            "'{\"sdxxLb\": []}', '2024-01-01 00:00:00')");
        testsupport::TViewFixture::Store(Env.DB());
        InitPersons();
        Reduction = rtl::MakeRef<withholdcore::TUlv_YKYJ_JMXXManager>();
        Pension = rtl::MakeRef<withholdcore::TUlv_YKYJ_SYYLBXManager>();
    }
    rtl::Ref<withholdcore::testenv::TReductionCodeDicts> Dicts =
        rtl::MakeRef<withholdcore::testenv::TReductionCodeDicts>();
    rtl::Ref<withholdcore::TUlv_YKYJ_JMXXManager> Reduction;
    rtl::Ref<withholdcore::TUlv_YKYJ_SYYLBXManager> Pension;
};

}  // namespace withholdview::testing
