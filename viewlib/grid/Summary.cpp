/*
 * Computes a grid's footer texts, one per column in column order. Calculate first offers each
 * summarised column to the view's handler, then works out counts, averages and extremes at once
 * and gathers the sums for a single shared pass. DoSum and DoAvg run on that same Sums routine,
 * DoMin and DoMax on Extreme. A row whose value cannot be used is logged and skipped, so it does
 * not cost the footer its other results.
 */
#include "viewlib/grid/Summary.h"

#include "framework/f_Debug.h"
#include "viewlib/grid/Values.h"

namespace viewlib {

std::vector<QString> TVSTDataSummary::Calculate(const TSummaryHandler& onSummary) {
    std::vector<QString> out(FColumns.Count(), QStringLiteral("--"));
    // The sum columns are added together after the others, in one pass over the rows.
    std::vector<int> sumColumns;
    std::vector<std::string> sumProps;
    for (int i = 0; i < FColumns.Count(); ++i) {
        TVSTColumn* col = FColumns.GetColumn(i);
        TVSTFooterColumn* foot = col->GetFooterColumn();
        // Such a column keeps its "--", and the handler is not asked about it.
        if (foot->SummaryType() == stNone) continue;
        if (onSummary) {
            QVariant value;
            bool handled = false;
            onSummary(foot, value, handled);
            // A handled column skips the switch, so its rows are not summed for nothing.
            if (handled) {
                out[i] = foot->FormatValue(value);
                continue;
            }
        }
        switch (foot->SummaryType()) {
            case stSum:
                sumColumns.push_back(i);
                sumProps.push_back(col->PropName.toStdString());
                break;
            case stCount:
                out[i] = foot->FormatValue(QVariant(qlonglong(FRows.size())));
                break;
            case stAvg:
                // Without rows an average stays "--", while a count shows 0 and a sum is formatted
                // from 0.
                if (!FRows.empty()) out[i] = foot->FormatValue(QVariant(DoAvg(col->PropName)));
                break;
            case stMin:
                out[i] = foot->FormatValue(DoMin(col->PropName));
                break;
            case stMax:
                out[i] = foot->FormatValue(DoMax(col->PropName));
                break;
            default:
                break;
        }
    }
    if (sumColumns.empty()) return out;
    const std::vector<long double> sums = Sums(sumProps);
    for (size_t c = 0; c < sumColumns.size(); ++c) {
        const int i = sumColumns[c];
        out[i] = FColumns.GetColumn(i)->GetFooterColumn()->FormatValue(
            QVariant(static_cast<double>(sums[c])));
    }
    return out;
}

std::vector<long double> TVSTDataSummary::Sums(const std::vector<std::string>& props) {
    const std::vector<TSumReader> readers = FValues.SumReaders(props);
    // Amounts add up in long double so that 100000 cents stay exact.
    std::vector<long double> sums(props.size(), 0);
    // Row by row: a row's objects are read for all columns while they are at hand.
    for (const TGridRow& row : FRows) {
        for (size_t c = 0; c < readers.size(); ++c) {
            // The try sits around one cell, so a reader that throws leaves its own sum unchanged
            // and the row's other columns are still added.
            try {
                sums[c] += readers[c](row.Get());
            } catch (const std::exception& e) {
                framework::DebugLogError("[TVSTDataSummary.DoSum]字段[" + props[c] + "]" +
                                         e.what());
            }
        }
    }
    return sums;
}

double TVSTDataSummary::DoSum(const QString& prop) {
    return static_cast<double>(Sums({prop.toStdString()}).front());
}

double TVSTDataSummary::DoAvg(const QString& prop) {
    // Divides by the number of rows, not of values added: 10, 20 and a skipped row give 30 / 3 =
    // 10.
    return FRows.empty() ? 0 : DoSum(prop) / static_cast<double>(FRows.size());
}

QVariant TVSTDataSummary::Extreme(const QString& prop, int sign) {
    const std::string name = prop.toStdString();
    QVariant best;
    bool first = true;
    for (const TGridRow& row : FRows) {
        QVariant v = FValues.GetValue(row.Get(), name);
        if (IsNull(v)) continue;
        try {
            // Equal values keep the earlier row's. For the minimum of 5, 3, 3 the 5 is taken
            // unconditionally, the first 3 compares as -1 and replaces it, and the second compares
            // as 0.
            if (first || CompareVariants(v, best) == sign) best = v;
            first = false;
        } catch (const std::exception& e) {
            framework::DebugLogError("[TVSTDataSummary.DoMinMax]字段[" + name + "]" + e.what());
        }
    }
    return best;
}

QVariant TVSTDataSummary::DoMin(const QString& prop) { return Extreme(prop, -1); }
QVariant TVSTDataSummary::DoMax(const QString& prop) { return Extreme(prop, 1); }

}  // namespace viewlib
