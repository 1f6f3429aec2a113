#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/f_BusinFuncsIntf.h"
#include "framework/f_MessagePump.h"
#include "rtl/Interface.h"

namespace framework {

// Made by the global-variables root on first use (GetBusinFuncs). Works on the root's main
// connection, system configuration, client descriptor and current agent.
class TBusinFuncs : public rtl::TInterfacedObject<IBusinFuncs> {
public:
    std::string ClassName() const override { return "TBusinFuncs"; }

    std::string MakeFileName(std::string_view prefix, std::string_view suffix) override;
    bool UpdateDKDJCSB(std::string_view cslx, std::string_view csm, std::string_view csz,
                       std::string_view bz) override;
    bool BlockDeleteTable(std::string_view table, std::string_view where,
                          std::string& errMsg) override;
    bool BlockUpdateTable(std::string_view table, std::string_view setClause,
                          std::string_view where, std::string& errMsg) override;
    std::string GetKeyField(std::string_view table) override;
    std::string MakeObjectName(std::string_view text) override;

private:
    // The block run behind both operations; `setClause` is empty for deleting.
    bool RunInBlocks(const char* name, std::string_view table,
                     const std::optional<std::string_view>& setClause, std::string_view where,
                     std::string& errMsg);
};

}  // namespace framework
