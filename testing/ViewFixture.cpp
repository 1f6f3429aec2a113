/*
 * Builds a fixed list of 20 persons in memory and writes it to a database as one company's data
 * for the month 201903. The list is made once and shared, so both store methods walk the same
 * persons in the same order and derive sexes, dates and states from a person's id or position.
 * Store has to run first, because StoreDeductions updates person rows that Store inserted. Every
 * statement is run through one helper, which ends the filling with an exception at the first
 * failure.
 */
#include "testing/ViewFixture.h"

#include <stdexcept>

#include "dbgate/IDBCommand.h"
#include "rtl/Currency.h"

namespace testsupport {

// The weighted digit sum modulo 11 picks the character from the table. For 11010519850314101 the
// sum is 182, 182 % 11 is 6 and the result is '6'. The input must hold digits only; a shorter text
// is summed as far as it goes, without an error.
char IdCheckChar(const std::string& first17) {
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (size_t i = 0; i < 17 && i < first17.size(); ++i) sum += (first17[i] - '0') * weights[i];
    return "10X98765432"[sum % 11];
}

namespace {
// Adding 100 gives the sequence its three digits: 1 becomes 101, 20 becomes 120. The last of them
// lands at index 16 of the id, where Store reads the sex from it.
std::string Id(const std::string& area, const std::string& birth, int seq) {
    std::string first17 = area + birth + std::to_string(100 + seq).substr(0, 3);
    return first17 + IdCheckChar(first17);
}

// Binds the values to the question marks in order, from index 0. A command is reused for person
// after person, so the previous parameters are cleared first.
void Exec(dbgate::IDBCommand& cmd, const std::vector<dbgate::DBParam>& values) {
    cmd.ClearParams();
    for (size_t i = 0; i < values.size(); ++i) cmd.SetParam(static_cast<int32_t>(i), values[i]);
    if (!cmd.Execute()) throw std::runtime_error("view fixture: " + cmd.GetLastError());
}

// The raw value counts ten-thousandths: 12345 cents become 1234500 raw, which is 123.45.
rtl::Currency Cents(int64_t cents) { return rtl::Currency::FromRaw(cents * 100); }
}  // namespace

const std::vector<TViewPerson>& TViewFixture::Persons() {
    static const std::vector<TViewPerson> persons = [] {
        const char* names[20] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨磊", "赵敏",
                                 "黄晓明", "周杰", "吴婷", "徐强", "孙丽", "马超", "朱琳",
                                 "胡斌", "郭靖", "何雪", "林峰", "高翔", "罗欣怡"};
        const char* births[20] = {"19850314", "19900721", "19880105", "19921130", "19870609",
                                  "19791224", "19950218", "19830827", "19910412", "19940903",
                                  "19760516", "19890128", "19930707", "19860319", "19811011",
                                  "19970622", "19840204", "19900930", "19780815", "19960101"};
        std::vector<TViewPerson> list;
        for (int i = 0; i < 20; ++i) {
            TViewPerson p;
            p.NSRID = "V" + std::string(i < 9 ? "0" : "") + std::to_string(i + 1);
            p.Name = names[i];
            p.Id = Id(i % 2 ? "310115" : "110105", births[i], i + 1);
            // The last term varies the cents: i = 3 gives 800000 + 370368 + 11 = 1170379, or
            // 11703.79.
            p.WageCents = 800000 + i * 123456 + (i * 37) % 100;
            p.HealthCents = i % 7 == 3 ? 20000 : 0;
            p.ReductionCents = i % 9 == 4 ? 12345 : 0;
            list.push_back(p);
        }
        return list;
    }();
    return persons;
}

void TViewFixture::Store(dbgate::IDBMechanism& db) {
    auto company = db.NewCommand();
    company->SetSQL("INSERT OR IGNORE INTO KJYWRXXB (KJYWRID, KJYWRBM, NSRSBH, KJYWRMC) "
                    "VALUES (?, ?, ?, ?)");
    Exec(*company, {Agent, "A7", CompanyTaxNumber, CompanyName});
    auto person = db.NewCommand();
    person->SetSQL(
        "INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, XM, GJ, XB, CSNY, GXSJ, ZZRDJXH) "
        "VALUES (?, ?, 201, ?, ?, '156', ?, ?, '2019-03-01 08:00:00', ?)");
    auto change = db.NewCommand();
    change->SetSQL(
        "INSERT INTO NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) "
        "VALUES (?, ?, '201801', '999999', 1, 0)");
    auto wage = db.NewCommand();
    wage->SetSQL(
        "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, QSRQ, ZZRQ, SRE, SYJKBX, JMSE) "
        "VALUES (?, ?, ?, '0101', '2019-03-01', '2019-03-31', ?, ?, ?)");
    auto reduction = db.NewCommand();
    reduction->SetSQL(
        "INSERT INTO Ulv_YKYJ_JMMXB (KJYWRID, NSRID, SDYF, SDXM, JMSX, JMXZ, JMJE, JMFS, SJLY) "
        "VALUES (?, ?, ?, '0101', 'A01', 'X1', ?, 1, 0)");
    int64_t totalCents = 0;
    for (const TViewPerson& p : Persons()) {
        totalCents += p.WageCents;
        const std::string birth = p.Id.substr(6, 4) + "-" + p.Id.substr(10, 2) + "-" +
                                  p.Id.substr(12, 2);
        // An odd 17th digit gives 1, an even one 2, so the persons alternate, starting with 1.
        const int sex = (p.Id[16] - '0') % 2 ? 1 : 2;
        Exec(*person, {Agent, p.NSRID, p.Id, p.Name, sex, birth, "D" + p.NSRID});
        Exec(*change, {Agent, p.NSRID});
        Exec(*wage, {Agent, p.NSRID, Month, Cents(p.WageCents), Cents(p.HealthCents),
                     Cents(p.ReductionCents)});
        if (p.ReductionCents) Exec(*reduction, {Agent, p.NSRID, Month, Cents(p.ReductionCents)});
    }
    // The declaration summary of the wage item, as the wage manager keeps it after saving.
    auto summary = db.NewCommand();
    summary->SetSQL("INSERT OR REPLACE INTO Ulv_YKYJ_SBCB (KJYWRID, SDYF, SDXM, KJYF, SBRS, SBRC, "
                    "SRE, GXBZ) VALUES (?, ?, '0101', ?, ?, ?, ?, 0)");
    // Each person has exactly one wage row, so the count of 20 serves both SBRS and SBRC.
    const int32_t count = static_cast<int32_t>(Persons().size());
    Exec(*summary, {Agent, Month, Month, count, count, Cents(totalCents)});
}

void TViewFixture::StoreDeductions(dbgate::IDBMechanism& db) {
    auto number = db.NewCommand();
    number->SetSQL("UPDATE NSRJCXXZB SET GH = ? WHERE KJYWRID = ? AND NSRID = ?");
    const char* tables[] = {"Ulv_ZXFJKC_JXJYZB",   "Ulv_ZXFJKC_ZFZJZCZB", "Ulv_ZXFJKC_ZNJYZB",
                            "Ulv_ZXFJKC_DBYLZB",   "Ulv_ZXFJKC_ZFDKZCZB", "Ulv_ZXFJKC_SYLRZB"};
    const auto& persons = Persons();
    for (size_t i = 0; i < persons.size(); ++i)
        Exec(*number, {"E" + std::to_string(i + 1), Agent, persons[i].NSRID});
    for (const char* table : tables) {
        auto record = db.NewCommand();
        record->SetSQL(std::string("INSERT INTO ") + table +
                       " (KJYWRID, NSRID, ND, SDYF, SBZT, FKXX, GXSJ) VALUES (?, ?, '2019', ?, ?, "
                       "?, ?)");
        for (size_t i = 0; i < persons.size(); ++i) {
            // Twenty persons over four states give five records of each state in every table.
            const int32_t state = static_cast<int32_t>(i % 4);
            const std::string feedback =
                state == 2 ? "报送成功" : state == 3 ? FailedFeedback : "";
            const std::string time = "2019-03-" + std::string(i < 9 ? "0" : "") +
                                     std::to_string(i + 1) + " 09:30:00";
            Exec(*record, {Agent, persons[i].NSRID, Month, state, feedback, time});
        }
    }
    // The last person left the company in February.
    auto left = db.NewCommand();
    // Ends the open period at 201901 so that it does not overlap the row added below from 201902;
    // the fixture's month 201903 then falls under the new row alone.
    left->SetSQL("UPDATE NSRJCXXBDB SET BDYF = '201901' WHERE KJYWRID = ? AND NSRID = ?");
    Exec(*left, {Agent, persons.back().NSRID});
    auto change = db.NewCommand();
    change->SetSQL("INSERT INTO NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) "
                   "VALUES (?, ?, '201902', '999999', 1, 1)");
    Exec(*change, {Agent, persons.back().NSRID});
}

}  // namespace testsupport
