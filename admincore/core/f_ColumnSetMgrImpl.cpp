/*
 * Builds a list of column settings from a grid's column descriptions, lays the user's saved
 * settings over it, and saves the list or applies it to the grid. The loading steps share FItems
 * and FModuleKey. FModuleKey comes first, since it picks the summing rules and the configuration
 * entry; then FillItemsFromColumns, because the saved text only changes items already in the list.
 * The list handed out is the manager's own, so the next load or apply refills the same object.
 */
#include "admincore/core/f_ColumnSetMgrImpl.h"

#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_CommonIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"

namespace admincore {

namespace {

// Columns of the KXPZ grid that hold texts and are never summed.
constexpr std::array<std::string_view, 5> KXPZTextColumns = {"GH", "XM", "ZZLX", "ZZHM", "BZ"};

TColumnSetEnv DefaultColumnSetEnv() {
    TColumnSetEnv env;
    env.Read = [](std::string_view section, std::string_view key) {
        return framework::GlobalVarsUserConfig()->ReadValue(section, key, "");
    };
    env.Write = [](std::string_view section, std::string_view key, std::string_view value) {
        framework::GlobalVarsUserConfig()->WriteValue(section, key, value);
    };
    // The withholding client is not the tax-management software: its prefix is "DUDI".
    env.Section = [] { return "DUDI" + rtl::IntToStr(framework::GlobalVarsKJYWRID()); };
    return env;
}

// A strict read: text that is no integer ends the parsing with an exception, whereas the sort
// direction falls back to 0.
int32_t EntryInt(const std::string& text) {
    int32_t v = 0;
    if (!rtl::TryStrToInt(text, v))
        throw std::runtime_error("'" + text + "' is not a valid integer value");
    return v;
}

}  // namespace

rtl::Ref<IColumnSetItem> TColumnSetItems::GetColumnSetItem(int32_t index) {
    if (index < 0 || index >= Count()) return {};
    return At(index);
}

void TColumnSetItems::SetColumnSetItem(int32_t index, rtl::Ref<IColumnSetItem> item) {
    Put(index, std::move(item));
}

rtl::Ref<IColumnSetItem> TColumnSetItems::FindByFieldName(std::string_view fieldName) {
    for (int32_t i = 0; i < Count(); ++i)
        if (At(i)->GetFieldName() == fieldName) return At(i);
    return {};
}

// GetSortColumn reports the first item that sorts, so a caller moving the sort to another column
// clears them all first.
void TColumnSetItems::ClearSortDirection() {
    for (int32_t i = 0; i < Count(); ++i) At(i)->SetSortDirection(sdNull);
}

TColumnSetManager::TColumnSetManager() : TColumnSetManager(DefaultColumnSetEnv()) {}

TColumnSetManager::TColumnSetManager(TColumnSetEnv env)
    : FEnv(std::move(env)),
      FErrorInfo(framework::CreateErrorInfo()),
      FItems(rtl::MakeRef<TColumnSetItems>()) {}

rtl::Ref<IColumnSetItem> TColumnSetManager::NewColumnSetItem() {
    return rtl::MakeRef<TColumnSetItem>();
}

rtl::Ref<IColumnSetItems> TColumnSetManager::NewColumnSetItems() {
    return rtl::MakeRef<TColumnSetItems>();
}

void TColumnSetManager::FillItemsFromColumns(framework::IColumnInfos* columns) {
    FItems->Clear();
    const bool noSums = FModuleKey == "RYTZ_foreign" || FModuleKey == "RYTZ_Chinese";
    const bool kxpz = FModuleKey == "KXPZ";
    for (int32_t i = 0; i < columns->GetCount(); ++i) {
        auto column = columns->GetItem(i);
        if (!column || column->GetPropName().empty()) continue;
        auto item = rtl::MakeRef<TColumnSetItem>();
        item->FFieldName = column->GetPropName();
        item->FCaption = column->GetCaption();
        // The index in the caller's list, not in FItems. Skipped columns leave gaps: if the second
        // of three has no property name, the items get 0 and 2.
        item->FXH = i;
        item->FIsVisible = column->GetVisible();
        item->FIsExport = column->GetIsExport();
        item->FIsFix = column->GetFix();
        item->FbMust = column->GetIsMust();
        const int32_t type = column->GetFieldType();
        // Types 2 and 3 start as summed when visible and as 0 when hidden; -1 marks a column that
        // takes no sum.
        item->FIsSum = (type == 2 || type == 3) ? (item->FIsVisible ? 1 : 0) : -1;
        if (noSums) item->FIsSum = -1;
        // For KXPZ the field name decides in place of the type, so this must come after the type
        // rule. A visible column of type 1 that is not in the text list ends with 1, although the
        // rule above gave it -1.
        if (kxpz) {
            bool text = false;
            for (auto name : KXPZTextColumns) text = text || item->FFieldName == name;
            item->FIsSum = text ? -1 : (item->FIsVisible ? 1 : 0);
        }
        FItems->Add(rtl::Ref<rtl::IInterface>(static_cast<IColumnSetItem*>(item.Get())));
    }
}

void TColumnSetManager::GetUserConfigColumnPZ() {
    framework::RunGuarded(FErrorInfo.Get(), "TColumnSetManager.GetUserConfigColumnPZ", [&] {
        const std::string value = FEnv.Read(FEnv.Section(), FModuleKey);
        // Without a saved text the items stay as the column descriptions made them.
        if (!value.empty()) ConvertStrToItems(value);
    });
}

// Entries are parted by "|" and their fields by ",": name, XH, visible, sum, export, fixed and
// sort direction. "XM,2,1,-1,1,0" gives XM the position 2, visible, without a sum, exported and
// not fixed. Columns the text does not mention keep their defaults.
void TColumnSetManager::ConvertStrToItems(std::string_view value) {
    framework::RunGuarded(FErrorInfo.Get(), "TColumnSetManager.ConvertStrToItems", [&] {
        for (const auto& entry : rtl::Split(value, "|")) {
            const auto fields = rtl::Split(entry, ",");
            if (fields.empty() || fields[0].empty()) continue;
            auto item = FItems->FindByFieldName(fields[0]);
            if (!item) continue;
            // Checked after the lookup, so a short entry for a column the grid no longer has is
            // skipped and does not stop the parsing.
            if (fields.size() < 6)
                throw std::runtime_error("'" + entry + "' holds fewer than six fields");
            // Both numbers are read before the first setter runs, so a bad number leaves its own
            // item unchanged. Entries handled earlier stay applied.
            const int32_t xh = EntryInt(fields[1]);
            const int32_t isSum = EntryInt(fields[3]);
            item->SetXH(xh);
            item->SetIsVisible(fields[2] == "1");
            item->SetIsSum(isSum);
            item->SetIsExport(fields[4] == "1");
            item->SetIsFix(fields[5] == "1");
            // The seventh field is optional; a six-field entry leaves the item's sort direction
            // alone.
            if (fields.size() > 6) {
                // Only the three known directions; anything else does not sort.
                const int32_t dir = rtl::StrToIntDef(fields[6], 0);
                item->SetSortDirection(dir == sdAsc || dir == sdDesc ? TColSortDirection(dir)
                                                                     : sdNull);
            }
        }
    });
}

// Writes the seven fields in the order ConvertStrToItems reads them, so the two must change
// together. A null list gives an empty text.
std::string TColumnSetManager::ConvertItemsToStr(IColumnSetItems* items) {
    std::vector<std::string> entries;
    const int32_t count = items ? items->GetCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        auto item = items->GetColumnSetItem(i);
        if (!item) continue;
        // A separator inside a name would make the stored text read back as other columns.
        if (item->GetFieldName().find_first_of(" ,|") != std::string::npos)
            throw rtl::Exception("列字段名“" + item->GetFieldName() + "”含有空格、“,”或“|”。");
        entries.push_back(item->GetFieldName() + "," + rtl::IntToStr(item->GetXH()) + "," +
                          (item->GetIsVisible() ? "1" : "0") + "," +
                          rtl::IntToStr(item->GetIsSum()) + "," +
                          (item->GetIsExport() ? "1" : "0") + "," + (item->GetIsFix() ? "1" : "0") +
                          "," + rtl::IntToStr(item->GetSortDirection()));
    }
    return rtl::Join(entries, "|");
}

rtl::Ref<IColumnSetItems> TColumnSetManager::LoadColumnSetItems(std::string_view moduleKey,
                                                                framework::IColumnInfos* columns) {
    FModuleKey = moduleKey;
    FillItemsFromColumns(columns);
    GetUserConfigColumnPZ();
    return FItems;
}

rtl::Ref<IColumnSetItems> TColumnSetManager::GetDefaultColumnSetItems(
    framework::IColumnInfos* columns) {
    // FModuleKey is not set here, so the summing rules are those of the module last loaded or
    // applied.
    FillItemsFromColumns(columns);
    return FItems;
}

int32_t TColumnSetManager::SaveColumnSetItems(std::string_view moduleKey, IColumnSetItems* items) {
    return framework::RunGuarded(FErrorInfo.Get(), "TColumnSetManager.SaveColumnSetItems", [&] {
        // The text is complete before Write is called, so a name that ConvertItemsToStr refuses
        // leaves the saved entry as it was.
        FEnv.Write(FEnv.Section(), moduleKey, ConvertItemsToStr(items));
    });
}

void TColumnSetManager::SortItemsByXH() {
    // Neighbour exchanges past every item with an equal or greater XH: equal ones end reversed.
    for (int32_t i = 1; i < FItems->GetCount(); ++i) {
        // Items A, B, C with XH 1, 1, 0 become B, A, C after the first pass and C, B, A after the
        // second.
        for (int32_t j = i; j > 0; --j) {
            if (FItems->GetColumnSetItem(j - 1)->GetXH() < FItems->GetColumnSetItem(j)->GetXH())
                break;
            FItems->Exchange(j - 1, j);
        }
    }
}

void TColumnSetManager::ApplyColumnSetItems(std::string_view moduleKey,
                                            framework::IColumnInfos* columns) {
    FItems->Clear();
    FModuleKey = moduleKey;
    FillItemsFromColumns(columns);
    GetUserConfigColumnPZ();
    SortItemsByXH();
    // Copies of the caller's columns, so that one description can be taken twice.
    std::vector<rtl::Ref<framework::IColumnInfo>> copies;
    // The copies must be taken before the caller's list is cleared below, because they are what
    // refills it.
    for (int32_t i = 0; i < columns->GetCount(); ++i) {
        rtl::Ref<framework::IColumnInfo> copy = rtl::MakeRef<framework::TColumnInfo>();
        copy->Assign(columns->GetItem(i).Get());
        copies.push_back(std::move(copy));
    }
    columns->Clear();
    for (int32_t i = 0; i < FItems->GetCount(); ++i) {
        auto item = FItems->GetColumnSetItem(i);
        // The caller's list takes the order of the sorted items. Visibility and the sum setting,
        // as text in the tag, are carried over; a column that got no item for lack of a property
        // name does not come back.
        for (auto& copy : copies) {
            if (copy->GetPropName() != item->GetFieldName()) continue;
            copy->SetVisible(item->GetIsVisible());
            copy->SetTag(rtl::IntToStr(item->GetIsSum()));
            columns->Add(copy);
            break;
        }
    }
}

void TColumnSetManager::GetSortColumn(TColSortDirection& direction, std::string& fieldName) {
    // When nothing sorts, direction is sdNull and fieldName keeps what the caller passed in, so
    // direction must be read first.
    direction = sdNull;
    for (int32_t i = 0; i < FItems->GetCount(); ++i) {
        auto item = FItems->GetColumnSetItem(i);
        if (item->GetSortDirection() != sdNull) {
            direction = item->GetSortDirection();
            fieldName = item->GetFieldName();
            return;
        }
    }
}

ULV_SERVICE_CLASS(TColumnSetManager);

namespace {
void RegisterColumnSetManager() {
    framework::RegisterServiceClass(IColumnSetManager::IID, &TColumnSetManager_Class);
}
void UnRegisterColumnSetManager() { framework::UnRegisterServiceClass(IColumnSetManager::IID); }
// Registers the class during static initialisation, under the interface's IID.
const framework::TUnitRegistration ColumnSetManagerRegistration(RegisterColumnSetManager,
                                                                UnRegisterColumnSetManager);
}  // namespace

}  // namespace admincore
