// The list of records no longer usable: shown only with records, one row per record in list
// order, the person found by the record's NSRID when the record has none.
#include <gtest/gtest.h>

#include <QPushButton>

#include "DeductViewEnv.h"
#include "deductcore/core/f_ZXFJKCRecords.h"
#include "deductview/listviews/f_FrmZXFJKCErrorList.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"

namespace deductview {
namespace {

using testenv::ColumnTexts;
using testsupport::TViewFixture;

class ErrorListTest : public ::testing::Test {
protected:
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> Record(const std::string& nsrid, bool ownPerson) {
        rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> r = Ulv_ZXFJKC_DBYLManager()->NewSBZB();
        r->SetNSRID(nsrid);
        if (ownPerson) r->SetNsrItem(payeecore::TaxNsrManager()->GetNsrItemByNsrid(nsrid));
        return r;
    }
    testenv::TDeductViewEnv Env;
};

TEST_F(ErrorListTest, ShowsEachRecordInListOrderOnlyWhenThereAreAny) {
    ShowErrorList(nullptr);
    ShowErrorList(rtl::MakeRef<deductcore::TSBZBs>());
    EXPECT_TRUE(Env.Dialogs.Shown.empty());

    auto list = rtl::MakeRef<deductcore::TSBZBs>();
    list->AddSBZB(Record("V03", true));
    list->AddSBZB(Record("V01", false));  // found by its NSRID
    list->AddSBZB(Record("V03", false));  // the same person twice
    list->AddSBZB(Record("X99", false));  // nobody: empty cells
    std::vector<std::vector<std::string>> columns;
    std::string title;
    int result = -1;
    Env.Dialogs.OnShow = [&](QDialog& dialog) {
        auto& view = static_cast<TFrm_ZXFJKCErrorList&>(dialog);
        view.show();
        QApplication::processEvents();
        title = view.windowTitle().toStdString();
        for (const char* prop : {"XM", "ZZLX", "ZZHM"})
            columns.push_back(ColumnTexts(*view.Grid(), prop));
        QTest::mouseClick(view.btnClose, Qt::LeftButton);
        result = view.result();
    };
    ShowErrorList(list);
    ASSERT_EQ(Env.Dialogs.Shown, std::vector<std::string>{"TFrm_ZXFJKCErrorList"});
    EXPECT_EQ(title, "数据失效提示");
    const auto& p = TViewFixture::Persons();
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0], (std::vector<std::string>{p[2].Name, p[0].Name, p[2].Name, ""}));
    EXPECT_EQ(columns[1], (std::vector<std::string>{"居民身份证", "居民身份证", "居民身份证", ""}));
    EXPECT_EQ(columns[2], (std::vector<std::string>{p[2].Id, p[0].Id, p[2].Id, ""}));
    EXPECT_EQ(result, svclib::mrCancel);
}

}  // namespace
}  // namespace deductview
