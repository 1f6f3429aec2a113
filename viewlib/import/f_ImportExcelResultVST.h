#pragma once

#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "framework/BusinessObject.h"
#include "framework/f_ColumnInfoIntf.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/Interface.h"

class QObject;
class QEvent;

namespace viewlib {
class TVSTGridViewer;
}

// The paged grids of an import's result: every cell shows the text the workbook held, cells
// with an error get a pink background, the error picture and the message in a balloon.
namespace withholdview::import {

inline constexpr int32_t ResultPageSize = 1000;
inline const QColor ErrorCellColor{249, 197, 207};
inline const QColor BalloonColor{56, 123, 243};

// One entry of a row's error list.
struct TImportError {
    std::string PropName, Message;
    int64_t RowId = 0;
};

struct IBaseVSTMgr : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{DBD6927D-3DF0-460B-AC09-ACDD80F535FB}")
    virtual void InitGrid(viewlib::TVSTGridViewer* viewer) = 0;
    virtual void RefreshGrid() = 0;
    virtual void SetItems(rtl::Ref<framework::IItems> items) = 0;
    virtual void SetColumnInfos(rtl::Ref<framework::IColumnInfos> infos) = 0;
    virtual rtl::Ref<framework::IPageInfo> GetPageInfo() = 0;
    virtual rtl::Ref<framework::IColumnInfos> GetColumnInfos() = 0;
    virtual rtl::Ref<framework::IItems> GetItems() = 0;

protected:
    ~IBaseVSTMgr() = default;
};

class TBaseVSTMgr : public rtl::TInterfacedObject<IBaseVSTMgr> {
public:
    TBaseVSTMgr();
    ~TBaseVSTMgr() override;

    void InitGrid(viewlib::TVSTGridViewer* viewer) override;
    void RefreshGrid() override;
    void SetItems(rtl::Ref<framework::IItems> items) override;
    void SetColumnInfos(rtl::Ref<framework::IColumnInfos> infos) override { FInfos = infos; }
    rtl::Ref<framework::IPageInfo> GetPageInfo() override { return FPageInfo; }
    rtl::Ref<framework::IColumnInfos> GetColumnInfos() override { return FInfos; }
    rtl::Ref<framework::IItems> GetItems() override { return FItems; }

    // The text of a cell (column 0 "序号", column c the description c - 1).
    QString CellText(framework::IBusinessObject* row, int column);
    // The error entry of a cell's property (column 0: the row's own), if any.
    std::optional<TImportError> CellError(framework::IBusinessObject* row, int column);
    // The rows on the shown page.
    int ShownCount() const;
    // Hovering: shows the balloon over a cell with an error, closes it elsewhere.
    void MouseMove(const QPoint& pos);
    void HideHint();
    QLabel* Balloon() const { return FBalloon.data(); }
    const QImage& ErrorPicture() const { return FPicture; }

protected:
    // The row's error list and Excel content texts.
    virtual std::string ErrorText(framework::IBusinessObject* row) = 0;
    virtual std::string ContentText(framework::IBusinessObject* row) = 0;
    // Persons write their members in lower case.
    virtual bool LowerCaseMembers() const { return false; }
    // Whether `First` finds the first entry (persons) or the first of the row itself.
    virtual bool FirstIsAnyEntry() const { return false; }
    // Whether the balloon closes when the pointer leaves the cell (persons) or stays.
    virtual bool CloseOutsideCell() const { return false; }

    std::optional<TImportError> FindError(framework::IBusinessObject* row,
                                          const std::string& prop, bool first);
    std::string ExcelValue(framework::IBusinessObject* row, int index);

private:
    void AddColumn(framework::IColumnInfo* info);
    std::string PropOf(int column);

    rtl::Ref<framework::IItems> FItems;
    rtl::Ref<framework::IColumnInfos> FInfos;
    rtl::Ref<framework::IPageInfo> FPageInfo;
    viewlib::TVSTGridViewer* FViewer = nullptr;
    QImage FPicture;
    QPointer<QLabel> FBalloon;
    QObject* FFilter = nullptr;
    std::unordered_map<framework::IBusinessObject*, int> FPositions;
};

class TNsrVSTMgr : public TBaseVSTMgr {
protected:
    std::string ErrorText(framework::IBusinessObject* row) override;
    std::string ContentText(framework::IBusinessObject* row) override;
    bool LowerCaseMembers() const override { return true; }
    bool FirstIsAnyEntry() const override { return true; }
    bool CloseOutsideCell() const override { return true; }
};

class TTaxVSTMgr : public TBaseVSTMgr {
protected:
    std::string ErrorText(framework::IBusinessObject* row) override;
    std::string ContentText(framework::IBusinessObject* row) override;
};

// The manager of a result list by its kind: persons or income rows; null for any other list.
struct TBaseVSTMgrClass {
    static void CreateBaseVSTMgr(framework::IItems* items, framework::IColumnInfos* infos,
                                 rtl::Ref<IBaseVSTMgr>& manager);
};

}  // namespace withholdview::import
