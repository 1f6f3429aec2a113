/*
 * Checks the heading the main window builds from a taxpayer's name and code, on a viewer created
 * without a world: with a name the code follows in full-width brackets, with an empty name the
 * code stands alone.
 */
#include <gtest/gtest.h>

#include "adminview/mainview/f_MainViewer.h"
#include "viewlib/tests/QtTestApp.h"

namespace adminview {
namespace {

TEST(MainViewerTest, TheHeadingNamesTheCompanyWithOrWithoutItsName) {
    Tfrm_MainViewer viewer;
    EXPECT_EQ(viewer.objectName(), "Tfrm_MainViewer");
    const struct {
        const char* Name;
        const char* Code;
        const char* Shown;
    } cases[] = {{"示例扣缴单位", "91110108MA0000000X", "扣缴义务人：示例扣缴单位（91110108MA0000000X）"},
                 {"", "91110108MA0000000X", "扣缴义务人：91110108MA0000000X"}};
    for (const auto& c : cases) {
        viewer.SetCompany(QString::fromUtf8(c.Name), QString::fromUtf8(c.Code));
        EXPECT_EQ(viewer.CompanyText().toStdString(), c.Shown);
    }
}

}  // namespace
}  // namespace adminview
