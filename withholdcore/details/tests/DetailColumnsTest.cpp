// The stored columns of the detail rows built from their field tables: which fields are stored,
// and how a date kept as the text "yyyy-mm-dd" is written and read back.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dbgate/IDBValue.h"
#include "rtl/DateTime.h"
#include "withholdcore/core/f_YKYJFieldColumns.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXFields.h"
#include "withholdcore/details/f_Ulv_YKYJ_JMXXItemImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXFields.h"
#include "withholdcore/details/f_Ulv_YKYJ_SYJKBXItemImpl.h"

namespace withholdcore {
namespace {

// A stored text, as a query hands it out.
class TTextValue final : public rtl::TInterfacedObject<dbgate::IDBValue> {
public:
    explicit TTextValue(std::string text) : FText(std::move(text)) {}
    std::string ClassName() const override { return "TTextValue"; }
    bool AsBoolean() override { return false; }
    rtl::Currency AsCurrency() override { return {}; }
    rtl::TDateTime AsDateTime() override { return 0; }
    double AsFloat() override { return 0; }
    int32_t AsInteger() override { return 0; }
    int64_t AsInt64() override { return 0; }
    std::string AsString() override { return FText; }
    std::string_view AsText() override { return FText; }
    std::string AsAnsiString() override { return FText; }
    bool IsNull() override { return false; }

private:
    std::string FText;
};

#define HEALTH_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_YKYJ_SYJKBXItem, __VA_ARGS__)
const std::vector<TFieldColumn<IUlv_YKYJ_SYJKBXItem>>& HealthColumns() {
    static const std::vector<TFieldColumn<IUlv_YKYJ_SYJKBXItem>> columns{
        ULV_SYJKBX_ITEM_FIELDS(HEALTH_COLUMN)};
    return columns;
}
#undef HEALTH_COLUMN

#define REDUCTION_COLUMN(...) ULV_MAIN_FIELD_COLUMN(IUlv_YKYJ_JMItem, __VA_ARGS__)
const std::vector<TFieldColumn<IUlv_YKYJ_JMItem>>& ReductionColumns() {
    static const std::vector<TFieldColumn<IUlv_YKYJ_JMItem>> columns{
        ULV_JM_ITEM_FIELDS(REDUCTION_COLUMN)};
    return columns;
}
#undef REDUCTION_COLUMN

template <class Row>
const TFieldColumn<Row>& Named(const std::vector<TFieldColumn<Row>>& columns, const char* name) {
    for (const auto& c : columns)
        if (std::string(c.Name) == name) return c;
    throw std::runtime_error(std::string("no column ") + name);
}

rtl::Ref<IUlv_YKYJ_SYJKBXItem> HealthRow() {
    return rtl::Query<IUlv_YKYJ_SYJKBXItem>(rtl::MakeRef<TUlv_YKYJ_SYJKBXItem>());
}

TEST(DetailColumnsTest, OnlyTheStoredFieldsBecomeColumnsInTableOrder) {
    EXPECT_EQ(FieldColumnList(ReductionColumns()),
              "KJYWRID, NSRID, SDYF, SDXM, JMSX, JMXZ, JMJE, SJLY, JMFS");
    EXPECT_EQ(FieldColumnList(HealthColumns()),
              "KJYWRID, SYSBM, SDYF, QSRQ, ZZRQ, NDBF, YDBF, BQKCJE, BDSXRQ, LSID, BZ, SJLY");
    for (const auto& c : HealthColumns()) EXPECT_FALSE(c.Key) << c.Name;
    EXPECT_EQ(FieldPlaceholders(0), "");
    EXPECT_EQ(FieldPlaceholders(3), "?, ?, ?");
}

TEST(DetailColumnsTest, DayIsWrittenAsDateTextAndNoneAsEmpty) {
    auto row = HealthRow();
    row->SetQSRQ(rtl::EncodeDate(2019, 3, 1) + 0.5);  // a time of day is not kept
    const auto& qsrq = Named(HealthColumns(), "QSRQ");
    EXPECT_EQ(qsrq.Value(*row).Text(), "2019-03-01");
    row->SetQSRQ(0);
    EXPECT_EQ(qsrq.Value(*row).Text(), "");
    EXPECT_EQ(qsrq.Value(*row).GetKind(), dbgate::DBParam::Kind::Text);
}

TEST(DetailColumnsTest, DayReadsBackTheDateAndZeroForNoDate) {
    struct Case {
        const char* Stored;
        rtl::TDateTime Expected;
    };
    const Case cases[] = {
        {"2019-03-01", rtl::EncodeDate(2019, 3, 1)},
        {"", 0},
        {"not a date", 0},
    };
    const auto& bdsxrq = Named(HealthColumns(), "BDSXRQ");
    for (const Case& c : cases) {
        auto row = HealthRow();
        row->SetBDSXRQ(rtl::EncodeDate(2000, 1, 1));
        bdsxrq.Read(*row, *rtl::MakeRef<TTextValue>(c.Stored));
        EXPECT_EQ(row->GetBDSXRQ(), c.Expected) << c.Stored;
    }
}

TEST(DetailColumnsTest, AmountsAreRoundedToTwoDecimalsWhenWritten) {
    auto row = HealthRow();
    row->SetBQKCJE(rtl::Currency::Parse("12.3456"));
    EXPECT_EQ(Named(HealthColumns(), "BQKCJE").Value(*row).Money(), rtl::Currency::Parse("12.35"));
}

}  // namespace
}  // namespace withholdcore
