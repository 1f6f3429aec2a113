#pragma once

#include <string>
#include <string_view>

#include "rtl/Interface.h"

// Table operations that the company services run on the main connection.
namespace framework {

// Changing large tables in blocks of key values, keeping name and value pairs in the parameter
// table CSB, and file and object names made from the current withholding agent. No operation
// raises: failures are answered by the result (and ErrMsg) and logged.
//
// Table names must be plain identifiers. A Where or SetClause text is a fragment of SQL written
// by the calling code (values in it quoted with FormatSQL's "%q"); it never carries user text
// as it is.
struct IBusinFuncs : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{6C103552-7B0B-4634-A83D-9F1003905F2B}")
    // The client's temporary folder + "<prefix>_<agent's KJYWRBM>_<file stamp>" + suffix.
    virtual std::string MakeFileName(std::string_view prefix, std::string_view suffix) = 0;
    // Stores the value of a parameter: kind and name are trimmed and upper-cased (both must be
    // left non-empty), value and remark trimmed; an existing row is updated, else one is added,
    // with the time of saving. False when the database has no table CSB or a statement fails.
    virtual bool UpdateDKDJCSB(std::string_view cslx, std::string_view csm, std::string_view csz,
                               std::string_view bz) = 0;
    // Deletes the rows of `table` that `where` selects (all rows for an empty text), in blocks
    // of the configured block size of key values, all blocks in one transaction: on false
    // nothing was deleted and errMsg says why.
    virtual bool BlockDeleteTable(std::string_view table, std::string_view where,
                                  std::string& errMsg) = 0;
    // The same for "UPDATE <table> SET <setClause>".
    virtual bool BlockUpdateTable(std::string_view table, std::string_view setClause,
                                  std::string_view where, std::string& errMsg) = 0;
    // The key the blocks are cut by: "ROWID" on SQLite, else "ID" when the table has that field,
    // else empty (the statement then runs once over the whole table).
    virtual std::string GetKeyField(std::string_view table) = 0;
    // "<agent's KJYWRBM>_" + the text with every character that cannot stand in an identifier
    // replaced by "_".
    virtual std::string MakeObjectName(std::string_view text) = 0;

protected:
    ~IBusinFuncs() = default;
};

}  // namespace framework
