#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "rtl/Interface.h"
#include "svclib/IBaseFuncs.h"

namespace svclib {

// Random bytes from a pool of the calling thread, which a forked child never shares with its
// parent; false when OpenSSL has none (or for more than 4 KiB). Bytes handed out are wiped.
bool TakeRandomBytes(unsigned char* out, size_t count);

// The common functions. One class; its operations live in files by topic:
// BaseFuncs.cpp (identifiers, temporary files, money), BaseFuncs_Params.cpp (parameter strings),
// BaseFuncs_Dates.cpp (months and dates), BaseFuncs_Digest.cpp (digests, Base64, row tags),
// BaseFuncs_Cipher.cpp (file cipher: AES-256-GCM, PBKDF2 key; an empty key text is refused and
// the flag arguments are ignored), BaseFuncs_Identity.cpp (resident identity numbers),
// BaseFuncs_Compare.cpp (text comparison), BaseFuncs_Zip.cpp (zip archives, with the size
// bounds of unpacking), BaseFuncs_Checks.cpp (form checks of contact data and numbers).
//
// Parameter strings: pieces separated by ";" (empty pieces skipped), each NAME=value; a name is
// the text before the first "=", compared without regard to ASCII case and to blanks around it.
// SetParamValue and DeleteParam write every pair followed by ";". Names and values are written
// with "=" as "&eq%" and ";" as "&lim%"; GetParamValue undoes both.
//
// Months are "YYYYMM" texts (six digits, month 01-12).
// Throws rtl::EConvertError from the month operations for any other text.
class TBaseFuncs : public rtl::TInterfacedObject<IBaseFuncs> {
public:
    void SetParamValue(std::string& params, std::string_view name, std::string_view value) override;
    std::string GetParamValue(std::string_view params, std::string_view name) override;
    bool HasParam(std::string_view params, std::string_view name) override;
    void DeleteParam(std::string& params, std::string_view name) override;

    std::string NewSerialNo() override;
    std::string NewFileStamp() override;
    std::string GetTempFileName(std::string_view ext) override;
    void SetTempFolder(std::string_view folder, int32_t flag) override;
    std::string GetTempFolder() override;

    rtl::Currency RoundCurrency(int32_t digits, rtl::Currency amount) override;
    double RoundFloat(int32_t digits, double amount) override;
    std::string FormatCurrency(rtl::Currency amount) override;

    std::string GetPriorMonth(std::string_view yyyymm) override;
    std::string GetNextMonth(std::string_view yyyymm) override;
    std::string IncMonthText(std::string_view yyyymm, int32_t months) override;
    rtl::TDateTime FirstDayOfMonth(std::string_view yyyymm) override;
    rtl::TDateTime LastDayOfMonth(std::string_view yyyymm) override;
    std::string FormatMonth(std::string_view yyyymm, std::string_view pattern) override;
    rtl::TDateTime StrToDateTime(std::string_view text) override;

    std::string MD5(std::string_view bytes) override;
    std::string Base64Encode(std::string_view bytes) override;
    std::string Base64Decode(std::string_view text) override;
    std::string EncodePassWord(std::string_view password) override;
    std::string NewRowTag(std::string_view salt) override;
    bool CheckRowTag(std::string_view tag, std::string_view salt) override;

    bool EncryptFile(const std::string& source, const std::string& dest, std::string_view keyText,
                     int32_t flag) override;
    bool DecryptFile(const std::string& source, const std::string& dest, std::string_view keyText,
                     int32_t flag) override;
    bool EncryptBytes(std::string_view plain, std::string_view keyText,
                      std::string& cipher) override;
    bool DecryptBytes(std::string_view cipher, std::string_view keyText,
                      std::string& plain) override;
    int32_t DecryptDBConfig(const std::string& dbcFile, const std::string& xmlFile,
                            std::string_view keyText) override;

    bool CompressFiles(std::string_view fileList, const std::string& zipFile) override;
    bool UnpackFile(const std::string& zipFile, const std::string& destFolder,
                    std::string& fileList) override;

    std::string SFZ15To18(std::string_view number) override;
    std::string GetBirthdayFromSFZ(std::string_view number) override;
    int32_t GetSexFromSFZ(std::string_view number) override;
    int32_t CheckSFZ(std::string_view number, std::string& message) override;
    bool CheckEmail(std::string_view text) override;
    bool CheckMobile(std::string_view text) override;
    bool CheckPostcode(std::string_view text) override;
    bool IsDigitsAndLetters(std::string_view text) override;
    bool IsDigitsOnly(std::string_view text) override;
    bool CheckZZHMOfKind(std::string_view zzlx, std::string_view number) override;
    int32_t CompareStr(std::string_view a, std::string_view b) override;

    std::string ClassName() const override { return "TBaseFuncs"; }

    // "&eq%" / "&lim%" escaping of one name or value, and its inverse.
    static std::string EscapeParam(std::string_view text);
    static std::string UnescapeParam(std::string_view text);

private:
    std::mutex FTempFolderLock;
    std::string FTempFolder;
};

}  // namespace svclib
