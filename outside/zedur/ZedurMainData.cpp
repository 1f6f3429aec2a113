/*
 * Reads the current company's row and three of its USERPZB settings in one query and fills an
 * agent record from them.
 */
#include "outside/zedur/ZedurMainData.h"

#include "dbgate/IDBQuery.h"
#include "dbgate/IDBRecord.h"
#include "dbgate/IDBValue.h"

namespace zedur {

bool TZedurMainData::CurrentAgent(TZedurAgent& agent) {
    // The agent is blanked first, so a false return leaves no values of an earlier company in it.
    agent = {};
    auto* db = FStore.DB();
    if (!db || FStore.CurrentCompanyId() == 0) return false;
    auto query = db->NewQuery();
    query->SetSQL(
        "SELECT K.KJYWRID, K.KJYWRBM, K.KJYWRMC, K.ZGSWJGDM, "
        "(SELECT PZZ FROM USERPZB WHERE KJYWRID = K.KJYWRID AND PZX = 'SBMS'), "
        "(SELECT PZZ FROM USERPZB WHERE KJYWRID = K.KJYWRID AND PZX = 'DJXH'), "
        "(SELECT PZZ FROM USERPZB WHERE KJYWRID = K.KJYWRID AND PZX = 'CDBZ') "
        "FROM KJYWRXX K WHERE K.KJYWRID = ?");
    query->SetParam(0, FStore.CurrentCompanyId());
    if (!query->Open() || query->Eof()) return false;
    auto record = query->GetRecord();
    agent.Id = record->Field(0)->AsInt64();
    agent.Code = record->Field(1)->AsString();
    agent.Name = record->Field(2)->AsString();
    agent.TaxOfficeCode = record->Field(3)->AsString();
    // Just the exact text "0" gives mode 0; "1", "2" or other text gives 1.
    agent.DeclareMode = record->Field(4)->AsString() == "0" ? 0 : 1;
    agent.DJXH = record->Field(5)->AsString();
    agent.MenuFlag = record->Field(6)->AsString() == "1";
    return true;
}

}  // namespace zedur
