/*
 * Decides whether a month's data still has to be declared or paid and shows the user at most one
 * reminder per call. ShowWSBCGWJKCGTX asks HasSDYFData whether the agent has data for the month,
 * then Declared and IsSDYFPaid how far it has come, and hands the fitting text to RemindOnce.
 * RemindOnce stores a row in YWTX for each agent, month and reminder code, and that row keeps the
 * same reminder from appearing again. Standard exceptions from these steps end in the log, not at
 * the caller.
 */
#include "adminview/mainview/Reminders.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <exception>
#include <optional>
#include <string>

#include "dbgate/IDBCommand.h"
#include "dbgate/IDBQuery.h"
#include <cctype>
#include <stdexcept>

namespace adminview {

namespace {

constexpr const char* SqlRestricted = "SELECT 1 FROM XSGZRSDB WHERE KJYWRID = ? AND SDYF = ?";
constexpr const char* SqlVoucher = "SELECT DYCS FROM YHDJKPZXXB WHERE KJYWRID = ? AND WYSBH = ?";
constexpr const char* SqlShown =
    "SELECT YWTXZ FROM YWTX WHERE KJYWRID = ? AND SDYF = ? AND YWTXM = ?";
constexpr const char* SqlInsert =
    "INSERT INTO YWTX(KJYWRID, SDYF, YWTXM, YWTXZ, GXSJ) VALUES(?, ?, ?, ?, ?)";

// A table name the report service gives goes into a statement only when it is a plain name.
bool PlainName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    // The cast matters because isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 0x7F.
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

struct TMonthData {
    bool Income = false;
    bool Restricted = false;
};

// Nothing when a statement failed: there is nothing to remind of.
std::optional<TMonthData> HasSDYFData(IMainViewWorld& world, dbgate::IDBMechanism& db,
                                      int64_t agent, const std::string& month) {
    auto query = db.NewQuery();
    query->SetSQL(SqlRestricted);
    query->SetParam(0, agent);
    query->SetParam(1, month);
    if (!query->Open()) {
        world.Log("[TDKDJManager.HasSDYFData]" + query->GetLastError());
        return std::nullopt;
    }
    TMonthData data;
    if (!query->Eof()) {
        data.Restricted = true;
        // A hit here ends the search with Income still false, so the caller then looks only at the
        // restricted-shares declaration.
        return data;
    }
    for (const auto& manager : world.ReportManage()->ItemManagers()) {
        const std::string table = manager->TableName();
        // A table name cannot be bound as a parameter and has to be joined into the SQL text,
        // hence this test. A rejected name ends the loop with both flags false, which means no
        // reminder.
        if (!PlainName(table)) {
            world.Log("[TDKDJManager.HasSDYFData]表名不合法：" + table);
            break;
        }
        auto count = db.NewQuery();
        count->SetSQL("SELECT COUNT(SDXM) AS cn FROM " + table + " WHERE KJYWRID = ? AND SDYF = ?");
        count->SetParam(0, agent);
        count->SetParam(1, month);
        if (!count->Open()) {
            world.Log("[TDKDJManager.HasSDYFData]" + count->GetLastError());
            break;
        }
        // One table with a counted row is enough, so the remaining ones are not queried.
        // COUNT(SDXM) leaves out rows where SDXM is null.
        if (!count->Eof() && count->GetRecord()->Field(0)->AsInteger() > 0) {
            data.Income = true;
            break;
        }
    }
    return data;
}

// A missing record counts as not declared, as does any process state other than 3.
bool Declared(zedur::ISBInfo& info, const std::string& month, const char* kind) {
    auto record = info.FindDeclare(month, kind);
    return record && record->ProcessState() == 3;
}

// Every existing record of the month is paid: its payment state says so or its voucher was
// printed. True when none exists.
bool IsSDYFPaid(zedur::ISBInfo& info, dbgate::IDBMechanism& db, int64_t agent,
                const std::string& month) {
    for (const char* kind : {zedur::KindWithholding, zedur::KindRestrictedShares,
                             zedur::KindSpecificIndustry}) {
        auto record = info.FindDeclare(month, kind);
        if (!record) continue;
        const int32_t state = record->PayState();
        // These two states settle the record without a query. For another state the voucher's
        // print count decides: state 0 with a DYCS of 2 counts as paid, while no row, a count of 0
        // or a failed query makes the whole month unpaid.
        if (state == 1 || state == 3) continue;
        auto voucher = db.NewQuery();
        voucher->SetSQL(SqlVoucher);
        voucher->SetParam(0, agent);
        voucher->SetParam(1, record->WYSBH());
        if (voucher->Open() && !voucher->Eof() && voucher->GetRecord()->Field(0)->AsInteger() > 0)
            continue;
        return false;
    }
    return true;
}

// Shows `text` and remembers the reminder unless it was shown before; the check and the row
// are one transaction.
void RemindOnce(IMainViewWorld& world, dbgate::IDBMechanism& db, int64_t agent,
                const std::string& month, const char* code, const std::string& text) {
    // Stands before the try because a transaction that did not start needs no rollback.
    if (!db.StartTransaction()) throw std::runtime_error(db.GetLastError());
    try {
        auto shown = db.NewQuery();
        shown->SetSQL(SqlShown);
        shown->SetParam(0, agent);
        shown->SetParam(1, month);
        shown->SetParam(2, std::string(code));
        if (!shown->Open()) throw std::runtime_error(shown->GetLastError());
        // Goes through every matching row, since only the value "1" marks the reminder as shown;
        // rows with another value do not hold it back.
        for (; !shown->Eof(); shown->Next())
            if (shown->GetRecord()->Field(0)->AsString() == "1") {
                db.Rollback();
                return;
            }
        auto insert = db.NewCommand();
        insert->SetSQL(SqlInsert);
        insert->SetParam(0, agent);
        insert->SetParam(1, month);
        insert->SetParam(2, std::string(code));
        insert->SetParam(3, std::string("1"));
        // The date comes from the world's Today and the time of day from the local clock.
        insert->SetParam(4, QDateTime(world.Today(), QTime::currentTime())
                                .toString("yyyy-MM-dd hh:mm:ss")
                                .toStdString());
        if (!insert->Execute()) throw std::runtime_error(insert->GetLastError());
        if (!db.Commit()) throw std::runtime_error(db.GetLastError());
    } catch (...) {
        // A failed step may already have ended the transaction, so it is rolled back only if still
        // open; the error then goes on to the caller.
        if (db.InTransaction()) db.Rollback();
        throw;
    }
    // Comes after the commit, so the transaction is not held open while the user reads. If storing
    // the row fails, the text is not shown at all.
    world.ShowMessage(text);
}

}  // namespace

void ShowWSBCGWJKCGTX(IMainViewWorld& world, std::string_view monthText) {
    world.Enter("TDKDJManager.ShowWSBCGWJKCGTX");
    try {
        const std::string month(monthText);
        zedur::TZedurAgent agent;
        auto db = world.MainConnection();
        auto info = world.SBInfo();
        // Without a logged-in agent, a connection or the declaration service nothing is checked,
        // and no error is raised.
        if (world.Agent(agent) && db && info) {
            const std::optional<TMonthData> data = HasSDYFData(world, *db, agent.Id, month);
            if (data && (data->Income || data->Restricted)) {
                // A kind without data counts as declared. With income only, the withholding record
                // alone decides, and it must be in state 3.
                const bool declared =
                    (!data->Income || Declared(*info, month, zedur::KindWithholding)) &&
                    (!data->Restricted || Declared(*info, month, zedur::KindRestrictedShares));
                // Turns "202402" into "2024年02月" for the text; the queries keep using the
                // six-digit form.
                const QString shown =
                    QDate::fromString(QString::fromStdString(month), "yyyyMM").toString("yyyy年MM月");
                const std::string head = TextUnpaidBefore + shown.toStdString();
                if (declared) {
                    // Payment is looked at only once everything is declared. The two reminders
                    // have their own codes, so a month can bring the undeclared one first and the
                    // unpaid one in a later call.
                    if (!IsSDYFPaid(*info, *db, agent.Id, month))
                        RemindOnce(world, *db, agent.Id, month, ReminderUnpaid,
                                   head + TextUnpaidAfter);
                } else {
                    RemindOnce(world, *db, agent.Id, month, ReminderUndeclared,
                               head + TextUndeclaredAfter);
                }
            }
        }
    } catch (const std::exception& e) {
        world.Log(std::string("[TDKDJManager.ShowWSBCGWJKCGTX]") + e.what());
    }
    world.Leave("TDKDJManager.ShowWSBCGWJKCGTX");
}

// The default for each world; it passes itself on, so the reminder uses that world's services,
// messages and log.
void IMainViewWorld::ShowReminders(std::string_view month) { ShowWSBCGWJKCGTX(*this, month); }

}  // namespace adminview
