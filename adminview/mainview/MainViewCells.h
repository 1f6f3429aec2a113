#pragma once

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "viewlib/cells/CellPictures.h"
#include "viewlib/cells/f_FlowGridCell.h"

class QGridLayout;
class QWidget;

// The function cells and the tax notices of the earlier layout's main window.
namespace adminview {

struct TTaxNotice {
    const char* Text;
    bool New;
    const char* Date;
};

inline constexpr std::array<TTaxNotice, 4> TaxNotices = {{
    {"关于科技人员取得职务科技成果转化现金奖励有关个人所得税征管问题的公告", true, "2018.06.11"},
    {"关于科技人员取得职务科技成果转化现金奖励有关个人所得税政策的通知", true, "2018.05.29"},
    {"关于开展个人税收递延型商业养老保险试点有关征管问题的公告", false, "2018.04.02"},
    {"关于开展个人税收递延型商业养老保险试点的通知", false, "2018.04.28"},
}};
inline constexpr uint32_t NoticeDateColor = 10066329;

// Whether a cell of the earlier layout may open the host's function `code` (any sub-application's
// code in front): the host's report fill, schedules, declaration, payment and queries serve the
// current layout's periods from 2019, so of the layout's cells only the person register, which
// both layouts share, opens. The others answer NotOfferedInEarlierLayoutText: the current layout
// sends months of 2018 and before here, so the answer says that neither layout declares them
// and sends only the months from 2019 back.
bool EarlierLayoutOffers(std::string_view code);
inline constexpr const char* NotOfferedInEarlierLayoutText =
    "早期版面的该功能用于2018年及以前的所属期，本系统不办理2018年及以前所属期的申报；"
    "2019年及之后的所属期请切换到当前版面办理。";

class TMainViewCells {
public:
    // The cells go into `grdViewers` (three columns), the notices into `grdNews` (two).
    TMainViewCells(QWidget* grdViewers, QWidget* grdNews);

    // The cells in order; `newLayout`: the new layout is installed.
    void InitFunctionCells(bool newLayout);
    // The notices; a click on one calls `open` with its index.
    void InitNotices(std::function<void(int)> open);
    // The count refresh; true when a cell was repainted.
    bool RefreshCounts() { return shellview::home::RefreshCellCounters(FRefreshList); }

    const std::vector<shellview::home::TFlowGridCell*>& Cells() const { return FCells; }
    const std::vector<shellview::home::TFlowGridCell*>& Notices() const { return FNotices; }
    std::vector<QPointer<shellview::home::TFlowGridCell>>& RefreshList() { return FRefreshList; }
    // The picture of a function cell by its name.
    const QPixmap* FindCellImage(const QString& key) const {
        return shellview::home::FindCellImage(imgContainer, key);
    }

    shellview::home::TCellPictures imgContainer;
    QPixmap imgTitle, imgNew, imgWarn;

private:
    QWidget* FViewers;
    QWidget* FNews;
    QGridLayout* FViewersGrid;
    QGridLayout* FNewsGrid;
    std::vector<shellview::home::TFlowGridCell*> FCells;
    std::vector<shellview::home::TFlowGridCell*> FNotices;
    std::vector<QPointer<shellview::home::TFlowGridCell>> FRefreshList;
};

}  // namespace adminview
