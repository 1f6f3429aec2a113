#pragma once

#include "vendors/cryptlib/CryptConfig.h"

// "cryptConfig.xml" and the certificate vendors' libraries, as the certificate manager reads
// them; one implementation with the host's file encryption by certificate type.
namespace framework {

using vendors::DecryptFileByVendor;
using vendors::EncryptFileByVendor;
using vendors::FindCryptLibPath;
using vendors::VendorFolderName;
using vendors::VendorLibraryPath;

}  // namespace framework
