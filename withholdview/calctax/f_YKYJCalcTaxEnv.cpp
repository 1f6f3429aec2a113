/*
 * Fetches the category, declaration and tax item managers for the views and turns a missing
 * category or declaration manager into an exception, so callers need not test for it. Each lookup
 * asks for the category manager afresh; nothing is kept here between calls.
 */
#include "withholdview/calctax/f_YKYJCalcTaxEnv.h"

#include <algorithm>

#include "framework/ca/f_SHCAManagerIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_GlobalVarsGetters.h"
#include "host/IPlatformManager.h"
#include "viewlib/controls/CaDialogs.h"
#include "viewlib/controls/ViewHelpers.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"

namespace withholdview::calctax {

void ShowManagerResult(const QString& title, framework::IErrorInfo* error) {
    viewlib::ShowResultInfo(title, error, QStringLiteral("关闭"));
}

namespace {
rtl::Ref<withholdcore::IUlv_YKYJ_CategoryManager> Category() {
    rtl::Ref<withholdcore::IUlv_YKYJ_CategoryManager> category =
        withholdcore::Ulv_YKYJ_CategoryManager();
    if (!category) throw rtl::Exception("创建所得项目管理接口失败！");
    return category;
}
}  // namespace

rtl::Ref<withholdcore::IYKYJDeclareManager> DeclareManager() {
    rtl::Ref<withholdcore::IYKYJDeclareManager> declare;
    Category()->GetDeclareManager(declare);
    if (!declare) throw rtl::Exception("创建申报管理接口失败！");
    return declare;
}

std::array<rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManager>, TabCount> ItemManagersInTabOrder() {
    using K = withholdcore::TYKYJItemKind;
    const auto managers = withholdcore::YKYJItemManagers(
        *Category(), {K::GZXJ, K::LWBC, K::GCSD, K::TXQSYFSD, K::QNJ, K::NJLQ});
    // The kinds listed above, TabCount and the order of CalcTabs() have to change together: index
    // i must mean the same item in both arrays, and std::copy does not check the target's size.
    std::array<rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManager>, TabCount> inTabOrder;
    std::copy(managers.begin(), managers.end(), inTabOrder.begin());
    return inTabOrder;
}

void PaintWhite(QWidget& view) {
    // Without auto fill a child widget leaves its palette's Window colour unpainted, and the white
    // set below would not show.
    view.setAutoFillBackground(true);
    QPalette pal = view.palette();
    pal.setColor(QPalette::Window, Qt::white);
    view.setPalette(pal);
}

}  // namespace withholdview::calctax
