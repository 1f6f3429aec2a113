/*
 * Finds which field an imported workbook column fills by comparing the column's caption with the
 * captions of items loaded from an XML file. LoadFromFile builds the items and lays the user's
 * captions from the configuration section over them; SetUserSection may come before or after it,
 * since both calls end in that overlay. MatchCaption then searches the items in passes that run
 * from the strictest test to the loosest. AssignUserCaption changes captions in memory only, so
 * SaveUserCaptions has to follow for the configuration to keep them. UpdateDict writes field names
 * and base captions back into the XML file by position.
 */
#include "codedict/f_InterLigentMatchDict.h"

#include <exception>
#include <filesystem>
#include <functional>

#include <pugixml.hpp>

#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "framework/config/f_UserConfigIntf.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "framework/f_VarConstIntf.h"
#include "rtl/Text.h"

namespace codedict {

namespace {

// The error_code overload turns a failed query into false instead of an exception; a directory
// gives false too.
bool FileExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool LoadXml(pugi::xml_document& doc, const std::string& path) {
    return static_cast<bool>(doc.load_file(path.c_str(), pugi::parse_default));
}

// The element children of the document element, in order.
std::vector<pugi::xml_node> ItemElements(const pugi::xml_document& doc) {
    // The nodes are handles into the document, so the caller must keep `doc` alive while it uses
    // the vector.
    std::vector<pugi::xml_node> items;
    for (auto node : doc.document_element().children()) {
        if (node.type() == pugi::node_element) items.push_back(node);
    }
    return items;
}

// An empty part would be found at position 0 of every text, so without the first test an item with
// no user caption would take every column in the last pass.
bool Contains(std::string_view text, std::string_view part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
}

rtl::Ref<framework::IUserConfig> UserConfig() {
    return framework::GetGlobalVars()->GetUserConfig();
}

}  // namespace

// A missing file returns false before Clear and leaves the earlier items in place; a file that
// does not parse returns false after it and leaves the list empty.
bool TInterLigentMatchDict::LoadFromFile(std::string_view path) {
    const std::string fileName(path);
    if (!FileExists(fileName)) return false;
    Clear();
    FFileName = fileName;
    pugi::xml_document doc;
    if (!LoadXml(doc, FFileName)) return false;
    for (auto element : ItemElements(doc)) {
        auto item = rtl::MakeRef<TMatchDictItem>();
        // pugixml gives an empty text for a missing attribute, so an incomplete element still
        // becomes an item. UpdateDict needs that, because it pairs items and elements by index.
        item->SetFieldName(element.attribute("FieldName").value());
        item->SetBaseCaption(element.attribute("BaseCaption").value());
        for (auto child : element.children()) {
            if (child.type() == pugi::node_element) {
                item->AddExCaption(child.attribute("ExCaption").value());
            }
        }
        FItems.push_back(std::move(item));
    }
    ApplyUserCaptions();
    return true;
}

int32_t TInterLigentMatchDict::SetUserSection(std::string_view section) {
    FUserSection = section;
    ApplyUserCaptions();
    return 1;
}

void TInterLigentMatchDict::ApplyUserCaptions() {
    if (FUserSection.empty()) return;
    try {
        auto config = UserConfig();
        if (!config || !config->SectionExists(FUserSection)) return;
        for (auto& item : FItems) {
            // A field without an entry reads as the default "" and so loses a caption set earlier
            // in memory; the stored marker ends the same way.
            std::string caption = config->ReadValue(FUserSection, item->GetFieldName(), "");
            if (caption == EmptyCaption) caption.clear();
            item->SetUserCaption(caption);
        }
    } catch (const std::exception&) {
        // The items keep the captions they had: matching still works on the standard ones.
    }
}

rtl::Ref<IMatchDictItem> TInterLigentMatchDict::GetItem(int32_t index) {
    if (index < 0 || index >= GetCount()) return {};
    return rtl::Ref<IMatchDictItem>(FItems[index].Get());
}

// The passes form the outer loop, so a stricter hit on a later item beats a looser hit on an
// earlier one. With no user or alternative captions and the base captions "收入" and "收入额" in this
// order, the column "收入额" is found on the second item by pass 2; pass 4, which would have taken
// the first, is not reached. Within a pass the first item in list order wins.
rtl::Ref<IMatchDictItem> TInterLigentMatchDict::MatchCaption(std::string_view caption) {
    using TTest = std::function<bool(TMatchDictItem&)>;
    const TTest passes[] = {
        // An item without a user caption is not found by the first pass.
        [&](TMatchDictItem& item) {
            const std::string user = item.GetUserCaption();
            return !user.empty() && rtl::SameText(user, caption);
        },
        [&](TMatchDictItem& item) { return rtl::SameText(item.GetBaseCaption(), caption); },
        [&](TMatchDictItem& item) { return item.IndexOfExCaption(caption) >= 0; },
        // The column's caption holds a caption of the item, as "收入额(元)" holds "收入额".
        [&](TMatchDictItem& item) {
            if (Contains(caption, item.GetUserCaption())) return true;
            if (Contains(caption, item.GetBaseCaption())) return true;
            for (const auto& ex : item.ExCaptions()) {
                if (Contains(caption, ex)) return true;
            }
            return false;
        },
    };
    int32_t kind = 0;
    for (const auto& pass : passes) {
        ++kind;
        for (auto& item : FItems) {
            if (pass(*item)) {
                // The kind is the number of the pass, 1 to 4. It stays on the item until another
                // match sets it, and a failed search resets nothing.
                item->SetMatchKind(kind);
                return rtl::Ref<IMatchDictItem>(item.Get());
            }
        }
    }
    return {};
}

void TInterLigentMatchDict::SaveUserCaptions() {
    // Without a section there is nowhere to keep the captions.
    if (FUserSection.empty()) return;
    try {
        auto config = UserConfig();
        // Erasing first removes the old entries of items whose caption is now empty, because the
        // loop writes nothing for those.
        config->EraseSection(FUserSection);
        for (auto& item : FItems) {
            const std::string caption = item->GetUserCaption();
            if (!caption.empty()) config->WriteValue(FUserSection, item->GetFieldName(), caption);
        }
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("TInterLigentMatchDict.Save;") + e.what());
    }
}

void TInterLigentMatchDict::AssignUserCaption(std::string_view caption,
                                              std::string_view userCaption,
                                              std::string_view fieldName) {
    // The order matters when the caption already leads to the target field: the marker is set
    // first and then replaced by the new caption. The lookup also sets the match kind of the item
    // it finds.
    if (auto previous = MatchCaption(caption)) previous->SetUserCaption(EmptyCaption);
    if (auto target = GetItemByFieldName(fieldName)) target->SetUserCaption(userCaption);
}

rtl::Ref<IMatchDictItem> TInterLigentMatchDict::GetItemByFieldName(std::string_view fieldName) {
    for (auto& item : FItems) {
        if (item->GetFieldName() == fieldName) return rtl::Ref<IMatchDictItem>(item.Get());
    }
    return {};
}

// An item with user caption "A", base caption "B" and one alternative "C" gives "A", "B" and "C"
// on a line each; without a user caption it starts at "B", with no blank line in between.
std::string TInterLigentMatchDict::GetAllCaptions() {
    std::string text;
    const auto addLine = [&](const std::string& line) {
        text += line;
        text += "\r\n";
    };
    for (auto& item : FItems) {
        if (!item->GetUserCaption().empty()) addLine(item->GetUserCaption());
        addLine(item->GetBaseCaption());
        for (const auto& ex : item->ExCaptions()) addLine(ex);
    }
    return text;
}

void TInterLigentMatchDict::UpdateDict() {
    if (FFileName.empty() || !FileExists(FFileName)) return;
    // The file is parsed afresh and just two attributes per item are set, so the child elements
    // with the alternative captions are saved as they were read.
    pugi::xml_document doc;
    const bool loaded = LoadXml(doc, FFileName);
    auto elements = loaded ? ItemElements(doc) : std::vector<pugi::xml_node>();
    // A file that no longer holds the loaded items is left as it is.
    if (!loaded || elements.size() != FItems.size()) {
        framework::DebugLogError("[TInterLigentMatchDict.UpdateDict;] 异常" + FFileName);
        return;
    }
    const auto setAttr = [](pugi::xml_node node, const char* name, const std::string& value) {
        auto attr = node.attribute(name);
        // In pugixml, setting the value of a missing attribute has no effect, so the attribute is
        // appended first.
        if (!attr) attr = node.append_attribute(name);
        attr.set_value(value.c_str());
    };
    for (size_t i = 0; i < elements.size(); ++i) {
        setAttr(elements[i], "FieldName", FItems[i]->GetFieldName());
        setAttr(elements[i], "BaseCaption", FItems[i]->GetBaseCaption());
    }
    if (!doc.save_file(FFileName.c_str(), "  ", pugi::format_default, pugi::encoding_utf8)) {
        framework::DebugLogError("[TInterLigentMatchDict.UpdateDict;] 异常" + FFileName);
    }
}

namespace {

void InterLigentMatchDictInit() {
    RegisterCodeDictClass<TCodeDictKind::InterLigentMatch, TInterLigentMatchDict>(
        TCodeDictBuild::First);
}

void InterLigentMatchDictFinal() {
    // Kind and build must repeat those of the registration above, as they are all that names the
    // entry to remove.
    UnRegisterCodeDictClass(TCodeDictKind::InterLigentMatch, TCodeDictBuild::First);
}

const framework::TUnitRegistration InterLigentMatchDictRegistration(InterLigentMatchDictInit,
                                                                    InterLigentMatchDictFinal);

}  // namespace

}  // namespace codedict
