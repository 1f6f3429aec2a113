// Each kind's sheet read into rows: the data test, every check's message in order (the first
// failing one wins) and the fields derived from the cells.
#include <gtest/gtest.h>

#include <map>

#include "deductcore/sheets/f_ZXFJKCKindRows.h"
#include "deductcore/sheets/tests/SheetFixtures.h"

namespace deductview {
namespace {

using testing::Day;
using testing::SheetOf;
using testing::TCells;
using namespace testing;

// Changes is laid over a valid base sheet by With, so each case states just the cells that differ.
// Name has no effect on the outcome; it is printed when the expectation fails.
struct TMessageCase {
    const char* Name;
    TCells Changes;
    std::string Message;  // empty: the sheet reads
};

// Wraps the expected text in the line breaks that the reader puts around a message. The escapes
// stay out of the case tables, where the wording and the row number are what matter.
std::string Framed(const std::string& text) { return "\r\n" + text + "\r\n"; }

// ReadFn takes a sheet and returns the reader's Message, which lets one loop serve readers with
// different parameters and result types.
template <class ReadFn>
void ExpectMessages(const TCells& base, std::initializer_list<TMessageCase> cases, ReadFn read) {
    // Each case starts again from the unchanged base, so edits never add up from one case to the
    // next. EXPECT_EQ lets the remaining cases run after a mismatch.
    for (const auto& c : cases)
        EXPECT_EQ(read(SheetOf(With(base, c.Changes))), c.Message) << c.Name;
}

// The order of the two members matters. C++ constructs them as declared, and the constructor of
// Lookups already creates persons, which need Env to exist. Swapping them would build persons
// without their environment.
class KindRows : public ::testing::Test {
protected:
    testing::TPersonEnv Env;
    testing::TFixtureLookups Lookups;
};

// Most cases break one cell; "name before school" breaks two, to pin which message wins. An
// unknown document kind reads like an empty one, while 大学本科 has a code in the dictionary ("3") but
// is no child stage, so it counts as filled in wrongly. The base leaves J3 and K3 out, so the
// "valid" case also shows that the end dates are optional.
TEST_F(KindRows, ChildrenChecksInOrder) {
    ExpectMessages(
        ChildBase,
        {{"valid", {}, ""},
         {"name", {{"C3", ""}}, Framed("【明细行1】的【子女姓名】未填写，请检查")},
         {"name before school",
          {{"C3", ""}, {"M3", ""}},
          Framed("【明细行1】的【子女姓名】未填写，请检查")},
         {"kind", {{"D3", ""}}, Framed("【明细行1】的【身份证件类型】未填写，请检查")},
         {"unknown kind",
          {{"D3", "军官证"}},
          Framed("【明细行1】的【身份证件类型】未填写，请检查")},
         {"birth from the card", {{"F3", ""}}, ""},
         {"birth with a passport",
          {{"F3", ""}, {"D3", "中国护照"}},
          Framed("【明细行1】的【出生日期】未填写，请检查")},
         {"nationality", {{"G3", ""}}, Framed("【明细行1】的【国籍(地区)】未填写，请检查")},
         {"stage", {{"H3", ""}}, Framed("【明细行1】的【当前受教育阶段】未填写，请检查")},
         {"degree as stage",
          {{"H3", "大学本科"}},
          Framed("【明细行1】的【当前受教育阶段】填写不正确，请检查")},
         {"start", {{"I3", ""}}, Framed("【明细行1】的【受教育时间起】未填写，请检查")},
         {"country", {{"L3", ""}}, Framed("【明细行1】的【就读国家(地区)】未填写，请检查")},
         {"school", {{"M3", ""}}, Framed("【明细行1】的【就读学校名称】未填写，请检查")},
         {"ratio", {{"N3", ""}}, Framed("【明细行1】的【分配比例】未填写，请检查")},
         {"ratio with a fraction",
          {{"N3", "100.5"}},
          Framed("【明细行1】的【分配比例】填写不正确，请检查")},
         {"ratio no number",
          {{"N3", "一半"}},
          Framed("【明细行1】的【分配比例】填写不正确，请检查")},
         {"birth no date",
          {{"F3", "2015-02-30"}},
          Framed("【明细行1】的【出生日期】不正确，请检查")},
         {"start no date",
          {{"I3", "2021-13"}},
          Framed("【明细行1】的【受教育时间起】不正确，请检查")},
         {"end no date", {{"J3", "never"}}, Framed("【明细行1】的【受教育时间止】不正确，请检查")}},
        [&](const auto& sheet) { return ReadZNJYRows(sheet, Lookups).Message; });

    // Rows without a document number are passed over; the detail number follows the row.
    const auto moved = SheetOf({{"C5", "小红"},
                                {"D5", "居民身份证"},
                                {"E5", "110101201601010011"},
                                {"C3", "ignored: no number"}});
    // Details start at sheet row 3, so row 5 is detail 3 (5 - 2). Row 3 has a name but no number
    // in E3 and raises no message of its own. Row 5 passes the birth check because its identity
    // card number supplies the date, and then stops at the nationality.
    EXPECT_EQ(ReadZNJYRows(moved, Lookups).Message,
              Framed("【明细行3】的【国籍(地区)】未填写，请检查"));
    // Only the document number in column E makes the sheet count as filled. A name and a document
    // kind alone leave it without data, while any text in E20, the last row read, is enough.
    EXPECT_FALSE(HasZNJYData(SheetOf({{"C3", "小明"}, {"D3", "居民身份证"}})));
    EXPECT_TRUE(HasZNJYData(SheetOf({{"E20", "x"}})));
}

// F3 is emptied here so that the birth date has to come from the card number, and J3 and K3 are
// month texts so that their completion to a full date is covered too.
TEST_F(KindRows, ChildrenFields) {
    const auto read = ReadZNJYRows(
        SheetOf(With(ChildBase, {{"F3", ""}, {"J3", "2027-06"}, {"K3", "2030-07"}})), Lookups);
    ASSERT_TRUE(read.Ok()) << read.Message;
    ASSERT_EQ(read.Data.size(), 1u);
    const auto& row = read.Data[0];
    // The key joins name, document kind code, document number, nationality code and stage code
    // without separators: 小明 + 201 + the number + 156 + 20. A change in the order or in one code
    // changes the row's identity.
    EXPECT_EQ(row.Key,
              "小明201110101201501010019156"
              "20");
    // Digits 7 to 14 of 110101201501010019 are 20150101, which gives this date.
    EXPECT_EQ(Day(row.ZNCSNY), "2015-01-01");
    EXPECT_EQ(Day(row.SJYRQQ), "2021-09-01");
    EXPECT_EQ(Day(row.SJYRQZ), "2027-06-01");
    EXPECT_EQ(Day(row.JYZZRQ), "2030-07-01");
    // The cell holds "0.5", a share of one, and the row keeps it as a whole percentage.
    EXPECT_EQ(row.FPBL, 50);
    EXPECT_EQ(row.JDGJDQ, "156");
    EXPECT_EQ(row.GX, "") << "no relationship given";

    // The relationship of column B by its name; a name the dictionary lacks is refused.
    const auto related = ReadZNJYRows(SheetOf(With(ChildBase, {{"B3", "子女"}})), Lookups);
    ASSERT_TRUE(related.Ok()) << related.Message;
    // Code "2" is what the fixture's dictionary gives for 子女. An empty relationship is accepted,
    // as the row above shows, but a filled one has to be known.
    EXPECT_EQ(related.Data[0].GX, "2");
    EXPECT_EQ(ReadZNJYRows(SheetOf(With(ChildBase, {{"B3", "邻居"}})), Lookups).Message,
              Framed("【明细行1】的【关系】不是有效的关系，请检查"));

    // Pre-school begins three years after birth, whatever the start cell says.
    const auto preschool = ReadZNJYRows(
        SheetOf(With(ChildBase, {{"F3", "2019-06-15"}, {"H3", "学前教育阶段"}, {"I3", "2020-01"}})),
        Lookups);
    ASSERT_TRUE(preschool.Ok());
    // 2019-06-15 plus three years gives 2022-06-15, so the 2020-01 in I3 has no influence. J3 is
    // empty, and the end therefore stays UnsetDate.
    EXPECT_EQ(Day(preschool.Data[0].SJYRQQ), "2022-06-15");
    EXPECT_EQ(preschool.Data[0].SJYRQZ, UnsetDate);
}

// The sheet has two parts with separate numbering: degree details start at row 4 and qualification
// details at row 12, so both cases report detail 1. The degree part is checked first, and its
// first fault hides those of the qualifications. B12 also picks the certificate list: 注册会计师
// belongs to the other kind and is reported as if D12 were empty.
TEST_F(KindRows, ContinuingEducationChecksInOrder) {
    const std::string degree = "【学历(学位)继续教育情况】【明细行1】的";
    const std::string qual = "【职业资格继续教育情况】【明细行1】的";
    ExpectMessages(
        EducationBase,
        {{"valid", {}, ""},
         {"start", {{"B4", ""}}, Framed(degree + "【入学时间起】未填写，请检查")},
         {"graduation", {{"C4", ""}}, Framed(degree + "【(预计)毕业时间】未填写，请检查")},
         {"stage", {{"D4", ""}}, Framed(degree + "【教育阶段】未填写，请检查")},
         {"not a degree",
          {{"D4", "义务教育"}},
          Framed(degree + "【教育阶段】不是有效的教育阶段，请检查")},
         {"degree ends the sheet first",
          {{"D4", ""}, {"B12", ""}},
          Framed(degree + "【教育阶段】未填写，请检查")},
         {"kind", {{"B12", ""}}, Framed(qual + "【继续教育类型】未填写，请检查")},
         {"unknown kind",
          {{"B12", "未知"}},
          Framed(qual + "【继续教育类型】不是有效的继续教育类型，请检查")},
         {"degree kind as qualification",
          {{"B12", "学历(学位)继续教育"}},
          Framed(qual + "【继续教育类型】不是有效的继续教育类型，请检查")},
         {"issue date", {{"C12", ""}}, Framed(qual + "【发证(批准)日期】未填写，请检查")},
         {"certificate", {{"D12", ""}}, Framed(qual + "【证书名称】未填写，请检查")},
         {"certificate of the other kind",
          {{"D12", "注册会计师"}},
          Framed(qual + "【证书名称】未填写，请检查")},
         {"number", {{"E12", ""}}, Framed(qual + "【证书编号】未填写，请检查")},
         {"issuer", {{"F12", ""}}, Framed(qual + "【发证机关】未填写，请检查")}},
        [&](const auto& sheet) { return ReadJXJYRows(sheet, Lookups, "2024").Message; });

    // A stage in column D is enough for the degree part, but an enrolment date in column B is not.
    // With the heading in A10, row 11 holds column headings and data starts two rows below, so D11
    // does not count and D12 does.
    EXPECT_TRUE(HasJXJYData(SheetOf({{"D5", "大学本科"}})));
    EXPECT_FALSE(
        HasJXJYData(SheetOf({{"B5", "2018-09"}, {"A10", "职业资格"}, {"D11", "heading"}})));
    EXPECT_TRUE(HasJXJYData(SheetOf({{"A10", "职业资格"}, {"D12", "电工"}})));
}

// The year passed in is 2022, the last year of the degree. It limits the degree's deduction period
// but not the qualification's, which follows the issue date.
TEST_F(KindRows, ContinuingEducationFields) {
    const auto read = ReadJXJYRows(SheetOf(EducationBase), Lookups, "2022");
    ASSERT_TRUE(read.Ok()) << read.Message;
    ASSERT_EQ(read.Data.Degrees.size(), 1u);
    const auto& d = read.Data.Degrees[0];
    // A degree's key is nothing but its stage code, here "3" for 大学本科.
    EXPECT_EQ(d.Key, "3");
    EXPECT_EQ(Day(d.RXSJ), "2018-09-01");
    // Enrolment in 2018 lies before the year asked for, so the period starts on 1 January 2022. It
    // ends with the last day of the graduation month, as 2022-06 becomes 2022-06-30 and not the
    // first of the month.
    EXPECT_EQ(Day(d.KCYXQQ), "2022-01-01");
    EXPECT_EQ(Day(d.KCYXQZ), "2022-06-30");
    ASSERT_EQ(read.Data.Qualifications.size(), 1u);
    const auto& q = read.Data.Qualifications[0];
    // Certificate number and issuer, joined by an underscore, form the key. The same number from
    // another issuer is a different row.
    EXPECT_EQ(q.Key, "Z123_人社局");
    EXPECT_EQ(q.JXJYLX, "21");
    EXPECT_EQ(q.ZSMC, "J001");
    // A certificate issued on 2024-03-15 deducts for the whole calendar year of issue, even though
    // the sheet was read for 2022.
    EXPECT_EQ(Day(q.KCYXQQ), "2024-01-01");
    EXPECT_EQ(Day(q.KCYXQZ), "2024-12-31");

    // Without the heading row only the degree part is read.
    const auto degreesOnly = ReadJXJYRows(
        SheetOf({{"B4", "2018-09"}, {"C4", "2022-06"}, {"D4", "大学本科"}}), Lookups, "2022");
    ASSERT_TRUE(degreesOnly.Ok());
    EXPECT_EQ(degreesOnly.Data.Degrees.size(), 1u);
    EXPECT_TRUE(degreesOnly.Data.Qualifications.empty());
}

// Borrower, certificate kind and certificate number belong to the house as a whole, so their
// messages carry no detail number. The loans start at row 5 as detail 1. A provident fund loan
// passes without a bank, which a commercial loan must name.
TEST_F(KindRows, HousingLoanChecksInOrder) {
    ExpectMessages(
        LoanBase,
        {{"valid", {}, ""},
         {"borrower", {{"B3", ""}}, "\r\n【贷款人是否本人】未填写，请检查\r\n"},
         {"certificate kind", {{"D3", ""}}, "\r\n【房屋证书类型】未填写，请检查\r\n"},
         {"certificate number", {{"F3", ""}}, "\r\n【房屋证书号码】未填写，请检查\r\n"},
         {"bank", {{"D5", ""}}, Framed("【明细行1】的【贷款银行】未填写，请检查")},
         {"provident fund needs no bank", {{"B5", "公积金贷款"}, {"D5", ""}}, ""},
         {"first repayment", {{"F5", ""}}, Framed("【明细行1】的【首次还款日期】未填写，请检查")},
         {"term", {{"H5", ""}}, Framed("【明细行1】的【贷款期限(月数)】未填写，请检查")},
         {"term no number",
          {{"H5", "二十年"}},
          Framed("【明细行1】的【贷款期限(月数)】填写不正确，请检查")},
         {"term with a fraction",
          {{"H5", "240.5"}},
          Framed("【明细行1】的【贷款期限(月数)】填写不正确，请检查")},
         {"first repayment no date",
          {{"F5", "soon"}},
          Framed("【明细行1】的【首次还款日期】不正确，请检查")}},
        [&](const auto& sheet) { return ReadZFDKRows(sheet, Lookups, "2019").Message; });
    // The certificate number in F3 decides whether the sheet holds data. The borrower answer and
    // the loan kind alone do not count.
    EXPECT_FALSE(HasZFDKData(SheetOf({{"B3", "是"}, {"B5", "商业贷款"}})));
    EXPECT_TRUE(HasZFDKData(SheetOf({{"F3", "x"}})));
}

// The base has one commercial loan, so the provident fund side of the result must stay null.
// ASSERT_TRUE guards the commercial side before it is dereferenced.
TEST_F(KindRows, HousingLoanFields) {
    const auto read = ReadZFDKRows(SheetOf(LoanBase), Lookups, "2019");
    ASSERT_TRUE(read.Ok()) << read.Message;
    const auto& h = read.Data;
    EXPECT_EQ(h.FWZSLX, "2");
    EXPECT_EQ(h.JKR, 1);
    EXPECT_EQ(h.HQST, 0);
    // With 否 in H3 the full 100 percent applies; the second read below sets 是 and gets 50.
    EXPECT_EQ(h.KCBL, 100);
    EXPECT_FALSE(h.GJJDK);
    ASSERT_TRUE(h.SYDK);
    EXPECT_EQ(h.SYDK->DKFS, "2");
    // The first repayment counts as month 1, so 240 months from 2019-05-20 end 239 months later,
    // on 2039-04-20. The deduction period widens this to whole months, from 2019-05-01 to
    // 2039-04-30.
    EXPECT_EQ(Day(h.SYDK->ZHHKYF), "2039-04-20");
    EXPECT_EQ(Day(h.SYDK->KCYXQQ), "2019-05-01");
    EXPECT_EQ(Day(h.SYDK->KCYXQZ), "2039-04-30");

    // A second commercial loan replaces the first; a half share before marriage.
    const auto two = ReadZFDKRows(SheetOf(With(LoanBase, {{"H3", "是"},
                                                          {"B6", "商业贷款"},
                                                          {"D6", "建设银行"},
                                                          {"E6", "HT002"},
                                                          {"F6", "2020-01-10"},
                                                          {"H6", "9999999"}})),
                                  Lookups, "2019");
    ASSERT_TRUE(two.Ok()) << two.Message;
    EXPECT_EQ(two.Data.KCBL, 50);
    EXPECT_EQ(two.Data.SYDK->DKHTBH, "HT002");
    // The loan deducts for 240 months of repayment at most (January 2020 + 239 months).
    EXPECT_EQ(Day(two.Data.SYDK->KCYXQZ), "2039-12-31");

    // Month 240 is the last deducted, whatever the term beyond it.
    for (const auto& [term, end] : {std::pair{"240", "2039-12-31"}, std::pair{"241", "2039-12-31"},
                                    std::pair{"239", "2039-11-30"}}) {
        // A first repayment in January 2020 makes December 2039 month 240. Term 239 ends one month
        // earlier, and term 241 is cut back to month 240. Testing both neighbours catches a limit
        // that is off by one.
        const auto read = ReadZFDKRows(
            SheetOf(With(LoanBase, {{"F5", "2020-01-10"}, {"H5", term}})), Lookups, "2020");
        ASSERT_TRUE(read.Ok()) << read.Message;
        ASSERT_TRUE(read.Data.SYDK);
        EXPECT_EQ(Day(read.Data.SYDK->KCYXQZ), end) << term;
    }
}

// Details start at row 4 and the messages name a group before the column. The identity document is
// required from an individual landlord only: with 组织 in D4 an empty F4 passes.
TEST_F(KindRows, HousingRentChecksInOrder) {
    const std::string n = "【明细行1】的";
    ExpectMessages(
        RentBase,
        {{"valid", {}, ""},
         {"city", {{"C4", ""}}, Framed(n + "【主要工作城市】未填写，请检查")},
         {"unknown city",
          {{"C4", "天津市"}},
          Framed(n + "【主要工作城市】不是有效的工作城市，请检查")},
         {"landlord kind", {{"D4", ""}}, Framed(n + "【出租方信息】-【类型】未填写，请检查")},
         {"unknown landlord kind",
          {{"D4", "机构"}},
          Framed(n + "【出租方信息】-【类型】不是有效的类型，请检查")},
         {"landlord",
          {{"E4", ""}},
          Framed(n + "【出租方信息】-【个人姓名(组织名称)】未填写，请检查")},
         {"individual without document",
          {{"F4", ""}},
          Framed(n + "【出租方信息】-【身份证件类型】未填写，请检查")},
         {"organisation without document", {{"F4", ""}, {"D4", "组织"}}, ""},
         {"unknown document",
          {{"F4", "军官证"}},
          Framed(n + "【出租方信息】-【身份证件类型】不是有效的证件类型，请检查")},
         {"lease start", {{"J4", ""}}, Framed(n + "【租赁信息】-【租赁期起】未填写，请检查")},
         {"lease end", {{"K4", ""}}, Framed(n + "【租赁信息】-【租赁期止】未填写，请检查")},
         {"lease start no date",
          {{"J4", "2018-13-01"}},
          Framed(n + "【租赁信息】-【租赁期起】不正确，请检查")}},
        [&](const auto& sheet) { return ReadZFZJRows(sheet, Lookups, "2019").Message; });
    // A work city alone is no data, and G3 lies in the heading row above the first detail, so text
    // there must not count.
    EXPECT_FALSE(HasZFZJData(SheetOf({{"C4", "北京市"}, {"G3", "heading"}})));
}

// The lease runs from 2018 into 2020 and is read for 2019, so both ends of the deduction period
// have to be cut to that year.
TEST_F(KindRows, HousingRentFields) {
    const auto read = ReadZFZJRows(SheetOf(With(RentBase, {{"K4", "2020-06"}})), Lookups, "2019");
    ASSERT_TRUE(read.Ok()) << read.Message;
    const auto& r = read.Data.at(0);
    // The key joins the lease's start and end dates. The end is the completed form of the month
    // text 2020-06, hence 2020-06-01.
    EXPECT_EQ(r.Key, "2018-06-152020-06-01");
    EXPECT_EQ(r.GZCS, "110100");
    EXPECT_EQ(r.CZFZZLX, "201");
    EXPECT_EQ(Day(r.KCYXQQ), "2019-01-01");
    EXPECT_EQ(Day(r.KCYXQZ), "2019-12-31");
    // The base leaves L4 empty, which is allowed and gives an empty kind. The last read of this
    // test shows that a filled but unknown kind is refused.
    EXPECT_EQ(r.FWZSLX, "");

    // The house certificate's kind and number of columns L and M.
    const auto certified = ReadZFZJRows(
        SheetOf(With(RentBase, {{"L4", "不动产权证"}, {"M4", "京(2019)001号"}})), Lookups, "2019");
    ASSERT_TRUE(certified.Ok()) << certified.Message;
    EXPECT_EQ(certified.Data.at(0).FWZSLX, "2");
    EXPECT_EQ(certified.Data.at(0).ZSHM, "京(2019)001号");
    EXPECT_EQ(ReadZFZJRows(SheetOf(With(RentBase, {{"L4", "租房合同"}})), Lookups, "2019").Message,
              Framed("【明细行1】的【房屋证书类型】不是有效的证书类型，请检查"));
}

// The checks run from the header in row 2 to the supported persons from row 5 and then the
// co-supporters from row 14. Share mode and amount are asked for only if the taxpayer is not an
// only child. An unknown relationship is quoted in the brackets where the other messages name the
// column.
TEST_F(KindRows, ElderlySupportChecksInOrder) {
    const std::string s = "【被赡养人信息】【明细行1】的";
    const std::string c = "【共同赡养人信息】【明细行1】的";
    ExpectMessages(
        ElderBase,
        {{"valid", {}, ""},
         {"only child", {{"C2", ""}}, "\r\n【是否独生子女】未填写，请检查\r\n"},
         {"share mode", {{"E2", ""}}, "\r\n【分摊方式】未填写，请检查\r\n"},
         {"unknown share mode", {{"E2", "乱分"}}, "\r\n【分摊方式】不是有效的分摊方式，请检查\r\n"},
         {"amount", {{"G2", ""}}, "\r\n【本年度月扣除金额】未填写，请检查\r\n"},
         {"only child needs neither", {{"C2", "是"}, {"E2", ""}, {"G2", ""}}, ""},
         {"name", {{"B5", ""}}, Framed(s + "【姓名】未填写，请检查")},
         {"kind", {{"C5", ""}}, Framed(s + "【身份证件类型】未填写，请检查")},
         {"unknown kind",
          {{"C5", "军官证"}},
          Framed(s + "【身份证件类型】不是有效的证件类型，请检查")},
         {"nationality", {{"E5", ""}}, Framed(s + "【国籍(地区)】未填写，请检查")},
         {"unknown nationality",
          {{"E5", "火星"}},
          Framed(s + "【国籍(地区)】不是有效的国籍地区，请检查")},
         {"birth with a passport", {{"C5", "中国护照"}}, Framed(s + "【出生日期】未填写，请检查")},
         {"unknown relationship quoted",
          {{"F5", "邻居"}},
          Framed(s + "【邻居】不是有效的与纳税人关系，请检查")},
         {"birth no date", {{"G5", "1959-02-30"}}, Framed(s + "【出生日期】不正确，请检查")},
         {"co-supporter name", {{"B14", ""}}, Framed(c + "【姓名】未填写，请检查")},
         {"co-supporter kind", {{"C14", ""}}, Framed(c + "【身份证件类型】未填写，请检查")},
         {"co-supporter unknown kind",
          {{"C14", "军官证"}},
          Framed(c + "【身份证件类型】不是有效的证件类型，请检查")},
         {"co-supporter nationality", {{"E14", ""}}, Framed(c + "【国籍(地区)】未填写，请检查")},
         {"co-supporter unknown nationality",
          {{"E14", "火星"}},
          Framed(c + "【国籍(地区)】不是有效的国籍地区，请检查")}},
        [&](const auto& sheet) { return ReadSYLRRows(sheet, Lookups, "2024").Message; });
    // The only-child answer and the headings are no data. With the heading in A12 the co-supporter
    // rows begin two rows below it, so D14 counts.
    EXPECT_FALSE(HasSYLRData(SheetOf({{"C2", "是"}, {"D4", "heading"}, {"A12", "共同赡养人"}})));
    EXPECT_TRUE(HasSYLRData(SheetOf({{"A12", "共同赡养人"}, {"D14", "x"}})));
}

TEST_F(KindRows, ElderlySupportFields) {
    const auto read = ReadSYLRRows(SheetOf(ElderBase), Lookups, "2019");
    ASSERT_TRUE(read.Ok()) << read.Message;
    EXPECT_EQ(read.Data.Header.DSZN, "20");
    EXPECT_EQ(read.Data.Header.FTFS, "1");
    EXPECT_EQ(read.Data.Header.BNDYKCJE, rtl::Currency::FromInt(1000));
    const auto& p = read.Data.Supported.at(0);
    // Name, document kind code, number and nationality code make up the key. G5 is empty in the
    // base, so the birth date below also comes from the number.
    EXPECT_EQ(p.Key, "张父201110101195906150018156");
    EXPECT_EQ(p.YNSRGX, "5");
    EXPECT_EQ(Day(p.CSRQ), "1959-06-15");
    EXPECT_EQ(Day(p.KCYXQQ), "2019-06-15");  // the 60th birthday
    ASSERT_EQ(read.Data.CoSupporters.size(), 1u);
    EXPECT_EQ(read.Data.CoSupporters[0].XM, "张弟");

    // An only child gets the year's standard; a sheet without the heading has no co-supporters.
    const TCells onlyChild = {{"C2", "是"},         {"E2", "赡养人平均分摊"},     {"B5", "张父"},
                              {"C5", "居民身份证"}, {"D5", "110101195906150018"}, {"E5", "中国"},
                              {"F5", "父母"}};
    // The amount comes from the lookups' OnlyChildElderAmount: 2000 for 2019 and 3000 for 2024.
    // The share mode in E2 is filled on purpose, to show that an only child's FTFS still ends up
    // empty.
    for (const auto& [year, amount] : {std::pair{"2019", 2000}, {"2024", 3000}}) {
        const auto only = ReadSYLRRows(SheetOf(onlyChild), Lookups, year);
        ASSERT_TRUE(only.Ok()) << only.Message;
        EXPECT_EQ(only.Data.Header.DSZN, "10");
        EXPECT_EQ(only.Data.Header.FTFS, "");
        EXPECT_EQ(only.Data.Header.BNDYKCJE, rtl::Currency::FromInt(amount)) << year;
        EXPECT_TRUE(only.Data.CoSupporters.empty());
    }
}

// The relationship in column C is checked before the name in column B, so the order of the checks
// is not the order of the columns. One case empties both to hold that.
TEST_F(KindRows, SeriousIllnessChecksInOrderAndExactAmounts) {
    ExpectMessages(
        IllnessBase,
        {{"valid", {}, ""},
         {"relationship", {{"C3", ""}}, Framed("【明细行1】的【关系】未填写，请检查")},
         {"relationship before name",
          {{"C3", ""}, {"B3", ""}},
          Framed("【明细行1】的【关系】未填写，请检查")},
         {"name", {{"B3", ""}}, Framed("【明细行1】的【患者姓名】未填写，请检查")},
         {"kind", {{"D3", ""}}, Framed("【明细行1】的【身份证件类型】未填写，请检查")},
         {"unknown kind",
          {{"D3", "军官证"}},
          Framed("【明细行1】的【身份证件类型】不是有效的证件类型，请检查")},
         {"nationality", {{"F3", ""}}, Framed("【明细行1】的【国籍(地区)】未填写，请检查")},
         {"unknown nationality",
          {{"F3", "火星"}},
          Framed("【明细行1】的【国籍(地区)】不是有效的国籍(地区)，请检查")},
         {"borne amount", {{"G3", ""}}, Framed("【明细行1】的【个人负担金额】未填写，请检查")},
         {"total", {{"H3", ""}}, Framed("【明细行1】的【医疗支出总金额】未填写，请检查")}},
        [&](const auto& sheet) { return ReadDBYLRows(sheet, Lookups).Message; });

    const auto read = ReadDBYLRows(SheetOf(With(IllnessBase, {{"C3", "朋友"}})), Lookups);
    ASSERT_TRUE(read.Ok());
    EXPECT_EQ(read.Data[0].GX, "");  // the relationship's code is not checked here
    // Raw counts ten-thousandths, so 12000.5678 becomes 120005678 with all four decimals kept. An
    // amount that passed through a rounding to cents would fail here.
    EXPECT_EQ(read.Data[0].GRFDJE.Raw(), 120005678);
    EXPECT_EQ(read.Data[0].Key, "李梅201110101198601010027156");
}

}  // namespace
}  // namespace deductview
