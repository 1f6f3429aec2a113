#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <string>
#include <vector>

#include "framework/BusinessObject.h"
#include "rtl/Interface.h"
#include "viewlib/grid/Columns.h"
#include "viewlib/grid/PropValue.h"

namespace viewlib {

// The rows of a grid: the list's own references, so a row lives as long as the grid shows it.
using TGridRow = rtl::Ref<framework::IBusinessObject>;
using TGridDataList = std::vector<TGridRow>;

// A view's own footer value: set `handled` to use `value`.
using TSummaryHandler =
    std::function<void(TVSTFooterColumn* column, QVariant& value, bool& handled)>;

// Computes the footer cells of a grid: one text per column.
class TVSTDataSummary {
public:
    TVSTDataSummary(const TGridDataList& rows, const TVSTColumns& columns, IPropValueObject& values)
        : FRows(rows), FColumns(columns), FValues(values) {}

    std::vector<QString> Calculate(const TSummaryHandler& onSummary = {});

    // Each row as the value object's SumReader reads it (a Null value counts with the row's
    // property text); a row that cannot be read or added is logged and left out.
    double DoSum(const QString& prop);
    double DoAvg(const QString& prop);
    // From the first row's value on; Null for no rows.
    QVariant DoMin(const QString& prop);
    QVariant DoMax(const QString& prop);

private:
    // The sums of the columns `props` in one pass over the rows, each added in row order.
    std::vector<long double> Sums(const std::vector<std::string>& props);
    QVariant Extreme(const QString& prop, int sign);

    const TGridDataList& FRows;
    const TVSTColumns& FColumns;
    IPropValueObject& FValues;
};

}  // namespace viewlib
