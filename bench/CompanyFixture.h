#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "dbgate/IDBMechanism.h"
#include "rtl/Currency.h"
#include "rtl/Format.h"
#include "svclib/BaseFuncs.h"

// One company's month as the benchmarks hold it, made the same way in every benchmark: persons
// with Chinese names of two and three characters and resident identity numbers with their check
// character (one in fifty from abroad with a passport), a few entering in the month or in
// February, wage rows with cents and monthly special additional deductions, and the
// previous-period figures of every person who worked here before the month (the month is March).
// Everything follows from the person's position, so a benchmark can rebuild any row without
// keeping them.
namespace benchfixture {

inline constexpr int32_t Agent = 7;
inline constexpr const char* Month = "201903";
inline constexpr int32_t MonthOfYear = 3;

// The number of persons: ULV_BENCH_ROWS for the scaling runs, else `fallback`.
inline int32_t RowsFromEnv(int32_t fallback) {
    const char* text = std::getenv("ULV_BENCH_ROWS");
    const long value = text ? std::strtol(text, nullptr, 10) : 0;
    return value > 0 && value <= 5000000 ? static_cast<int32_t>(value) : fallback;
}

struct TPerson {
    std::string NSRID, GH, XM, ZZLX, ZZLXName, ZZHM, GJ, Birth, Start;
    int32_t XB = 1;
    bool Abroad = false;
    // Months of this year worked here before the income month: 2, 1 (entered in February) or 0
    // (entered in the month).
    int32_t MonthsBefore = MonthOfYear - 1;
};

// One month's wage row of a person; the deductions are the month's, the special additional
// deductions also as this year's cumulative figures.
struct TWage {
    rtl::Currency SRE, MSSD, JBYLAOBXF, JBYLBXF, SYBXF, ZFGJJ, ZNJYZC, SYLRZC, ZFDKLXZC, JXJYZC,
        YKJSE;
    rtl::Currency BQZXKCHJ() const { return JBYLAOBXF + JBYLBXF + SYBXF + ZFGJJ; }
    rtl::Currency BQZXFJKCHJ() const { return ZNJYZC + SYLRZC + ZFDKLXZC + JXJYZC; }
};

inline std::string PersonId(int32_t i) { return rtl::Format("N%07d", {i}); }

inline TPerson PersonAt(int32_t i) {
    static const char* surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周",
                                     "徐", "孙", "马", "朱", "胡", "郭", "何", "林", "罗", "高",
                                     "欧阳", "司马"};
    static const char* given[] = {"伟", "芳", "娜", "秀", "敏", "静", "丽", "强", "磊", "军",
                                  "洋", "勇", "艳", "杰", "娟", "涛", "明", "超", "霞", "平",
                                  "刚", "桂", "英", "华", "建", "文", "玲", "红", "宇", "鑫"};
    static const char* latin[] = {"SMITH JOHN", "MÜLLER ANNA", "TANAKA YUKI", "KIM MINJUN",
                                  "DUPONT MARIE"};
    TPerson p;
    p.NSRID = PersonId(i);
    p.GH = rtl::Format("G%06d", {i});
    p.Abroad = i % 50 == 7;
    if (i % 100 == 3) p.MonthsBefore = 0;
    if (i % 100 == 53) p.MonthsBefore = 1;
    p.Start = p.MonthsBefore == 0   ? "2019-03-11"
              : p.MonthsBefore == 1 ? "2019-02-01"
                                    : rtl::Format("%d-%02d-01", {2008 + i % 11, 1 + i % 12});
    // Day 1 to 28 of a month, so every date exists; the sequence's last digit tells the sex.
    const int32_t day = (i / 1000) % 3360;
    const int32_t year = 1965 + day / 336, month = 1 + day / 28 % 12, dom = 1 + day % 28;
    const int32_t sequence = i % 1000;
    p.XB = sequence % 2 == 1 ? 1 : 2;
    p.Birth = rtl::Format("%d-%02d-%02d", {year, month, dom});
    if (p.Abroad) {
        p.XM = rtl::Format("%s %d", {std::string(latin[i % 5]), i});
        p.ZZLX = "208";
        p.ZZLXName = "外国护照";
        p.ZZHM = rtl::Format("E%08d", {i});
        p.GJ = "840";
        return p;
    }
    // Two characters for most, three for one in three, a double surname now and then.
    p.XM = std::string(surnames[i % 22]) + given[i / 22 % 30];
    if (i % 3 == 0) p.XM += given[i / 660 % 30];
    p.ZZLX = "201";
    p.ZZLXName = "居民身份证";
    static const char* regions[] = {"110105", "310104", "440305", "510107", "330106"};
    const std::string fifteen =
        rtl::Format("%s%02d%02d%02d%03d",
                    {std::string(regions[i / 3360000 % 5]), year % 100, month, dom, sequence});
    p.ZZHM = svclib::TBaseFuncs().SFZ15To18(fifteen);
    p.GJ = "156";
    return p;
}

inline rtl::Currency Cents(int64_t cents) { return rtl::Currency::FromRaw(cents * 100); }

inline TWage WageAt(int32_t i) {
    TWage w;
    // 5000.00 to 49999.99 a month, with cents.
    const int64_t base = 500000 + (int64_t{i} * 7919 % 4500000);
    w.SRE = Cents(base);
    w.MSSD = Cents(i % 7 == 0 ? 20000 : 0);
    // Insurance from the base, capped as the city caps it; the housing fund at 7 to 12 %.
    const int64_t insured = base < 3000000 ? base : 3000000;
    w.JBYLAOBXF = Cents(insured * 8 / 100);
    w.JBYLBXF = Cents(insured * 2 / 100 + 300);
    w.SYBXF = Cents(insured / 200);
    w.ZFGJJ = Cents(insured * (7 + i % 6) / 100);
    w.ZNJYZC = Cents(i % 3 == 0 ? 100000 : i % 3 == 1 ? 200000 : 0);
    w.SYLRZC = Cents(i % 4 == 0 ? 200000 : i % 4 == 1 ? 100000 : 0);
    w.ZFDKLXZC = Cents(i % 5 == 0 ? 100000 : 0);
    w.JXJYZC = Cents(i % 11 == 0 ? 40000 : 0);
    w.YKJSE = Cents(base * 3 / 100);
    return w;
}

// Months of this year's special additional deductions up to the income month.
inline int32_t DeductedMonths(const TPerson& p) { return p.MonthsBefore + 1; }

// A sqlite statement run for every person of [0, count) inside one transaction; `bind` sets its
// values.
template <class Bind>
void ForEachPerson(dbgate::IDBMechanism& db, int32_t count, const char* sql, Bind bind) {
    auto command = db.NewCommand();
    command->SetSQL(sql);
    for (int32_t i = 0; i < count; ++i) {
        command->ClearParams();
        if (!bind(*command, i)) continue;
        if (!command->Execute()) std::abort();
    }
}

// The persons with their change rows (and the attached row of those from abroad).
inline void StorePersons(dbgate::IDBMechanism& db, int32_t count) {
    if (!db.StartTransaction()) std::abort();
    ForEachPerson(
        db, count,
        "INSERT INTO NSRJCXXZB (KJYWRID, NSRID, ZZLX, ZZHM, NSRSBH, GH, XM, GJ, XB, CSNY, LXDH, "
        "GXBZ, GXSJ, SFJWRY, RZSGRQ, RZZT, SBZT, DZYX, LXDZ, LXDZ_SHENG, LXDZ_SHI, LXDZ_QX, "
        "DZTXFS, HJSZD_SHENG, HJSZD_SHI, HJSZD_XXDZ, GRTZBL, ZW) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, 1, '2019-03-01 08:00:00', ?, ?, 2, 2, ?, ?, '11', '1101', '110105', '40', "
        "'12', '1201', '和平区南京路88号', 0, 0)",
        [](dbgate::IDBCommand& c, int32_t i) {
            const TPerson p = PersonAt(i);
            c.SetParam(0, Agent);
            c.SetParam(1, p.NSRID);
            c.SetParam(2, p.ZZLX);
            c.SetParam(3, p.ZZHM);
            c.SetParam(4, p.ZZHM);
            c.SetParam(5, p.GH);
            c.SetParam(6, p.XM);
            c.SetParam(7, p.GJ);
            c.SetParam(8, p.XB);
            c.SetParam(9, p.Birth);
            c.SetParam(10, rtl::Format("139%08d", {i}));
            c.SetParam(11, p.Abroad ? 1 : 0);
            c.SetParam(12, p.Start);
            c.SetParam(13, rtl::Format("staff%d@example.cn", {i}));
            c.SetParam(14, rtl::Format("朝阳区建国路%d号院%d号楼", {1 + i % 300, 1 + i % 17}));
            return true;
        });
    ForEachPerson(db, count,
                  "INSERT INTO NSRJCXXFB (KJYWRID, NSRID, XMZW, YJLJSJ, CSD, SCRJSJ) VALUES (?, ?, "
                  "'外籍员工', '2025-01-01', '840', '2015-03-01')",
                  [](dbgate::IDBCommand& c, int32_t i) {
                      if (i % 50 != 7) return false;
                      c.SetParam(0, Agent);
                      c.SetParam(1, PersonId(i));
                      return true;
                  });
    ForEachPerson(db, count,
                  "INSERT INTO NSRJCXXBDB (KJYWRID, NSRID, SDYF, BDYF, SFGY, NSRZT) VALUES "
                  "(?, ?, ?, '999999', 1, 0)",
                  [](dbgate::IDBCommand& c, int32_t i) {
                      const TPerson p = PersonAt(i);
                      c.SetParam(0, Agent);
                      c.SetParam(1, p.NSRID);
                      c.SetParam(2, p.MonthsBefore == 0   ? "201903"
                                    : p.MonthsBefore == 1 ? "201902"
                                                          : "201801");
                      return true;
                  });
    if (!db.Commit()) std::abort();
}

// The month's wage row of every person, flagged for calculation (`changed`) or not.
inline void StoreWageRows(dbgate::IDBMechanism& db, int32_t count, bool changed) {
    if (!db.StartTransaction()) std::abort();
    ForEachPerson(
        db, count,
        "INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, WYID, QSRQ, ZZRQ, SDYF, SDXM, SRE, MSSD, "
        "JBYLAOBXF, JBYLBXF, SYBXF, ZFGJJ, BQZXKCHJ, ZNJYZC, SYLRZC, ZFDKLXZC, JXJYZC, "
        "BQZXFJKCHJ, ZNJYZCLJ, SYLRZCLJ, ZFDKLXZCLJ, JXJYZCLJ, ZXFJKCHJLJ, YKJSE, GXBZ) VALUES "
        "(?, ?, ?, '2019-03-01', '2019-03-31', ?, '0101', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
        "?, ?, ?, ?, ?, ?)",
        [changed](dbgate::IDBCommand& c, int32_t i) {
            const TPerson p = PersonAt(i);
            const TWage w = WageAt(i);
            const int64_t months = DeductedMonths(p);
            int k = 0;
            c.SetParam(k++, Agent);
            c.SetParam(k++, p.NSRID);
            c.SetParam(k++, rtl::Format("%048d", {i}));
            c.SetParam(k++, Month);
            for (rtl::Currency v : {w.SRE, w.MSSD, w.JBYLAOBXF, w.JBYLBXF, w.SYBXF, w.ZFGJJ,
                                    w.BQZXKCHJ(), w.ZNJYZC, w.SYLRZC, w.ZFDKLXZC, w.JXJYZC,
                                    w.BQZXFJKCHJ(), w.ZNJYZC * months, w.SYLRZC * months,
                                    w.ZFDKLXZC * months, w.JXJYZC * months,
                                    w.BQZXFJKCHJ() * months, w.YKJSE})
                c.SetParam(k++, v);
            c.SetParam(k++, changed ? 1 : 0);
            return true;
        });
    if (!db.Commit()) std::abort();
}

// The previous-period figures of every person who worked here before the month: the wages and
// deductions of the months before, as the tax authority adds them up.
inline void StorePrevious(dbgate::IDBMechanism& db, int32_t count) {
    if (!db.StartTransaction()) std::abort();
    ForEachPerson(
        db, count,
        "INSERT INTO Ulv_YKYJ_WYLJB (KJYWRID, SDYF, NSRID, SDXM, SRE, MSSR, ZXKC, ZXFJKC, QTKC, "
        "JMSE, YKJSE, GXBZ, ZNJYZC, SYLRZC, ZFDKLXZC, ZFZJZC, JXJYZC, ZYKCDJZE) VALUES (?, ?, ?, "
        "'0101', ?, ?, ?, ?, 0, 0, ?, 0, ?, ?, ?, 0, ?, 0)",
        [](dbgate::IDBCommand& c, int32_t i) {
            const TPerson p = PersonAt(i);
            if (p.MonthsBefore == 0) return false;
            const TWage w = WageAt(i);
            const int64_t m = p.MonthsBefore;
            int k = 0;
            c.SetParam(k++, Agent);
            c.SetParam(k++, Month);
            c.SetParam(k++, p.NSRID);
            for (rtl::Currency v : {w.SRE * m, w.MSSD * m, w.BQZXKCHJ() * m,
                                    w.BQZXFJKCHJ() * m, w.YKJSE * m, w.ZNJYZC * m,
                                    w.SYLRZC * m, w.ZFDKLXZC * m, w.JXJYZC * m})
                c.SetParam(k++, v);
            return true;
        });
    if (!db.Commit()) std::abort();
}

}  // namespace benchfixture
