/*
 * Declares the display and input pages that come after the registration. Each input page holds its
 * rule object by value, built from the same environment as the page; LoadInfo takes defaults from
 * the environment or the rules, and SaveInfo passes the widgets' contents to them. The widgets are
 * public plain pointers, which lets tests drive a page directly, but they belong to the Qt parent.
 */
#pragma once

#include <QLabel>

#include "shellview/registration/DetailRules.h"
#include "shellview/registration/f_frameRegBase.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/UlvComboBox.h"
#include "viewlib/controls/UlvEdit.h"

class QSpinBox;
class QPushButton;
class QTabWidget;

// The wizard's pages after the registration: tax information, tax clerk, login password and
// automatic backup.
namespace shellview::registration {

class TframeTaxInfo : public TFrameRegBase {
public:
    TframeTaxInfo(IRegisteEnv& env, QWidget* parent);
    void LoadInfo() override;
    // The page takes no input, so there is nothing to check and the wizard may go on.
    bool SaveInfo() override { return true; }
    QTabWidget* pgcInfo;
    QLabel* lblSZD;
    QLabel* lblYXQQ;
    QLabel* lblYXQZ;
    QLabel* lblNPJGZ;
    QLabel* lblYPJGZ;
    QLabel* lblYGJJJCSX;
    // Kept besides the value label because both are hidden when no fund limit is to be shown.
    QLabel* lblYGJJJCSXCaption;
};

class TframeTaxorCollect : public TFrameRegBase {
public:
    TframeTaxorCollect(IRegisteEnv& env, QWidget* parent);
    void LoadInfo() override;
    bool SaveInfo() override;
    TTaxorCollectRules& Rules() { return FRules; }
    viewlib::TUlvEdit* edt_XM;
    viewlib::TUlvEdit* edt_SJ;
    viewlib::TUlvEdit* edt_GDDH;
    viewlib::TUlvComboBox* cbb_GW;
    viewlib::TUlvEdit* edt_LXDZ;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A member, not a local of SaveInfo, so that LoadInfo can ask it for the posts and its Focus
    // outlives a failed save.
    TTaxorCollectRules FRules;
};

// The keys the clerk's mobile (phone) field keeps: digits (and "-"), editing and copy keys.
bool ClerkKeyAllowed(int key, Qt::KeyboardModifiers modifiers, bool phone);

class TframePWDSet : public TFrameRegBase {
public:
    TframePWDSet(IRegisteEnv& env, QWidget* parent);
    void LoadInfo() override;
    bool SaveInfo() override;
    void chkQDDLMMClick();
    viewlib::TUlvCheckBox* chkQDDLMM;
    viewlib::TUlvEdit* edt_PassWord;
    viewlib::TUlvEdit* edt_QRPassWord;
    // Carries the password rule as a hint over edt_PassWord; SaveInfo never reads it.
    viewlib::TUlvEdit* edt_Pwd_View;
    viewlib::TUlvEdit* edt_QRPwd_View;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TPWDSetRules FRules;
};

class TframeDBBackup : public TFrameRegBase {
public:
    TframeDBBackup(IRegisteEnv& env, QWidget* parent);
    void LoadInfo() override;
    bool SaveInfo() override;
    void btnLeftClick();
    viewlib::TUlvCheckBox* chkAutoBackup;
    viewlib::TUlvCheckBox* chkBackupTip;
    viewlib::TUlvCheckBox* chkAutoDel;
    QSpinBox* edtNum;
    viewlib::TUlvEdit* edt_Path;
    // The user's only way to change the path, because edt_Path is disabled.
    QPushButton* btnLeft;

private:
    TDBBackupRules FRules;
};

}  // namespace shellview::registration
