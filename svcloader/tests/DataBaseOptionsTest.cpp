// The full environment's parts that need no services: error texts from files, the bounds of the
// request lists, and the strict dates of the persons.
#include "svcloader/core/f_OptionWithDataBase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "framework/f_CommonIntf.h"
#include "rtl/Text.h"
#include "winapi/TempDir.h"

namespace svcloader {
namespace {

namespace fs = std::filesystem;

// One error object is reused throughout; the file is written anew for the GBK case because the
// first read removed it.
TEST(DataBaseErrorTextTest, ACodeTwoRecordNamesAFileWhoseLinesAreTheTextAndTheFileGoes) {
    EXPECT_EQ(ReadErrorText(nullptr), "");
    auto error = framework::CreateErrorInfo();
    error->SetError(1, "普通错误");
    EXPECT_EQ(ReadErrorText(error.Get()), "普通错误");

    winapi::TRemoveGuard folder(winapi::NewTempFolder("errtext"));
    const fs::path file = folder.Path() / "errors.~tmp";
    // The stream is a temporary, so the file is flushed and closed before ReadErrorText opens it.
    // One line ends in \n and the other in \r\n, to show that a bare break gains its \r and a
    // complete one is not doubled.
    std::ofstream(file, std::ios::binary) << "第一行\n第二行\r\n";
    error->SetError(2, file.string());
    EXPECT_EQ(ReadErrorText(error.Get()), "第一行\r\n第二行\r\n");
    EXPECT_FALSE(fs::exists(file));
    // Gone already: no text, nothing else.
    EXPECT_EQ(ReadErrorText(error.Get()), "");

    // Reports are written in the 8-bit code page; a last line without a break gets one.
    std::ofstream(file, std::ios::binary) << rtl::ToGbk("人员[张三]证照号码不正确。\n第二行");
    // The expected text is UTF-8 although the file holds GBK, while the earlier file was UTF-8
    // already: the reader has to cope with both encodings.
    EXPECT_EQ(ReadErrorText(error.Get()), "人员[张三]证照号码不正确。\r\n第二行\r\n");

    // A name outside the process's private folder is neither read nor removed.
    const fs::path outside = fs::current_path() / "svcloader-error-text.txt";
    std::ofstream(outside) << "keep";
    error->SetError(2, outside.string());
    EXPECT_EQ(ReadErrorText(error.Get()), "");
    EXPECT_TRUE(fs::exists(outside));
    fs::remove(outside);
}

TEST(DataBaseListBoundsTest, ListsBeyondTheirBoundsAreRefusedBeforeTheyAreRead) {
    // One character past the limit. The Chinese text below has exactly the limit but three UTF-8
    // bytes per character, so it passes only if characters are counted, not bytes.
    const std::string longText(MaxMemberCharacters + 1, 'a');
    std::string chinese;
    for (size_t i = 0; i < MaxMemberCharacters; ++i) chinese += "张";
    TJson many = TJson::array();
    // The <= makes this one element more than the limit.
    for (size_t i = 0; i <= MaxListElements; ++i) many.push_back(TJson::object());
    // Persons and Deductions are the results expected from CheckPersonList and CheckDeductionList
    // on the same Request. The person list must be an array of objects, whereas a deduction list
    // that is absent or a text still passes.
    struct Case {
        const char* What;
        TJson Request;
        bool Persons;
        bool Deductions;
    };
    const Case cases[] = {
        {"empty lists", {{"employeeList", TJson::array()}}, true, true},
        {"no person list", TJson::object(), false, true},
        {"a text as list", {{"employeeList", "[]"}, {"zxfjkcList", "[]"}}, false, true},
        {"an element that is no object", {{"employeeList", {1, 2}}}, false, true},
        {"1000 Chinese characters", {{"employeeList", {{{"name", chinese}}}}}, true, true},
        {"a text too long", {{"employeeList", {{{"name", longText}}}}, {"zxfjkcList", {{{"x", {longText}}}}}},
         false, false},
        {"too many elements", {{"employeeList", many}, {"zxfjkcList", many}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::string problem;
        EXPECT_EQ(CheckPersonList(c.Request, "employeeList", problem), c.Persons);
        // A refusal must come with a reason and a pass must leave none. This is asked before the
        // deduction check is handed the same string.
        EXPECT_EQ(problem.empty(), c.Persons);
        EXPECT_EQ(CheckDeductionList(c.Request, problem), c.Deductions);
    }
}

TEST(DataBaseStrictDateTest, OnlyValidDaysInTheFormYearMonthDay) {
    // 2020 is a leap year and 2021 is not, so 29 February passes only in the first. 2020-1-1 lacks
    // its zeros, and the trailing blank shows that the whole text has to match.
    const std::pair<const char*, bool> cases[] = {
        {"2020-01-31", true}, {"2020-02-29", true},  {"2021-02-29", false},
        {"2020-02-30", false}, {"2020/01/01", false}, {"2020-1-1", false},
        {"20200101", false},  {"", false},            {"2020-01-01 ", false},
    };
    for (const auto& [text, valid] : cases) {
        rtl::TDateTime date = 0;
        EXPECT_EQ(StrictDate(text, date), valid) << text;
    }
}

}  // namespace
}  // namespace svcloader
