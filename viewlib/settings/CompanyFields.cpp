/*
 * Copies an agent's company data into the page's fields, replacing what they showed.
 */
#include "viewlib/settings/CompanyFields.h"

#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/settings/CompanyInfo.h"

namespace shellview::settings {

void PutText(QLineEdit* edit, const std::string& text) {
    edit->setText(QString::fromStdString(text));
    // setText leaves the cursor at the end, which would scroll a long text to its tail.
    edit->setCursorPosition(0);
}

void TCompanyFields::ShowAgent(framework::IKjywrInfo& agent) const {
    PutText(edtKJYWRBM, agent.GetKJYWRBM());
    PutText(edtKJYWRMC, agent.GetKJYWRMC());
    PutText(edtZGSWJG, agent.GetZGSWJGMC());
    PutText(edtCWFZR, agent.GetCWFZR());
    PutText(edtFDDBR, agent.GetFRDB());
    PutText(edtTrade, agent.GetHYMC());
    PutText(edtForm, agent.GetJJLXMC());
    PutText(edtAddr, agent.GetLXDZ());
    PutText(edtPostCode, agent.GetYZBM());
    PutText(edtTelphone, agent.GetLXDH());
    PutText(edtEmail, agent.GetDZXX());
    PutText(edtTotalCapitalStock, CapitalText(agent));
    // Cleared first so a repeated call adds no duplicates. The index below relies on the item
    // order: 0 is yes, 1 is no.
    cbbIsListed->clear();
    cbbIsListed->addItems({QStringLiteral("是"), QStringLiteral("否")});
    cbbIsListed->setCurrentIndex(agent.GetSFSS() ? 0 : 1);
}

}  // namespace shellview::settings
