#pragma once

#include <string>

#include "adminview/settings/AdminSettingsEnv.h"
#include "viewlib/settings/f_FrmSZSBMM.h"

// The earlier layout's first setting of the declaration password: the main window's build of the
// dialog with the skin's title and button pictures.
namespace adminview::settings {

// The pictures the dialog takes; empty where it keeps its own look.
struct TSbmmSkin {
    std::string Title;
    std::string OkFace;
    std::string CancelFace;
};
// The client's own skin takes "titile.png" and "button.png" from its images folder; the system
// "Hvk2" the pictures of the "Hvk" subfolder, on both buttons (it wins over the own skin).
TSbmmSkin SbmmSkinPictures(bool ownSkin, const std::string& imagesPath,
                           const std::string& systemCode);

class TfrmSZSBMM : public shellview::settings::TfrmSZSBMM {
public:
    explicit TfrmSZSBMM(const TAdminSettingsEnv& env, QWidget* owner = nullptr);
};

// Shows the dialog modally; QDialog::Accepted only after a successful setting.
int ShowSetSBMMDialog(const TAdminSettingsEnv& env);

}  // namespace adminview::settings
