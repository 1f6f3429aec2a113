#include "viewlib/grid/Summary.h"

#include "framework/f_Debug.h"
#include "viewlib/grid/Values.h"

namespace viewlib {

std::vector<QString> TVSTDataSummary::Calculate(const TSummaryHandler& onSummary) {
    std::vector<QString> out(FColumns.Count(), QStringLiteral("--"));
    for (int i = 0; i < FColumns.Count(); ++i) {
        TVSTColumn* col = FColumns.GetColumn(i);
        TVSTFooterColumn* foot = col->GetFooterColumn();
        if (foot->SummaryType() == stNone) continue;
        if (onSummary) {
            QVariant value;
            bool handled = false;
            onSummary(foot, value, handled);
            if (handled) {
                out[i] = foot->FormatValue(value);
                continue;
            }
        }
        switch (foot->SummaryType()) {
            case stSum:
                out[i] = foot->FormatValue(QVariant(DoSum(col->PropName)));
                break;
            case stCount:
                out[i] = foot->FormatValue(QVariant(qlonglong(FRows.size())));
                break;
            case stAvg:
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
    return out;
}

double TVSTDataSummary::DoSum(const QString& prop) {
    const std::string name = prop.toStdString();
    const TSumReader read = FValues.SumReader(name);
    // Amounts add up in long double so that 100000 cents stay exact.
    long double sum = 0;
    for (const TGridRow& row : FRows) {
        try {
            sum += read(row.Get());
        } catch (const std::exception& e) {
            framework::DebugLogError("[TVSTDataSummary.DoSum]字段[" + name + "]" + e.what());
        }
    }
    return static_cast<double>(sum);
}

double TVSTDataSummary::DoAvg(const QString& prop) {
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
