/*
 * Dresses the shared password dialog in the skin's pictures. SbmmSkinPictures merely builds paths
 * and looks at no file; the constructor then applies what it can load, and a missing picture or an
 * exception leaves the base look. ShowSetSBMMDialog runs the dialog on the stack and returns its
 * modal result.
 */
#include "adminview/settings/f_FrmSZSBMM.h"

#include <QFileInfo>
#include <QPixmap>
#include <exception>
#include <filesystem>

#include "framework/f_Debug.h"
#include "viewlib/panel/VornPanel.h"

namespace adminview::settings {

namespace {

// A button face stretched over the button; a picture that cannot be read leaves the button.
void SetFace(QPushButton* button, const std::string& file) {
    if (file.empty() || QPixmap(QString::fromStdString(file)).isNull()) return;
    button->setStyleSheet(QStringLiteral("QPushButton{border-image:url(%1);color:white;border:none;}")
                              .arg(QString::fromStdString(file)));
}

}  // namespace

TSbmmSkin SbmmSkinPictures(bool ownSkin, const std::string& imagesPath,
                           const std::string& systemCode) {
    namespace fs = std::filesystem;
    TSbmmSkin skin;
    if (ownSkin && !imagesPath.empty()) {
        skin.Title = (fs::path(imagesPath) / "titile.png").string();
        skin.OkFace = (fs::path(imagesPath) / "button.png").string();
    }
    // Comes second so that its paths replace those of the own skin: with "/img" and both
    // conditions true, all the pictures come from "/img/Hvk". The own skin alone leaves CancelFace
    // empty.
    if (systemCode == "Hvk2" && !imagesPath.empty()) {
        const fs::path folder = fs::path(imagesPath) / "Hvk";
        skin.Title = (folder / "Hvk_PNL_TITLE.png").string();
        skin.OkFace = skin.CancelFace = (folder / "SB_PNL_BUTTON.png").string();
    }
    return skin;
}

TfrmSZSBMM::TfrmSZSBMM(const TAdminSettingsEnv& env, QWidget* owner)
    : shellview::settings::TfrmSZSBMM(env, owner, shellview::forms::TDlgBuild::MainWindow) {
    // Without pictures the dialog keeps the base's look.
    try {
        // Any of these callbacks may be unset; that counts as no own skin or an empty text, which
        // leads to no pictures.
        const TSbmmSkin skin = SbmmSkinPictures(env.OwnSkin && env.OwnSkin(),
                                                env.ImagesPath ? env.ImagesPath() : "",
                                                env.SystemCode ? env.SystemCode() : "");
        if (!skin.Title.empty() && QFileInfo::exists(QString::fromStdString(skin.Title)))
            pnl_Titile->LoadBackgroundPicture(QString::fromStdString(skin.Title));
        SetFace(btnOK, skin.OkFace);
        SetFace(btnCancel, skin.CancelFace);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TfrmSZSBMM.FormCreate]") + e.what());
    }
}

int ShowSetSBMMDialog(const TAdminSettingsEnv& env) {
    TfrmSZSBMM dialog(env);
    return dialog.ShowModal();
}

}  // namespace adminview::settings
