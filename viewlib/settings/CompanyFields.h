#pragma once

#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include "framework/config/f_KjywrInfoIntf.h"

namespace viewlib {
class TUlvComboBox;
}

// The fields both view plug-ins' company information pages show, and how the agent fills them;
// each page lays them out and saves what its build lets the user edit.
namespace shellview::settings {

struct TCompanyFields {
    QToolButton* btnSave;
    QTabWidget* pgInfo;
    QLineEdit* edtKJYWRBM;
    QLineEdit* edtKJYWRMC;
    QLineEdit* edtZGSWJG;
    QLineEdit* edtCWFZR;
    QLineEdit* edtFDDBR;
    QLineEdit* edtTrade;
    QLineEdit* edtForm;
    QLineEdit* edtAddr;
    QLineEdit* edtPostCode;
    QLineEdit* edtTelphone;
    QLineEdit* edtEmail;
    viewlib::TUlvComboBox* cbbIsListed;
    QLineEdit* edtTotalCapitalStock;

    // The agent's values, each edit showing its start; the capital with two decimals.
    void ShowAgent(framework::IKjywrInfo& agent) const;
};

// Puts the text into the edit, showing its start.
void PutText(QLineEdit* edit, const std::string& text);

}  // namespace shellview::settings
