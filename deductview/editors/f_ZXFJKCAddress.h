#pragma once

#include <array>
#include <string>

#include <QStringList>

namespace viewlib {
class TVertListControl;
}

// The four-level house address of the housing editors over the address dictionary: the codes
// of the names chosen in an address list and the names of stored codes.
namespace deductview {

// Province, city, district and street codes.
using TAddressCodes = std::array<std::string, 4>;

// The address handlers of the list: the provinces without Hong Kong, Macao and Taiwan, then
// each level's names under the chosen ones.
void BindHouseAddress(viewlib::TVertListControl& list);
// The codes of the names chosen in the list (a level without a name gives an empty code).
TAddressCodes AddressCodesOf(const viewlib::TVertListControl& list);
// The names of the codes, each level from the codes down to it; a level shows only when its code
// and every code above it are set.
std::array<QString, 4> AddressNamesOf(const TAddressCodes& codes);
// The names shown on the list's four levels.
void ShowAddress(viewlib::TVertListControl& list, const TAddressCodes& codes);

}  // namespace deductview
