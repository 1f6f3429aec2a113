#pragma once

#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"

// The checks a month's rows must pass before the month may be declared. The declaration
// manager's CanDeclare makes one checker, runs every check in slot order, reads the text of
// GetLastError after each failing one and releases the checker.
namespace withholdcore {

// Internal to this library: no other plug-in asks for it, its identifier only lets the handle
// find it. Every check answers true when it passes; a failing check leaves its user-readable
// text in GetLastError (code 1; 1000001 when an exception stopped it) and a check that could not
// run (a failed query) fails with its reason, it never passes. A later failing check replaces the
// text of an earlier one. Checks read the current month and the database afresh at every call.
struct IYKYJDeclareDataChecker : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{6B1C0E52-3D7A-4F0B-9E41-2A8C5D7F10E3}")
    virtual rtl::Ref<framework::IErrorInfo> GetLastError() = 0;
    // Wage rows: no person in an abnormal state, every row calculated since its last change,
    // every person submitted.
    virtual bool CheckWage() = 0;
    // Labour remuneration rows, the same checks.
    virtual bool CheckLabor() = 0;
    // Authors' remuneration rows, the same checks.
    virtual bool CheckRoyalty() = 0;
    // Royalty-fee rows, the same checks.
    virtual bool CheckFranchise() = 0;
    // The tags of the month's oldest 50 wage rows: a row written around the wage manager fails.
    virtual bool DoCheckWYID() = 0;
    // Annual bonus rows: nothing to check.
    virtual bool CheckQNJ() = 0;
    // Annuity rows: nothing to check.
    virtual bool CheckNJLQ() = 0;

protected:
    ~IYKYJDeclareDataChecker() = default;
};

// A new checker over the category manager's item managers and declaration manager, the person
// manager and the main connection, all reached through the accessors at each check.
rtl::Ref<IYKYJDeclareDataChecker> NewDeclareDataChecker();

}  // namespace withholdcore
