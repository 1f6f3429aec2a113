/*
 * Fills the search box of a nationality cell and turns its text back into a country code. The
 * handler made by DoInitIntelligentSearch maps the document-kind name to a filter code, loads the
 * matching choices and then puts the cell's text back; GetGJDQCode later reads the text the user
 * left. The manager holds no data of its own, so what one fill needs travels in its handler.
 * Dictionary errors are logged here and end in an empty code or an unchanged list.
 */
#include "deductview/editors/f_GJDQPublic.h"

#include <QRegularExpression>
#include <QStringList>

#include "deductview/editors/f_ZXFJKCEditCtrl.h"
#include "framework/f_Debug.h"
#include "viewlib/controls/IntelligentSearch.h"
#include "viewlib/controls/ViewAccessors.h"

namespace deductview {

TGJDQMgr& GetGJDQMgr() {
    static TGJDQMgr instance;
    return instance;
}

std::function<void(viewlib::TIntelligentSearch*)> TGJDQMgr::DoInitIntelligentSearch(
    const QString& kindName, const QString& cellText) {
    // Both strings are captured by value, so the handler can run after the caller's own strings
    // are gone.
    return [this, kindName, cellText](viewlib::TIntelligentSearch* search) {
        if (!search) return;
        if (!kindName.isEmpty())
            FillGJDQListByZZLX(search, kindName);
        else
            FillGJDQList(search, {});
        // The cell's nationality stays shown, not an empty box.
        search->SetText(cellText);
    };
}

// The name is compared with the dictionary's own names for the codes, so no kind name is written
// out here. The name of "237" gives "210", which makes both kinds share one list; a name that
// matches nothing gives the empty code.
std::string TGJDQMgr::FilterCodeOf(const QString& kindName) {
    try {
        auto zzlx = Required(viewlib::GetZZLXCodeDict());
        const std::string name = kindName.toStdString();
        const auto nameOf = [&](const char* code) { return zzlx->GetNameByCode(code); };
        // Tested before the comparisons, so an empty name cannot match a code whose looked-up name
        // is empty too.
        if (name.empty()) return {};
        if (name == nameOf("210") || name == nameOf("237")) return "210";
        if (name == nameOf("233")) return "233";
        if (name == nameOf("208")) return "208";
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TGJDQMgr.FillGJDQListByZZLX]") + e.what());
    }
    return {};
}

void TGJDQMgr::FillGJDQListByZZLX(viewlib::TIntelligentSearch* search, const QString& kindName) {
    if (!search) return;
    search->setEnabled(true);
    // When the kind lookup fails, the filter code is empty and the search offers the full list.
    FillGJDQList(search, FilterCodeOf(kindName));
}

void TGJDQMgr::FillGJDQList(viewlib::TIntelligentSearch* search, const std::string& kindCode) {
    if (!search) return;
    try {
        auto gjdq = Required(viewlib::GetGJDQCodeDict());
        const QString lines = QString::fromStdString(
            kindCode.empty() ? gjdq->GetExtsText() : gjdq->GetAreasByZzlx(kindCode));
        // Read first: a failing dictionary leaves the choices the search had.
        const QStringList names = lines.split(QRegularExpression(QStringLiteral("\r?\n")),
                                              Qt::SkipEmptyParts);
        search->ClearItems();
        for (const QString& name : names) search->AddItem(name);
        search->DefaultText = QStringLiteral("请输入国籍或地区");
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TGJDQMgr.FillGJDQList]") + e.what());
    }
}

// An empty result can mean no text, an unknown name or a failed dictionary; the caller cannot tell
// these apart.
std::string TGJDQMgr::GetGJDQCode(viewlib::TIntelligentSearch* search) {
    if (!search || search->Text().isEmpty()) return {};
    try {
        auto gjdq = Required(viewlib::GetGJDQCodeDict());
        // The lookup answers a name for a typed code: only a code of the dictionary is one.
        std::string code = gjdq->GetCodeByNameOrExt(search->Text().toStdString());
        return gjdq->IndexOfCode(code) >= 0 ? code : std::string();
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TGJDQMgr.GetGJDQCode]") + e.what());
    }
    return {};
}

std::string TGJDQMgr::GetGJDQCodeOf(QWidget* control) {
    // The cast gives null for a null control as well as for another kind of widget, and both end
    // in an empty code.
    auto* search = dynamic_cast<viewlib::TIntelligentSearch*>(control);
    return search ? GetGJDQCode(search) : std::string();
}

}  // namespace deductview
