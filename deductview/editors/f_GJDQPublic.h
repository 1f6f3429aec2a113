#pragma once

#include <functional>
#include <string>

#include <QString>

class QWidget;

namespace viewlib {
class TIntelligentSearch;
}

// The country and region choices of the deduction editors' nationality cells: the short names of
// the country dictionary, narrowed by the identity-document kind of the row being edited, and
// the code of the text the user chose.
namespace deductview {

class TGJDQMgr {
public:
    // The fill handler of one search cell editor. The document-kind name travels with this one
    // fill, so a name meant for an edit that never starts cannot narrow another editor's list;
    // an empty name offers every country. `cellText` is what the cell shows now.
    std::function<void(viewlib::TIntelligentSearch*)> DoInitIntelligentSearch(
        const QString& kindName, const QString& cellText);
    // The choices for a document-kind code (empty: all), with the prompt "请输入国籍或地区".
    void FillGJDQList(viewlib::TIntelligentSearch* search, const std::string& kindCode);
    // Enables the search and fills it with the choices for a document-kind name.
    void FillGJDQListByZZLX(viewlib::TIntelligentSearch* search, const QString& kindName);
    // The filter code of a document-kind name: "210" (also for "237"), "233", "208" or empty.
    static std::string FilterCodeOf(const QString& kindName);
    // The code of a full or short name in the search; empty when the dictionary has none.
    std::string GetGJDQCode(viewlib::TIntelligentSearch* search);
    // Empty unless the control is a search edit.
    std::string GetGJDQCodeOf(QWidget* control);
};

// The plug-in's one instance, made on first use.
TGJDQMgr& GetGJDQMgr();

}  // namespace deductview
