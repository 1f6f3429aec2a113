#pragma once

#include "outside/zedur/IZedurMainData.h"
#include "outside/zedur/ZedurServices.h"

namespace zedur {

// The agent comes from KJYWRXX; its declaration mode ("SBMS", network by default) and its
// registration number ("DJXH") are company settings of USERPZB.
class TZedurMainData : public rtl::TInterfacedObject<IZedurMainData> {
public:
    explicit TZedurMainData(TZedurStore& store) : FStore(store) {}
    std::string ClassName() const override { return "TZedurMainData"; }
    bool CurrentAgent(TZedurAgent& agent) override;
    rtl::Ref<dbgate::IDBMechanism> MainConnection() override {
        return rtl::Ref<dbgate::IDBMechanism>(FStore.DB());
    }

private:
    TZedurStore& FStore;
};

}  // namespace zedur
