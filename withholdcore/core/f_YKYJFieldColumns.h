#pragma once

#include "framework/f_FieldColumns.h"

// The withholding plug-in's names of the framework's stored-field columns.
namespace withholdcore {

namespace colform = framework::colform;
using framework::FieldColumnList;
using framework::FieldColumnNames;
using framework::FieldPlaceholders;
using framework::LoadedField;
using framework::ReadFieldColumns;
using framework::StoredField;
using framework::TFieldColumn;

}  // namespace withholdcore
