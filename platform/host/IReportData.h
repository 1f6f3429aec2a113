#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The data a report prints: named fields and one record per printed row, handed to the host's
// report printer (IPlatformManager::PrintReport) by value.
namespace host {

enum class TReportFieldKind : int32_t { String = 0, Float = 1, Date = 2 };

struct TReportField {
    std::string Name;
    TReportFieldKind Kind = TReportFieldKind::String;
    // Characters of a string field.
    int32_t Size = 0;
};

// A value of its field's kind: Text for a string field, Number for a float field and for a date
// field (days since 1899-12-30; 0 is no date).
struct TReportValue {
    std::string Text;
    double Number = 0;
};

struct TReportData {
    std::vector<TReportField> Fields;
    // Each record holds one value per field, in field order.
    std::vector<std::vector<TReportValue>> Records;
};

}  // namespace host
