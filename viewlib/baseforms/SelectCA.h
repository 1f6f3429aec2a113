#pragma once

#include <QPushButton>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rtl/Interface.h"
#include "svclib/IUIService.h"
#include "viewlib/baseforms/CustomDlgNew.h"

namespace viewlib {
class TUlvComboBox;
}

// The declaration security type (certificate type) of the company: the types the client offers
// come from "AppComs/crypt/cryptConfig.xml", the chosen one is set through the platform manager
// and the certificate manager confirms it.
namespace shellview::forms {

inline constexpr const char* CryptConfigEntry = "AppComs/crypt/cryptConfig.xml";
inline constexpr const char* CryptConfigInvalidText = "配置cryptConfig.xml文件非法，请检查！";
inline constexpr const char* CertSetFailedText = "设置证书失败。";
inline constexpr const char* CertSetText = "设置证书成功。";
// Larger files are refused before parsing: the file lists a handful of types.
inline constexpr std::uintmax_t MaxCryptConfigBytes = 64 * 1024;
inline constexpr size_t MaxCertTypes = 256;

// The offered types: codes (NAME) and shown texts (DESC) in file order.
struct TCertTypes {
    std::vector<std::string> Names;
    std::vector<std::string> Descs;
};

// Reads the types from a cryptConfig.xml text. NAME and DESC are read as child elements or, when
// there is no such child, as attributes of CRYPT. Any child of the root that is not a CRYPT
// element, an entry without a NAME, a document type declaration, a text that is no XML, no type at
// all or too many types make the file invalid: false, with `types` empty. NAME is trimmed.
bool ParseCertTypes(std::string_view xml, TCertTypes& types);
// The same over a file, bounded to MaxCryptConfigBytes.
bool ReadCertTypes(const std::filesystem::path& file, TCertTypes& types);

// What the choice talks to; DefaultCertTypeEnv wires the global services.
struct TCertTypeEnv {
    // The withholding client's folder and sub-application code.
    std::function<std::string()> ClientPath;
    std::function<std::string()> SubAppCode;
    std::function<void(const std::string& subApp, const std::string& type)> SetSubAppCryptType;
    // The certificate manager's current type; empty when setting failed.
    std::function<std::string()> CurrentCryptType;
    // "cryptType" of the current company's section of the user configuration.
    std::function<std::string()> RecordedCryptType;
    std::function<std::string()> RegionCode;
    rtl::Ref<svclib::IUIService> UI;
    // The certificate vendors' tip (Tfrm_JSTip by default).
    std::function<void()> ShowJSTip;
};
TCertTypeEnv DefaultCertTypeEnv();

// The rules of the choice, free of widgets.
class TCertTypeChoice {
public:
    enum class TCheck {
        Invalid,      // the file could not be read; the failure was shown
        Recorded,     // the company's recorded type is offered; nothing done
        SetSilently,  // the only type was set
        Ask,          // the first type was set; the user chooses among several
        SetFailed     // the first type could not be set; the failure was shown
    };

    explicit TCertTypeChoice(TCertTypeEnv env) : FEnv(std::move(env)) {}

    // Fills Types from the client's file; false with `failure` set when it is invalid.
    bool LoadCertTypes(std::string& failure);
    const TCertTypes& Types() const { return FTypes; }
    // Loads, then CheckLoaded.
    TCheck Check();
    // Compares the loaded types with the recorded type and sets the first type when needed.
    TCheck CheckLoaded();
    // Sets the type at `index`, reports the outcome and shows the vendor tip where it applies.
    // True when the type was set.
    bool Save(int index);

private:
    void Show(const char* text);

    TCertTypeEnv FEnv;
    TCertTypes FTypes;
};

class Tfrm_CustomDlgSelectCA : public Tfrm_CustomDlgNew {
public:
    explicit Tfrm_CustomDlgSelectCA(TCertTypeEnv env, QWidget* parent = nullptr);

    viewlib::TUlvComboBox* cbxCertType;
    QPushButton* btnSave;

    // Fills the box (texts and codes) and selects the first entry.
    bool LoadCertTypes(std::string& failure);
    TCertTypeChoice& Choice() { return FChoice; }
    void btnSaveClick();

private:
    TCertTypeChoice FChoice;
};

// Makes sure the company has a valid type, asking only when there is a real choice.
void CheckCertTypeSetting(TCertTypeEnv env = DefaultCertTypeEnv());

}  // namespace shellview::forms
