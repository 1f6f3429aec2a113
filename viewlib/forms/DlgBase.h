#pragma once

#include <QDialog>
#include <QPointer>
#include <memory>
#include <vector>

class QLabel;
class QToolButton;

namespace viewlib {

class TFormShadow;
class TVornPanel;

// Runs modal dialogs. The default one runs the dialog's own modal loop; tests install one that
// answers without waiting for a user.
class IModalRunner {
public:
    virtual int Exec(QDialog& dialog) = 0;

protected:
    ~IModalRunner() = default;
};
IModalRunner& ModalRunner();
// nullptr restores the default.
void SetModalRunner(IModalRunner* runner);

// A borderless dialog with its own 44-pixel title bar (icon, title, maximise, restore and close
// buttons) and a 56-pixel bottom bar for its buttons; the title bar drags the dialog and
// maximises it to the desktop's work area on a double click.
class Tfrm_DlgBase : public QDialog {
public:
    explicit Tfrm_DlgBase(QWidget* parent = nullptr);

    TVornPanel* pnl_Titile;
    QToolButton* btn_SysTitile;
    QLabel* lblSysTitle;
    TVornPanel* pnlSysTools;
    QToolButton* btn_Restore;
    QToolButton* btn_Max;
    QToolButton* btn_Close;
    TVornPanel* pnl_Bottom;
    // The dialog's own content goes here, between title and bottom bars.
    TVornPanel* pnlBody;

    void SetTitle(const QString& title);
    // Modal through the modal runner; the dialog's result.
    int ShowModal();
    bool IsMaximizedToWorkArea() const { return FMaximized; }
    // Double click on the title: maximise to the work area, or back to the normal size.
    void TitleDoubleClicked();
    // Press on the title: the window system moves the dialog with the mouse, unless maximised.
    // True when a move was started.
    bool TitlePressed();
    // `area` (a panel of the body, not an input) drags and maximises the dialog as the title bar
    // does.
    void DragsAsTitle(QWidget* area);

protected:
    // A picture file for the title bar's background; none by default.
    virtual QString GetTitleBackgroundFile() const { return {}; }
    virtual void MaximizeToWorkArea();
    // The desktop without the task bar.
    virtual QRect WorkArea() const;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // The title bar's own parts (panel, picture, caption, the tools' background), whose press
    // drags the dialog; never one of its inputs.
    bool IsTitleArea(const QObject* watched) const;
    // Takes the title picture; runs before the first showing.
    void FormCreate();

private:
    bool FCreated = false;
    bool FMaximized = false;
    std::vector<QPointer<QWidget>> FTitleAreas;
    QRect FNormalGeometry;
};

// The base of the view plug-ins' dialogs: wider, with a line under the title and over the
// bottom bar, and a drop shadow that is switched on at the first showing and then follows the
// dialog for its whole life.
class Tfrm_CustomedDlg : public Tfrm_DlgBase {
public:
    explicit Tfrm_CustomedDlg(QWidget* parent = nullptr);
    ~Tfrm_CustomedDlg() override;
    TFormShadow* Shadow() const { return FShadow.get(); }

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<TFormShadow> FShadow;
};

}  // namespace viewlib
