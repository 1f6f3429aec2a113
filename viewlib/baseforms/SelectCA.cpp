/*
 * Reads the certificate types on offer from an XML file, compares them with the type recorded for
 * the company and sets one when the recorded type is not on offer. The parser fills two parallel
 * lists, TCertTypeChoice applies the rules through the callbacks in its environment, and the
 * dialog adds a combo box whose row numbers are indexes into those lists. The types must be loaded
 * successfully before CheckLoaded is called. Setting a type returns no result, so success is
 * judged by asking for the current type afterwards.
 */
#include "viewlib/baseforms/SelectCA.h"

#include "viewlib/baseforms/JSTip.h"

#include <pugixml.hpp>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <exception>
#include <fstream>
#include <system_error>

#include "framework/f_GlobalVarsGetters.h"
#include "rtl/Text.h"
#include "viewlib/panel/VornPanel.h"
#include "viewlib/controls/UlvComboBox.h"

namespace shellview::forms {

namespace {

namespace fs = std::filesystem;

// NAME or DESC of a CRYPT entry: the child element, else the attribute.
std::string EntryValue(const pugi::xml_node& crypt, const char* name) {
    // A child element wins even when it is empty; the attribute is read only if there is no such
    // child.
    if (const pugi::xml_node child = crypt.child(name)) return child.text().as_string();
    return crypt.attribute(name).as_string();
}

bool ContainsNoCase(const std::vector<std::string>& list, std::string_view value) {
    for (const std::string& item : list)
        if (rtl::SameText(item, value)) return true;
    return false;
}

}  // namespace

bool ParseCertTypes(std::string_view xml, TCertTypes& types) {
    types = {};
    if (xml.size() > MaxCryptConfigBytes) return false;
    // Keeping the doctype node lets a file that declares one be refused; pugixml itself never
    // expands declared entities.
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size(), pugi::parse_default | pugi::parse_doctype))
        return false;
    // Filled apart and moved out only after the last check, so a caller never sees a half-read
    // list. Names and Descs always grow together, which keeps their indexes matched.
    TCertTypes read;
    for (const pugi::xml_node node : doc.children())
        if (node.type() == pugi::node_doctype) return false;
    const pugi::xml_node root = doc.document_element();
    if (!root) return false;
    // One unexpected child refuses the whole file. Comments do not count, since pugixml's default
    // parsing drops them; stray text does.
    for (const pugi::xml_node crypt : root.children()) {
        if (crypt.type() != pugi::node_element || !rtl::SameText(crypt.name(), "CRYPT"))
            return false;
        // Checked before adding: 256 entries pass and the 257th refuses the file.
        if (read.Names.size() == MaxCertTypes) return false;
        // An entry without a code could be neither set nor told apart from no recorded type.
        std::string name = rtl::Trim(EntryValue(crypt, "NAME"));
        if (name.empty()) return false;
        read.Names.push_back(std::move(name));
        read.Descs.push_back(EntryValue(crypt, "DESC"));
    }
    // Without a type nothing could be set or chosen.
    if (read.Names.empty()) return false;
    types = std::move(read);
    return true;
}

bool ReadCertTypes(const fs::path& file, TCertTypes& types) {
    types = {};
    std::error_code ec;
    // The error_code overload reports a missing file through `ec` instead of throwing.
    const std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > MaxCryptConfigBytes) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::string text(static_cast<size_t>(size), '\0');
    // Exactly `size` bytes must arrive, so a file that has become shorter since it was measured is
    // refused.
    if (!in.read(text.data(), static_cast<std::streamsize>(size))) return false;
    return ParseCertTypes(text, types);
}

// The lambdas ask the global services anew at each call, while the UI service is fetched once,
// here.
TCertTypeEnv DefaultCertTypeEnv() {
    TCertTypeEnv env;
    env.ClientPath = [] { return framework::GlobalVarsSubAppInfo()->GetPath(); };
    env.SubAppCode = [] { return framework::GlobalVarsSubAppInfo()->GetCode(); };
    env.SetSubAppCryptType = [](const std::string& subApp, const std::string& type) {
        framework::GlobalVarsPlatformManager()->SetSubAppCryptType(subApp, type);
    };
    env.CurrentCryptType = [] { return framework::GlobalVarsCAManager()->GetCryptType(); };
    env.RecordedCryptType = [] {
        const auto company = framework::GlobalVarsKjywrInfo();
        const std::string section = company ? company->GetKJYWRBM() : std::string();
        return framework::GlobalVarsSubAppInfo()->ReadUserConfig(section, "cryptType", "");
    };
    env.RegionCode = [] { return framework::GlobalVarsPlatformManager()->GetCurrentXZQHDM(); };
    env.UI = framework::GlobalVarsUIService();
    env.ShowJSTip = [] { forms::ShowJSTip(); };
    return env;
}

void TCertTypeChoice::Show(const char* text) {
    // Without a UI service the message is dropped and the rules run on as before.
    if (FEnv.UI) FEnv.UI->ShowMessage(text, "", svclib::mkInfo);
}

bool TCertTypeChoice::LoadCertTypes(std::string& failure) {
    try {
        // Getting the client path or building the file path may throw; the handler turns that into
        // the same failure as an invalid file, with the list empty.
        if (ReadCertTypes(fs::path(FEnv.ClientPath()) / CryptConfigEntry, FTypes)) return true;
    } catch (const std::exception&) {
        FTypes = {};
    }
    failure = CryptConfigInvalidText;
    return false;
}

TCertTypeChoice::TCheck TCertTypeChoice::Check() {
    std::string failure;
    if (!LoadCertTypes(failure)) {
        Show(failure.c_str());
        return TCheck::Invalid;
    }
    return CheckLoaded();
}

TCertTypeChoice::TCheck TCertTypeChoice::CheckLoaded() {
    // A recorded type that is still offered ends the check without anything being set. Case is
    // ignored, so "abc" matches "ABC".
    if (ContainsNoCase(FTypes.Names, FEnv.RecordedCryptType())) return TCheck::Recorded;
    // front() needs a non-empty list, which a successful load guarantees.
    FEnv.SetSubAppCryptType(FEnv.SubAppCode(), FTypes.Names.front());
    if (FEnv.CurrentCryptType().empty()) {
        Show(CertSetFailedText);
        return TCheck::SetFailed;
    }
    // With several types the first is already in force when the user is asked, so closing the
    // dialog without saving leaves that one set.
    return FTypes.Names.size() > 1 ? TCheck::Ask : TCheck::SetSilently;
}

bool TCertTypeChoice::Save(int index) {
    // A combo box without a selection gives -1. The sign is tested before the cast, which would
    // turn -1 into a huge index.
    if (index < 0 || static_cast<size_t>(index) >= FTypes.Names.size()) return false;
    FEnv.SetSubAppCryptType(FEnv.SubAppCode(), FTypes.Names[static_cast<size_t>(index)]);
    if (FEnv.CurrentCryptType().empty()) {
        Show(CertSetFailedText);
        return false;
    }
    Show(CertSetText);
    // The tip follows the success message and needs all three: the region prefix, "CA" in the
    // shown text (case matters here) and a callback. It does not affect the result.
    if (FEnv.RegionCode().starts_with("32") &&
        FTypes.Descs[static_cast<size_t>(index)].find("CA") != std::string::npos && FEnv.ShowJSTip)
        FEnv.ShowJSTip();
    return true;
}

Tfrm_CustomDlgSelectCA::Tfrm_CustomDlgSelectCA(TCertTypeEnv env, QWidget* parent)
    : Tfrm_CustomDlgNew(parent), FChoice(std::move(env)) {
    SetTitle(QStringLiteral("申报安全类型选择"));
    resize(460, 250);
    // Built at run time: the font cache outlives this plug-in, so it must not keep its literal.
    QFont font(QString::fromUtf8("微软雅黑"));
    font.setPixelSize(14);

    auto* body = new QVBoxLayout(pnlBody);
    body->setContentsMargins(30, 20, 30, 20);
    body->setSpacing(16);
    auto* prompt =
        new QLabel(QStringLiteral("为了您的申报安全，请先选择一种申报认证方式："), pnlBody);
    prompt->setFont(font);
    prompt->setWordWrap(true);
    body->addWidget(prompt);
    auto* row = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("证书类型："), pnlBody);
    title->setFont(font);
    row->addWidget(title);
    cbxCertType = new viewlib::TUlvComboBox(pnlBody);
    cbxCertType->setObjectName(QStringLiteral("cbxCertType"));
    cbxCertType->setFont(font);
    cbxCertType->setMinimumHeight(30);
    row->addWidget(cbxCertType, 1);
    body->addLayout(row);
    body->addStretch(1);

    auto* bottom = new QHBoxLayout(pnl_Bottom);
    bottom->setContentsMargins(0, 0, 20, 0);
    bottom->addStretch(1);
    btnSave = new QPushButton(QStringLiteral("保存"), pnl_Bottom);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setFont(font);
    btnSave->setFixedSize(80, 30);
    bottom->addWidget(btnSave);
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
}

bool Tfrm_CustomDlgSelectCA::LoadCertTypes(std::string& failure) {
    // The box is emptied before loading. A failed load leaves Types() empty, so the loop adds
    // nothing and no old rows remain.
    cbxCertType->clear();
    cbxCertType->SetRelateItems({});
    const bool loaded = FChoice.LoadCertTypes(failure);
    QStringList codes;
    for (size_t i = 0; i < FChoice.Types().Names.size(); ++i) {
        cbxCertType->addItem(QString::fromStdString(FChoice.Types().Descs[i]));
        // Row i must stay entry i of the loaded types, because btnSaveClick hands the row number
        // straight to Save.
        codes << QString::fromStdString(FChoice.Types().Names[i]);
    }
    cbxCertType->SetRelateItems(codes);
    if (loaded) cbxCertType->setCurrentIndex(0);
    return loaded;
}

void Tfrm_CustomDlgSelectCA::btnSaveClick() {
    // The dialog closes only when the type was set; otherwise it stays open for another choice.
    if (FChoice.Save(cbxCertType->currentIndex())) accept();
}

void CheckCertTypeSetting(TCertTypeEnv env) {
    // Copied first because the environment is moved into the dialog on the next line.
    const rtl::Ref<svclib::IUIService> ui = env.UI;
    Tfrm_CustomDlgSelectCA dialog(std::move(env));
    std::string failure;
    if (!dialog.LoadCertTypes(failure)) {
        if (ui) ui->ShowMessage(failure, "", svclib::mkInfo);
        return;
    }
    // The types are already loaded, so CheckLoaded is used; Check would read the file a second
    // time. The dialog appears only for Ask, and in the other cases it is destroyed unseen.
    if (dialog.Choice().CheckLoaded() == TCertTypeChoice::TCheck::Ask) dialog.ShowModal();
}

}  // namespace shellview::forms
