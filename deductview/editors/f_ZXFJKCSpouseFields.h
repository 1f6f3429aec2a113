#pragma once

#include <functional>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"

class QVBoxLayout;
class QWidget;

namespace viewlib {
class TUlvComboBox;
class TUlvEdit;
}  // namespace viewlib

// The spouse's name, document kind and number as the serious-illness and elderly-support editors
// show them: three plain fields under "配偶信息", written into the record when it is saved.
namespace deductview {

class TSpouseFields {
public:
    viewlib::TUlvEdit* edtPOXM = nullptr;
    viewlib::TUlvComboBox* cbxPOZZLX = nullptr;
    viewlib::TUlvEdit* edtPOZZHM = nullptr;

    // Adds the titled row to `body`; `changed` runs after each change the user makes.
    void Build(QWidget* parent, QVBoxLayout* body, std::function<void()> changed);
    // The kinds: "－请选择－" and the document-kind names, their codes beside them.
    void FillKinds();
    // Shows the record's spouse; true when a shown value differs from what the fields held.
    bool Show(deductcore::IUlv_ZXFJKC_SBZB& record);
    // Writes the fields into the record; true when a value differed. The prompt is no kind: it
    // writes an empty one. A named spouse marks the record as having one.
    bool Collect(deductcore::IUlv_ZXFJKC_SBZB& record) const;
    void SetEnabled(bool enabled);
};

}  // namespace deductview
