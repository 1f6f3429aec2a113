/*
 * Translates a four-level house address between the names picked in a list control and the codes
 * of the address dictionary. AddressCodesOf reads the list and looks the codes up, while
 * ShowAddress goes the other way through AddressNamesOf. The list counts its levels from 1 and the
 * code array from 0, so list level 1 belongs to codes[0].
 */
#include "deductview/editors/f_ZXFJKCAddress.h"

#include "codedict/api/f_CodeDictIntf.h"
#include "deductview/editors/f_ZXFJKCEditCtrl.h"
#include "deductview/editors/f_ZXFJKCEditForm.h"
#include "viewlib/controls/VertList.h"
#include "viewlib/controls/ViewAccessors.h"

namespace deductview {

namespace {

std::string U8(const QString& s) { return s.toStdString(); }

}  // namespace

void BindHouseAddress(viewlib::TVertListControl& list) {
    auto tree = Required(viewlib::GetJZDZCodeDict());
    viewlib::BindAddressTree(list, tree.Get());
    // The dictionary lives as long as the service factory, longer than any view.
    codedict::IJZDZCodeDict* dict = tree.Get();
    // Set after BindAddressTree, so that this province list is the handler that stays.
    list.Model().Handlers.BlankClick = [dict] {
        return DictLines(dict->GetProvincesNameListWithoutGAT());
    };
}

TAddressCodes AddressCodesOf(const viewlib::TVertListControl& list) {
    auto tree = Required(viewlib::GetJZDZCodeDict());
    const std::string a = U8(list.SelText(1)), b = U8(list.SelText(2)), c = U8(list.SelText(3)),
                      d = U8(list.SelText(4));
    TAddressCodes codes;
    codes[0] = a.empty() ? std::string() : tree->GetProvinceCodeByName(a);
    // The names of the upper levels go into each lookup, because a lower name is resolved under
    // its parents. A level is skipped only when its own name is empty, not when one above it is.
    codes[1] = b.empty() ? std::string() : tree->GetCityCodeByName(a, b);
    codes[2] = c.empty() ? std::string() : tree->GetDistrictCodeByName(a, b, c);
    codes[3] = d.empty() ? std::string() : tree->GetStreetCodeByName(a, b, c, d);
    return codes;
}

std::array<QString, 4> AddressNamesOf(const TAddressCodes& c) {
    std::array<QString, 4> names;
    auto tree = Required(viewlib::GetJZDZCodeDict());
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    if (c[0].empty()) return names;
    names[0] = q(tree->GetProvinceNameByCode(c[0]));
    // The first empty code ends the walk: with province, city and street set but no district, two
    // names come back and the street code is ignored.
    if (c[1].empty()) return names;
    names[1] = q(tree->GetCityNameByCode(c[0], c[1]));
    if (c[2].empty()) return names;
    names[2] = q(tree->GetDistrictNameByCode(c[0], c[1], c[2]));
    if (c[3].empty()) return names;
    names[3] = q(tree->GetStreetNameByCode(c[0], c[1], c[2], c[3]));
    return names;
}

void ShowAddress(viewlib::TVertListControl& list, const TAddressCodes& codes) {
    const auto names = AddressNamesOf(codes);
    // All four levels are written, the empty ones too, so no name of an address shown earlier
    // remains.
    for (int level = 1; level <= 4; ++level) list.SetSelText(level, names[level - 1]);
}

}  // namespace deductview
