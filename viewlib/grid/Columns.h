#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

#include "rtl/Interface.h"

namespace viewlib {

class TVSTColumn;

// What the footer cell of a column shows.
enum TSummaryType : uint8_t {
    stNone = 0,
    stSum = 1,
    stMin = 2,
    stMax = 3,
    stCount = 4,
    stAvg = 5,
};

// The footer cell of one column: its summary and how the value becomes text.
class TVSTFooterColumn {
public:
    explicit TVSTFooterColumn(TVSTColumn* column) : FColumn(column) {}
    virtual ~TVSTFooterColumn() = default;

    TVSTColumn* Column() const { return FColumn; }
    const QString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& f) { FDisplayFormat = f; }
    uint8_t SummaryType() const { return FSummaryType; }
    void SetSummaryType(uint8_t t) { FSummaryType = t; }
    int Alignment() const { return FAlignment; }
    void SetAlignment(int a) { FAlignment = a; }

    // Empty for Null; the value's text without a summary; else the display format (or the
    // default one) applied to the number, or put in front of a date's text.
    virtual QString FormatValue(const QVariant& value) const;
    virtual QString DefaultFormat(const QVariant& value) const;

private:
    TVSTColumn* FColumn;
    QString FDisplayFormat;
    uint8_t FSummaryType = stNone;
    int FAlignment = 0;
};

// One column of a grid, as the view describes it; the trees take it at the next BuildColumns.
class TVSTColumn {
public:
    TVSTColumn() : FFooter(std::make_unique<TVSTFooterColumn>(this)) {}

    bool Fixed = false;
    bool ReadOnly = false;  // carried for the owner
    QString Tag;            // carried for the owner
    int Width = 120;
    QString PropName;
    QString Caption;
    int Alignment = 0;  // 0 left, 1 right, 2 centre
    QColor Color{255, 255, 255};
    bool Visible = true;
    // 0 numbers, 1 text without case, 2 the grid's OnCompare, 3 and up not sortable.
    uint8_t CompareType = 0;
    // 0 text, 1 number, 2 date, 3 yes/no (shown as "是"/"否").
    uint8_t DataType = 0;
    Qt::CursorShape Cursor = Qt::ArrowCursor;
    bool Editable = false;
    // A small image before the caption (a QPixmap or QIcon), none when invalid.
    QVariant HeaderImage;

    void SetAlignment(int a) { Alignment = a; }
    void SetCaption(const QString& c) { Caption = c; }
    void SetCompareType(uint8_t t) { CompareType = t; }
    void SetPropName(const QString& p) { PropName = p; }
    void SetFixed(bool f) { Fixed = f; }
    void SetReadOnly(bool r) { ReadOnly = r; }
    void SetTag(const QString& t) { Tag = t; }
    void SetDataType(uint8_t t) { DataType = t; }
    void SetVisible(bool v) { Visible = v; }
    void SetWidth(int w) { Width = w; }
    TVSTFooterColumn* GetFooterColumn() const { return FFooter.get(); }
    // An object of the caller's kept with the column (the user's column setting of its field).
    void SetData(rtl::Ref<rtl::IInterface> data) { FData = std::move(data); }
    rtl::IInterface* GetData() const { return FData.Get(); }
    // Made with the default font on first use.
    QFont& GetFont();
    bool HasFont() const { return FFont.has_value(); }

private:
    std::unique_ptr<TVSTFooterColumn> FFooter;
    std::optional<QFont> FFont;
    rtl::Ref<rtl::IInterface> FData;
};

// The columns in display order; owns them and, through them, their footer columns.
class TVSTColumns {
public:
    TVSTColumn* Add();
    void Clear() { FItems.clear(); }
    int Count() const { return static_cast<int>(FItems.size()); }
    // nullptr outside 0..Count()-1.
    TVSTColumn* GetColumn(int index) const;
    // The first column whose property name is exactly `fieldName` (case counts); -1 for none.
    int IndexOfFieldName(const QString& fieldName) const;
    // The footer columns in the same order.
    std::vector<TVSTFooterColumn*> FooterColumns() const;

private:
    std::vector<std::unique_ptr<TVSTColumn>> FItems;
};

}  // namespace viewlib
