#pragma once

#include <string>
#include <string_view>

// The tax server's reading of a short text the client encrypted with the server's RSA public
// key: Base64 (line feeds allowed) of one raw RSA block, which holds the PKCS #1 v1.5
// encryption block 00 02, at least eight non-zero filler bytes, 00, the text.
namespace taxsim {

// The text; false when `base64` is no such block for the key `privateKeyPem`. Never throws.
bool OpenRsaText(std::string_view base64, std::string_view privateKeyPem, std::string& text);

// The decrypted block itself, without any check of its layout (for checking the client's
// blocks); false when it cannot be decrypted with the key.
bool DecryptRsaBlock(std::string_view base64, std::string_view privateKeyPem, std::string& block);

}  // namespace taxsim
