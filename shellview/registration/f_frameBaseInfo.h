/*
 * Declares the identity pages around one base that owns the route object of its page. The wizard's
 * receiver is passed straight into that route, and each page supplies two hooks: one collects its
 * fields as a single input value, the other maps a field to its widget. Pages with radio buttons
 * also declare click handlers and a private method that arranges the rows.
 */
#pragma once

#include <QLabel>
#include <memory>

#include "shellview/registration/RegisteRoutes.h"
#include "shellview/registration/f_frameRegBase.h"
#include "viewlib/controls/CheckBoxes.h"
#include "viewlib/controls/UlvEdit.h"
#include "viewlib/panel/VornPanel.h"

// The identity pages of the registration wizard, one per route: they bind the fields to the
// route's controller and move the focus to the field a check names.
namespace shellview::registration {

inline const QColor ChosenPanelColor{255, 243, 230};
inline const QColor OtherPanelColor{240, 240, 240};
// The tax, clerk, password and backup pages resize to the same two values and place their rows at
// fixed coordinates, so a smaller size here would cut off their lower or right-hand widgets.
inline constexpr int RegPageWidth = 862;
inline constexpr int RegPageHeight = 300;

// What every identity page shares: its route and the hand-over to the wizard.
class TFrameIdentityBase : public TFrameRegBase {
public:
    TFrameIdentityBase(IRegisteEnv& env, QWidget* parent, std::unique_ptr<TRegisteRoute> route);
    // The callback is kept in the route alone, so a second call replaces the first.
    void SetHandOver(THandOver handOver) override { FRoute->OnRegistered = std::move(handOver); }
    bool SaveInfo() override;
    TRegisteRoute& Route() { return *FRoute; }

protected:
    virtual TRegisteInput Input() = 0;
    // The edit of a field; nullptr when the page has none.
    virtual QWidget* FieldEdit(TRegField field) = 0;
    // The page owns the route. SetHandOver and Route dereference it without a test, so a
    // constructor must pass a real object.
    std::unique_ptr<TRegisteRoute> FRoute;
};

class TFrameBaseInfo_STD : public TFrameIdentityBase {
public:
    TFrameBaseInfo_STD(IRegisteEnv& env, QWidget* parent);
    // The cast is unchecked: it holds only while the constructor hands a TRegisteRouteSTD to the
    // base.
    TRegisteRouteSTD& STD() { return static_cast<TRegisteRouteSTD&>(*FRoute); }
    void LoadInfo() override;
    void rbNetClick();
    void rbMediaClick();

    viewlib::TVornPanel* pnlNet;
    viewlib::TVornPanel* pnlMedia;
    QWidget* pnlDetail;
    viewlib::TUlvRadioButton* rbNet;
    viewlib::TUlvRadioButton* rbMedia;
    viewlib::TUlvEdit* edtNSRSBH;
    viewlib::TUlvEdit* edtQRNSRSBH;
    viewlib::TUlvEdit* edtKJYWRMC;
    QLabel* lblKJYWRMC;
    QLabel* imgNameHint;

protected:
    TRegisteInput Input() override;
    QWidget* FieldEdit(TRegField field) override;

private:
    void UpdateNameVisibility();
    void Arrange();
    bool FAtTopEdge = false;
};

class TframeBaseInfo_SBMM : public TFrameIdentityBase {
public:
    TframeBaseInfo_SBMM(IRegisteEnv& env, QWidget* parent);
    viewlib::TUlvEdit* edtNSRSBH;
    viewlib::TUlvEdit* edtSBMM;

protected:
    TRegisteInput Input() override;
    QWidget* FieldEdit(TRegField field) override;
};

class TframeBaseInfo_SH : public TFrameIdentityBase {
public:
    TframeBaseInfo_SH(IRegisteEnv& env, QWidget* parent);
    // Unchecked as well; FRoute must have been built as a TRegisteRouteSH.
    TRegisteRouteSH& SH() { return static_cast<TRegisteRouteSH&>(*FRoute); }
    void LoadInfo() override;
    void rbNetClick();
    void rbMediaClick();
    void rbSBMMClick();
    void edtDZBSZHHChange();

    viewlib::TVornPanel* pnlNet;
    viewlib::TVornPanel* pnlMedia;
    viewlib::TVornPanel* pnlSBMM;
    viewlib::TUlvRadioButton* rbNet;
    viewlib::TUlvRadioButton* rbMedia;
    viewlib::TUlvRadioButton* rbSBMM;
    viewlib::TUlvEdit* edtDZBSZHH;
    QLabel* lblAccountHint;
    viewlib::TUlvEdit* edtKJYWRBM;
    viewlib::TUlvEdit* edtQRNSRSBH;
    viewlib::TUlvEdit* edtKJYWRMC;
    viewlib::TUlvEdit* edtPrivateKey;

protected:
    TRegisteInput Input() override;
    QWidget* FieldEdit(TRegField field) override;

private:
    void Choose(TSHRoute route);
    void Arrange();
    // Plain pointers to the widgets of one line, kept together so that a line can be handled as a
    // unit; the struct deletes nothing.
    struct TRow {
        QWidget* Label;
        QWidget* Edit;
        QWidget* Extra;
    };
    TRow FAccount, FNumber, FConfirm, FName, FKey;
};

class TframeBaseInfo_ZJ : public TFrameIdentityBase {
public:
    TframeBaseInfo_ZJ(IRegisteEnv& env, QWidget* parent);
    viewlib::TUlvEdit* edtName;
    viewlib::TUlvEdit* edtPassWord;

protected:
    TRegisteInput Input() override;
    QWidget* FieldEdit(TRegField field) override;
};

}  // namespace shellview::registration
