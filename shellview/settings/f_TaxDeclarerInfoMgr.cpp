/*
 * Shows a message through the environment, then moves the focus to the given control if there is
 * one.
 */
#include "shellview/settings/f_TaxDeclarerInfoMgr.h"

namespace shellview::settings {

void Tfrm_TaxDeclarerInfoMgr::ShowOperateInfo(const std::string& text, QWidget* control) {
    FEnv.Message(text);
    if (control) control->setFocus();
}

}  // namespace shellview::settings
