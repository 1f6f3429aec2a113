#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>

#include "framework/config/f_KjywrInfoIntf.h"
#include "shellview/registration/RegisteEnv.h"

class QLineEdit;
class QLabel;

// The contract of every page of the registration wizard: LoadInfo when the page becomes
// current, SaveInfo when the user asks to go on.
namespace shellview::registration {

using THandOver = std::function<void(rtl::Ref<framework::IKjywrInfo>)>;

class TFrameRegBase : public QWidget {
public:
    TFrameRegBase(IRegisteEnv& env, QWidget* parent);
    // Called before the page is shown; every override runs this first (the look).
    virtual void LoadInfo();
    // Checks, shows its own messages and stores; true lets the wizard move on.
    virtual bool SaveInfo() = 0;
    // The wizard's receiver of the registered company; only the identity pages call it.
    virtual void SetHandOver(THandOver) {}

protected:
    IRegisteEnv& FEnv;
};

// A grey hint text shown in an empty edit and removed when the user enters it; a password edit
// masks only real input.
class TPlaceholder : public QObject {
public:
    TPlaceholder(QLineEdit* edit, QString text, bool password);
    const QString& Text() const { return FText; }
    // Puts the hint back when the edit is empty.
    void Restore();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Enter();
    QLineEdit* FEdit;
    QString FText;
    bool FPassword;
};

// Empties the clipboard whenever the edit is entered, typed in or clicked, so that nothing can
// be pasted into it.
class TClipboardGuard : public QObject {
public:
    TClipboardGuard(QWidget* edit, IRegisteEnv& env);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    IRegisteEnv& FEnv;
};

// Small builders of the pages' rows.
QLabel* MakeLabel(QWidget* parent, const QString& text, QRect geometry,
                  Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter);
// The wizard's look: white background, the page font.
void SetRegisteLook(QWidget* widget);
// A right-aligned caption with the red star of a required field.
QLabel* MakeRequiredLabel(QWidget* parent, const QString& caption, QRect geometry);
QString Qs(const std::string& text);
std::string Ss(const QString& text);

}  // namespace shellview::registration
