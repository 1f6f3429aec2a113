#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QString>

#include "viewlib/forms/DlgBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace viewlib {
class TUlvSpeedButton;
class TVornPanel;
}  // namespace viewlib

// The earlier layout's dialogs that add a month's declaration data and that change the online
// tax-filing account after the taxpayer number changed.
namespace adminview {

// "SB0603", "SB0636" or "SB0611" for the report categories' captions; empty for another.
std::string ReportKindCode(const QString& category);

struct IAddWSBWorld {
    // "ConnectBIMS" of the system configuration.
    virtual bool ConnectBIMS() = 0;
    // Whether the month already holds a declaration of the kind (the declaration list).
    virtual bool HasSBRecord(std::string_view period, std::string_view kind) = 0;
    // One transaction over the layout's database around the steps; false when it cannot begin
    // or commit.
    virtual bool StartTransaction() = 0;
    virtual bool Commit() = 0;
    virtual void Rollback() = 0;
    // The persons' earliest change month; 0 on success.
    virtual int32_t ChangeBLSDYF(std::string_view period) = 0;
    // The month's declaration record through the period information: created with its type, or
    // (without ConnectBIMS) added to a new list and saved. 0 on success.
    virtual int32_t CreateDeclare(std::string_view period, std::string_view kind,
                                  int32_t declareType) = 0;
    virtual int32_t SaveNewDeclare(std::string_view period, std::string_view kind) = 0;
    // The business manager's month check; afterwards the period is the current income month.
    virtual int32_t MonthCheck(std::string_view period, std::string_view kind) = 0;
    virtual void ShowProgress(bool visible) = 0;
    virtual void ShowMessage(const QString& text) = 0;

protected:
    ~IAddWSBWorld() = default;
};

// Creates the period's records; 0, or -1 with `reason` and nothing left behind.
int32_t AddMonthRecord(IAddWSBWorld& world, std::string_view period, std::string_view kind,
                       int32_t declareType, QString& reason);

class Tfrm_AddWSB : public viewlib::Tfrm_CustomedDlg {
public:
    Tfrm_AddWSB(IAddWSBWorld& world, const QString& period, QWidget* parent = nullptr);

    QLabel* lblQuestion;
    viewlib::TVornPanel* pnlSBLX;
    QRadioButton* rbZCSB;
    QRadioButton* rbBLSB;
    viewlib::TVornPanel* pnlBBLB;
    QComboBox* cbBBLB;
    viewlib::TUlvSpeedButton* BtnConfirm;
    viewlib::TUlvSpeedButton* btnCancel;

    // The report kind of the last successful add.
    const std::string& Kind() const { return FKind; }

private:
    void BtnConfirmClick();

    IAddWSBWorld& FWorld;
    QString FPeriod;
    std::string FKind;
};

// Modal; true after a successful add, with its report kind.
bool ShowAddWSBDialog(IAddWSBWorld& world, const QString& period, std::string& kind);

struct IEditWSBSWorld {
    // The account of the current agent.
    virtual std::string CurrentDZBSZH() = 0;
    // The agent the business manager passed: its new taxpayer number and its account.
    virtual std::string AgentKJYWRBM() = 0;
    virtual std::string AgentDZBSZH() = 0;
    virtual void SetAgentDZBSZH(std::string_view account) = 0;
    // The business manager's verification of the agent.
    virtual bool VerifyAgent() = 0;
    // Shows the manager's last error as a result ("验证失败", "关闭").
    virtual void ShowVerifyFailure() = 0;
    virtual void SetSHCAFlag() = 0;
    virtual void ShowMessage(const QString& text) = 0;
    virtual bool Confirm(const QString& text) = 0;

protected:
    ~IEditWSBSWorld() = default;
};

// The proposal: the new number followed by the old account's suffix from its first "-".
std::string ProposedAccount(std::string_view oldAccount, std::string_view newNumber);
// Empty when the account may be saved, else the refusal text.
QString AccountRefusal(const QString& account);

class TfrmEditWSBS : public viewlib::Tfrm_CustomedDlg {
public:
    explicit TfrmEditWSBS(IEditWSBSWorld& world, QWidget* parent = nullptr);

    QLineEdit* edtWSBSZH;
    viewlib::TUlvSpeedButton* btnSave;
    viewlib::TUlvSpeedButton* btnCancel;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void btnSaveClick();
    void btnCancelClick();

    IEditWSBSWorld& FWorld;
    bool FShown = false;
};

// 0 when the account was changed, else -1.
int32_t ShowFrmEditWSBS(IEditWSBSWorld& world);

}  // namespace adminview
