#pragma once

#include <QVariant>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/BusinessObject.h"

namespace viewlib {

// Reads and writes a row's property by name for a grid: to show a cell, compare two rows and sum
// a column. Views that show rows of their own kind supply their own implementation.
// The number a row adds to the sum of a column (see IPropValueObject::SumReader).
using TSumReader = std::function<double(framework::IBusinessObject* row)>;

class IPropValueObject {
public:
    virtual ~IPropValueObject() = default;
    // Null when the row has no such property or it cannot be read; never throws.
    virtual QVariant GetValue(framework::IBusinessObject* row, std::string_view prop) = 0;
    // The reader of what each row adds to the sum of a column, the name resolved once rather
    // than for every row. The default adds GetValue's number, for a Null value the row's
    // property text; rtl::EConvertError for a value that is not a number.
    virtual TSumReader SumReader(std::string_view prop);
    // The readers of several columns for one pass over the rows, in the order of `props`; the
    // rows must not change while these readers live. The default gives each its SumReader.
    virtual std::vector<TSumReader> SumReaders(const std::vector<std::string>& props);
    // A missing or read-only property is left alone.
    // Throws rtl::EConvertError or rtl::ERangeError when the value does not fit the property.
    virtual void SetValue(framework::IBusinessObject* row, std::string_view prop,
                          const QVariant& value) = 0;
};

// Over the published properties of business objects: integers, enumerations and sets as their
// ordinal (a Boolean gives 0 or 1), texts as QString, floats as double, amounts as
// rtl::Currency, "TDate" as the date alone and "TDateTime" with its time as QDateTime, "TTime"
// as double, object and interface references as the address (read only), variants as they are.
class TPropValueObject : public IPropValueObject {
public:
    QVariant GetValue(framework::IBusinessObject* row, std::string_view prop) override;
    // The property looked up once for each class of row; a class derived from this one reads
    // through its GetValue unless it gives its own reader.
    TSumReader SumReader(std::string_view prop) override;
    void SetValue(framework::IBusinessObject* row, std::string_view prop,
                  const QVariant& value) override;
};

// Over the rows' property texts by name: every value is text, and a value written is its text.
class TBusinessValueObject : public IPropValueObject {
public:
    QVariant GetValue(framework::IBusinessObject* row, std::string_view prop) override;
    void SetValue(framework::IBusinessObject* row, std::string_view prop,
                  const QVariant& value) override;
};

}  // namespace viewlib
