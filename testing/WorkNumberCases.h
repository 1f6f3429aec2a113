#pragma once

#include <string>

// The work numbers (工号) every road a person is added by (the editor, the workbook and text
// imports, the gateway) refuses alike: a number is one person's, compared with full-width
// letters and digits as ASCII, without letter case and without blanks, against the stored
// persons and the persons before it in the same file or request. Each road's test stores two
// persons holding StoredWorkNumbers, adds first a new person holding EarlierWorkNumber (roads
// that add one person at a time skip the Earlier cases) and then one person a case.
namespace testsupport {

inline constexpr const char* StoredWorkNumbers[] = {"W001", "W002"};
inline constexpr const char* EarlierWorkNumber = "W003";

enum class TWorkNumberClash { None, Stored, Earlier };

struct TWorkNumberCase {
    const char* What;
    const char* Typed;
    // As the person keeps it and the refusal quotes it: the blanks dropped.
    const char* Kept;
    TWorkNumberClash Clash;
};

inline constexpr TWorkNumberCase WorkNumberCases[] = {
    {"another person's number", "W002", "W002", TWorkNumberClash::Stored},
    {"a stored number in full width", "Ｗ００１", "Ｗ００１", TWorkNumberClash::Stored},
    {"a stored number in lower case", "w002", "w002", TWorkNumberClash::Stored},
    {"a stored number in full-width lower case", "ｗ００２", "ｗ００２", TWorkNumberClash::Stored},
    {"a stored number with blanks", " W 001", "W001", TWorkNumberClash::Stored},
    {"an earlier new person's number in full width", "Ｗ００３", "Ｗ００３",
     TWorkNumberClash::Earlier},
    {"an earlier new person's number in lower case", "w003", "w003", TWorkNumberClash::Earlier},
    {"a free number", "W009", "W009", TWorkNumberClash::None},
    {"a free number in full width", "Ｗ０１０", "Ｗ０１０", TWorkNumberClash::None},
};

}  // namespace testsupport
