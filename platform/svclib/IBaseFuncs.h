#pragma once

#include <string>
#include <string_view>

#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"

namespace svclib {

// The common functions of the process. Later features add operations here; keep one interface.
struct IBaseFuncs : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{D5316A9B-D4F8-4416-9E58-8C82FBBF2141}")

    // --- parameter strings "NAME=value;NAME2=value2;" ("=" in values as "&eq%", ";" as "&lim%")
    // Sets or replaces the pair; names compare without regard to ASCII case.
    virtual void SetParamValue(std::string& params, std::string_view name,
                               std::string_view value) = 0;
    // The unescaped value, empty when absent.
    virtual std::string GetParamValue(std::string_view params, std::string_view name) = 0;
    virtual bool HasParam(std::string_view params, std::string_view name) = 0;
    virtual void DeleteParam(std::string& params, std::string_view name) = 0;

    // --- identifiers and names
    // A new unique identifier text (32 upper-case hex digits), different on every call.
    virtual std::string NewSerialNo() = 0;
    // "yyyymmddhhnnsszzz" of now, made unique within the process.
    virtual std::string NewFileStamp() = 0;
    // A new empty file in the private temporary folder with the given extension (".xml" or "xml").
    virtual std::string GetTempFileName(std::string_view ext) = 0;
    // The sub-application's temporary folder, handed over by its descriptor (flag 1: the folder
    // of the client that is running). Kept as given; GetTempFolder answers it, empty until set.
    virtual void SetTempFolder(std::string_view folder, int32_t flag) = 0;
    virtual std::string GetTempFolder() = 0;

    // --- money
    // Rounds half away from zero to `digits` decimals.
    virtual rtl::Currency RoundCurrency(int32_t digits, rtl::Currency amount) = 0;
    virtual double RoundFloat(int32_t digits, double amount) = 0;
    // "#0.00".
    virtual std::string FormatCurrency(rtl::Currency amount) = 0;

    // --- months "YYYYMM" and dates
    virtual std::string GetPriorMonth(std::string_view yyyymm) = 0;
    virtual std::string GetNextMonth(std::string_view yyyymm) = 0;
    // Adds `months` (may be negative).
    virtual std::string IncMonthText(std::string_view yyyymm, int32_t months) = 0;
    virtual rtl::TDateTime FirstDayOfMonth(std::string_view yyyymm) = 0;
    virtual rtl::TDateTime LastDayOfMonth(std::string_view yyyymm) = 0;
    // The month formatted with a date pattern ("yyyy-mm-dd" of its first day, "yyyy年mm月" ...).
    virtual std::string FormatMonth(std::string_view yyyymm, std::string_view pattern) = 0;
    // Tolerant text to date-time.
    // Throws rtl::EConvertError when nothing fits.
    virtual rtl::TDateTime StrToDateTime(std::string_view text) = 0;

    // --- digests and encodings
    // Lower-case hexadecimal MD5 of the bytes.
    virtual std::string MD5(std::string_view bytes) = 0;
    virtual std::string Base64Encode(std::string_view bytes) = 0;
    // Throws rtl::EConvertError for text that is not Base64.
    virtual std::string Base64Decode(std::string_view text) = 0;

    // --- file cipher (authenticated encryption; a wrong key or a damaged file fails cleanly)
    // Encrypts `source` into `dest` with a key derived from `keyText`. False on any failure, and
    // then `dest` is not left behind.
    virtual bool EncryptFile(const std::string& source, const std::string& dest,
                             std::string_view keyText, int32_t flag) = 0;
    virtual bool DecryptFile(const std::string& source, const std::string& dest,
                             std::string_view keyText, int32_t flag) = 0;
    // In memory, for files that must never be written decrypted.
    virtual bool EncryptBytes(std::string_view plain, std::string_view keyText,
                              std::string& cipher) = 0;
    virtual bool DecryptBytes(std::string_view cipher, std::string_view keyText,
                              std::string& plain) = 0;
    // Decrypts a connection file into `xmlFile`; 0 on success, non-zero on failure.
    virtual int32_t DecryptDBConfig(const std::string& dbcFile, const std::string& xmlFile,
                                    std::string_view keyText) = 0;

    // --- zip archives
    // Packs the files listed in `fileList` (full paths, one a line) into the archive `zipFile`,
    // each under its name without folder, in list order. False when a file cannot be read, two
    // files share a name or the archive cannot be written; no archive is then left behind.
    virtual bool CompressFiles(std::string_view fileList, const std::string& zipFile) = 0;
    // Unpacks the archive into the existing folder `destFolder` and answers the full paths of
    // the unpacked files, one a line, in archive order. Refused before anything is written: an
    // entry whose name is absolute or contains "..", two entries of one name, too many entries
    // or more bytes than the bounds allow. False on any failure, with what was unpacked removed.
    virtual bool UnpackFile(const std::string& zipFile, const std::string& destFolder,
                            std::string& fileList) = 0;

    // --- resident identity numbers (15 digits, or 17 digits and a check character)
    // The 18-character form of a 15-digit number: century "19" inserted after the region code and
    // the check character appended. Any other text comes back unchanged.
    virtual std::string SFZ15To18(std::string_view number) = 0;
    // The birth date written in a 15- or 18-character number as "yyyy-mm-dd", taken as it stands
    // (not checked to be a date); empty for any other length.
    virtual std::string GetBirthdayFromSFZ(std::string_view number) = 0;
    // The sex code of the number: 1 male (odd sequence digit), 2 female (even); -1 when the
    // number has no digit there.
    virtual int32_t GetSexFromSFZ(std::string_view number) = 0;
    // 0 valid; 1 valid except for the check character; -1 invalid, with the reason in `message`.
    virtual int32_t CheckSFZ(std::string_view number, std::string& message) = 0;

    // --- form checks (false for an empty text)
    // local@domain: the local part of letters, digits and "._%+-", no leading, trailing or
    // doubled "."; the domain of two or more labels of letters, digits and "-" (not at a label's
    // ends), the last label of two or more letters. ASCII only, at most 254 bytes.
    virtual bool CheckEmail(std::string_view text) = 0;
    // A mainland mobile number: 11 digits, "1" then a digit from 3 to 9.
    virtual bool CheckMobile(std::string_view text) = 0;
    // Six digits.
    virtual bool CheckPostcode(std::string_view text) = 0;
    // Only the ASCII digits and letters.
    virtual bool IsDigitsAndLetters(std::string_view text) = 0;
    // Only the ASCII digits.
    virtual bool IsDigitsOnly(std::string_view text) = 0;
    // The number of a certificate of kind "30" or "40": 4 to 20 characters of Chinese characters
    // (U+4E00 to U+9FA5), ASCII letters and digits, at least one digit among them. Any other
    // kind: false.
    virtual bool CheckZZHMOfKind(std::string_view zzlx, std::string_view number) = 0;

    // --- comparison
    // Runs of digits compare by their value, everything else by code point with ASCII case
    // ignored ("A9" < "a10"): negative, zero or positive.
    virtual int32_t CompareStr(std::string_view a, std::string_view b) = 0;

    // --- passwords
    // The form in which the password of a regional account travels to the tax authority: the
    // lower-case hexadecimal SHA-256 digest of its GBK bytes.
    // Throws rtl::EConvertError for text that is not valid UTF-8.
    virtual std::string EncodePassWord(std::string_view password) = 0;

    // --- row tags
    // A new tag for a stored row: a random part and its keyed digest under `salt`, 48 lower-case
    // hexadecimal characters, different on every call. No value of the row enters it.
    // Throws rtl::EConvertError for an empty salt.
    virtual std::string NewRowTag(std::string_view salt) = 0;
    // True when `tag` was made by NewRowTag with this salt (false for an empty salt).
    virtual bool CheckRowTag(std::string_view tag, std::string_view salt) = 0;

protected:
    ~IBaseFuncs() = default;
};

}  // namespace svclib
