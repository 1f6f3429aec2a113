#pragma once

#include <string>

#include "testing/ViewFixture.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrFGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrGZXJ.h"
#include "withholdcore/core/f_Ulv_YKYJ_MgrQNJ.h"
#include "withholdcore/declare/f_Ulv_YKYJ_SBCBImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXMgrImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYYLBXMgrImpl.h"
#include "withholdcore/core/tests/ItemRowTestEnv.h"
#include "withholdcore/details/tests/ReductionTestEnv.h"

namespace withholdview {

using namespace withholdcore;

// The reduction environment's dictionaries with the fixed comprehensive parameters and rents that
// the income rows read.
class TViewCodeDicts : public testenv::TReductionCodeDicts {
public:
    rtl::Ref<codedict::IZHCSCodeDict> GetZHCSCodeDict() override {
        return rtl::Ref<codedict::IZHCSCodeDict>(ZHCS.Get());
    }
    rtl::Ref<codedict::IZFZJDKJECodeDict> GetZFZJDKJECodeDict() override {
        return rtl::Ref<codedict::IZFZJDKJECodeDict>(Rent.Get());
    }
    rtl::Ref<testenv::TFixedZHCSCodeDict> ZHCS = rtl::MakeRef<testenv::TFixedZHCSCodeDict>();
    rtl::Ref<testenv::TFixedRentCodeDict> Rent = rtl::MakeRef<testenv::TFixedRentCodeDict>();
};

// The base managers' environment (agent 7, month 201903) over the shared view fixture, with the
// reduction rule set and the real reduction and pension managers.
class TViewDataEnv : public testenv::TMgrEnv {
public:
    TViewDataEnv() {
        Env.Factory().RegisterService(codedict::ICodeDictService::IID,
                                      rtl::Query<rtl::IInterface>(Dicts));
        Env.Exec(std::string("INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX, GXSJ) VALUES (7, "
                             "'jmxxyhGz', '") +
                 testenv::ReductionRules + "', '2024-01-01 00:00:00')");
        Env.Exec(
            "INSERT INTO PZB_NEW (KJYWRID, LXID, GZXX, GXSJ) VALUES (7, 'sdxxGz', "
            "'{\"sdxxLb\": []}', '2024-01-01 00:00:00')");
        testsupport::TViewFixture::Store(Env.DB());
        InitPersons();
        Reduction = rtl::MakeRef<TUlv_YKYJ_JMXXManager>();
        Pension = rtl::MakeRef<TUlv_YKYJ_SYYLBXManager>();
    }
    rtl::Ref<TViewCodeDicts> Dicts = rtl::MakeRef<TViewCodeDicts>();
    rtl::Ref<TUlv_YKYJ_JMXXManager> Reduction;
    rtl::Ref<TUlv_YKYJ_SYYLBXManager> Pension;
};

// The six item managers, the reduction, health and pension managers and `declare` in the
// category manager, and the declaration-summary manager.
inline void InstallManagers(TViewDataEnv& env, rtl::Ref<IYKYJDeclareManager> declare) {
    auto& c = *env.Category;
    c.GZXJ = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGZXJ>();
    c.LWBC = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerLWBC>();
    c.GCSD = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerGCSD>();
    c.TXQSYFSD = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerTXQSYFSD>();
    c.QNJ = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerQNJ>();
    c.NJLQ = rtl::MakeRef<TUlv_YKYJ_TaxItemManagerNJLQ>();
    c.JMXX = env.Reduction;
    c.SYJKBX = rtl::MakeRef<TUlv_YKYJ_SYJKBXManager>();
    c.SYYLBX = env.Pension;
    c.Declare = std::move(declare);
    env.Env.Factory().RegisterService(
        IUlv_YKYJ_SBCBManager::IID,
        rtl::Query<rtl::IInterface>(rtl::MakeRef<TUlv_YKYJ_SBCBManager>()));
}

}  // namespace withholdview

// The reduction views' tests name it from the tests' namespace.
namespace withholdview::testing {
using withholdview::TViewDataEnv;
}  // namespace withholdview::testing
