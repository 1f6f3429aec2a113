#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace shellview::forms {
class TFrmRQ;
}

// The earlier layout's monthly main window, embedded in the host frame. It names the company it
// was opened for; over the layout's world it shows the income month with its picker and the
// declaration state of the month per report kind. The cells join it later.
namespace adminview {

struct IMainViewWorld;
class TMainViewerRules;
class TMainViewCells;
class TMainViewStart;
class TMainViewerSteps;

// A tax notice whose page the installation does not name, or that cannot be opened.
inline constexpr const char* NoNoticePageText = "本安装未设置该通知的网页地址。";
inline constexpr const char* NoticePageFailedText = "无法打开该通知的网页，请检查浏览器设置。";

class Tfrm_MainViewer : public QWidget {
public:
    // Without a world only the heading is shown.
    explicit Tfrm_MainViewer(QWidget* owner = nullptr, IMainViewWorld* world = nullptr);
    ~Tfrm_MainViewer() override;
    // The company shown in the heading.
    void SetCompany(const QString& name, const QString& taxNumber);
    QString CompanyText() const;

    // Null without a world.
    TMainViewerRules* Rules() { return FRules.get(); }
    shellview::forms::TFrmRQ* Picker() { return FPicker; }
    // Reloads the month's records and shows them with the month the layout holds.
    void RefreshDeclareState();
    // The count refreshes posted to the window so far.
    int CountRefreshes() const { return FCountRefreshes; }
    // The function cells and notices; null without a world.
    TMainViewCells* Cells() { return FCells.get(); }
    TMainViewStart* Start() { return FStart.get(); }
    // `tmrSHCA`, enabled by the start when the certificate is to be checked.
    QTimer* SHCATimer() { return tmrSHCA; }

protected:
    void showEvent(QShowEvent* event) override;
    void customEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreatePeriodBar();
    void dtSDYFClick();
    void SDYFSelected(QLabel* year, QLabel* month);
    // Shows what the rules hold.
    void Sync();
    void CreateMainPanel();
    void OpenNotice(int index);
    friend class TMainViewerSteps;

    IMainViewWorld* FWorld = nullptr;
    std::unique_ptr<TMainViewerRules> FRules;
    QLabel* FTitle = nullptr;
    QLabel* FCompany = nullptr;
    QPushButton* dtSDYF = nullptr;
    QWidget* pnlSDYFSelect = nullptr;
    shellview::forms::TFrmRQ* FPicker = nullptr;
    QLabel* FStates[3] = {};
    QLabel* imgTips = nullptr;
    QLabel* lblWXTS = nullptr;
    QWidget* grdViewers = nullptr;
    QWidget* grdNews = nullptr;
    QTimer* tmrSHCA = nullptr;
    std::unique_ptr<TMainViewCells> FCells;
    std::unique_ptr<TMainViewerSteps> FSteps;
    std::unique_ptr<TMainViewStart> FStart;
    bool FShown = false;
    int FCountRefreshes = 0;
    // Messages being handled (its start processes messages inside one): the page is busy.
    int FHandling = 0;
};

}  // namespace adminview
