#include "codedict/f_FWZJCodeDict.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "CodeDictTestEnv.h"
#include "codedict/f_CodeDictAccessors.h"
#include "framework/config/f_SubAppInfoIntf.h"
#include "framework/config/f_SystemBusinessInfoIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Text.h"
#include "buildpaths/BuildPaths.h"
#include "winapi/TempDir.h"

namespace codedict {
namespace {

namespace fs = std::filesystem;
using rtl::Currency;
using testenv::TCodeDictEnv;

class FWZJCodeDictTest : public ::testing::Test {
protected:
    void SetUp() override {
        Env.Platform().AddSubApp("57", "代扣代缴管理", FClient.Path());
        auto globals = framework::GetGlobalVars();
        globals->GetSystemBusinessInfo()->SetSDNF("2024");
        FConfigs = globals->GetDUDIAppInfo()->GetConfigsPath();
        fs::create_directories(FConfigs);
    }

    // Writes the amount file of `year`.
    void WriteAmounts(const std::string& text, const char* year = "2024") {
        std::ofstream(FConfigs + "ZFZJDKJE_" + year + ".dat", std::ios::binary) << text;
    }

    rtl::Ref<TZFZJDKJECodeDict> Loaded(int32_t expected = 0) {
        auto dict = rtl::MakeRef<TZFZJDKJECodeDict>();
        EXPECT_EQ(dict->UpdateDict(0), expected);
        return dict;
    }

    TCodeDictEnv Env;
    winapi::TRemoveGuard FClient{winapi::NewTempFolder("client")};
    std::string FConfigs;
};

TEST_F(FWZJCodeDictTest, ReadsTheAmountAndTheMaximumOfEachWorkCity) {
    WriteAmounts("甲市|110100|1500\r\n乙市|130200|1100\r\n");
    auto dict = Loaded();
    EXPECT_EQ(dict->GetDKJEByCode("110100"), Currency::FromInt(1500));
    EXPECT_EQ(dict->GetDKJEByCode("130200"), Currency::FromInt(1100));
    EXPECT_EQ(dict->GetDKJEByCode("999999"), Currency());
    EXPECT_EQ(dict->GetMaxDKJE(), Currency::FromInt(1500));
    EXPECT_EQ(dict->GetNameByCode("130200"), "乙市");
    EXPECT_EQ(dict->GetCodeByName("甲市"), "110100");
    EXPECT_EQ(dict->GetExtByCode("110100"), "");
    EXPECT_EQ(dict->GetExtsText(), "");
    EXPECT_EQ(dict->GetDictName(), "住房租金工作城市抵扣金额编码字典");
    EXPECT_EQ(dict->GetLxID(), "zxkcdmGz");

    // Clear drops the cities but keeps the maximum.
    dict->Clear();
    EXPECT_EQ(dict->GetDKJEByCode("110100"), Currency());
    EXPECT_EQ(dict->GetMaxDKJE(), Currency::FromInt(1500));
}

TEST_F(FWZJCodeDictTest, AmountsThatAreNoPositiveNumber) {
    struct Case {
        const char* What;
        const char* File;
        Currency Max;
        Currency OfA;
    };
    const Case cases[] = {
        {"zero and negative", "A|1|0\nB|2|-800\n", Currency(), Currency()},
        {"no number keeps its city at 0", "A|1|abc\nB|2|800.5\n", Currency::FromRaw(8005000),
         Currency()},
        {"the later of two equal codes", "A|1|800\nA2|1|1100\n", Currency::FromInt(1100),
         Currency::FromInt(1100)},
    };
    for (const auto& c : cases) {
        WriteAmounts(c.File);
        auto dict = Loaded();
        EXPECT_EQ(dict->GetMaxDKJE(), c.Max) << c.What;
        EXPECT_EQ(dict->GetDKJEByCode("1"), c.OfA) << c.What;
    }
}

TEST_F(FWZJCodeDictTest, ASecondLoadReplacesTheFirst) {
    WriteAmounts("甲市|110100|1500\n乙市|130200|1100\n");
    auto dict = Loaded();
    WriteAmounts("丙市|140200|800\n");
    EXPECT_EQ(dict->UpdateDict(0), 0);
    EXPECT_EQ(dict->GetCodesText(), "140200\r\n");
    EXPECT_EQ(dict->GetDKJEByCode("110100"), Currency());
    EXPECT_EQ(dict->GetMaxDKJE(), Currency::FromInt(800));
}

TEST_F(FWZJCodeDictTest, UnreadableFilesAndLinesAreReported) {
    // No file for the year.
    auto dict = Loaded(-1);
    // A file error reaches the clerk as it is (code 1), naming the file; the method stays in the log.
    EXPECT_EQ(dict->GetErrorInfo()->GetErrorCode(), 1);
    EXPECT_NE(dict->GetErrorInfo()->GetErrorMsg().find("文件["), std::string::npos);
    EXPECT_EQ(dict->GetCodesText(), "");
    EXPECT_EQ(dict->GetMaxDKJE(), Currency());

    // A line without three fields ends the load; the cities before it stay. Blank lines do not
    // count.
    WriteAmounts("甲市|110100|1500\n\n乙市|130200\n丙市|140200|800\n");
    dict = Loaded(-1);
    EXPECT_EQ(dict->GetCodesText(), "110100\r\n");
    EXPECT_NE(dict->GetErrorInfo()->GetErrorMsg().find("第3行"), std::string::npos);

    // The income year becomes part of the path only when it is one.
    EXPECT_THROW(TZFZJDKJECodeDict::AmountFileName("/c/", "../x"), rtl::Exception);
    EXPECT_EQ(TZFZJDKJECodeDict::AmountFileName("/c/", "2019"), "/c/ZFZJDKJE_2019.dat");
}

// The shipped files: each income year the client may be used for has one, each class of city
// answers its amount, and every prefecture-level division of the division list is there.
TEST_F(FWZJCodeDictTest, TheShippedFilesCoverEveryYearAndEveryPrefecture) {
    const fs::path install = buildpaths::BuildPath("install/AppModules/UlvKHD");
    struct Case {
        const char* Code;
        const char* Name;
        int Amount;
    };
    const Case cases[] = {
        {"110100", "北京市", 1500},        // municipality
        {"500200", "重庆市所辖县", 1500},  // the counties of a municipality
        {"330100", "杭州市", 1500},        // provincial capital
        {"440300", "深圳市", 1500},        // specially designated in the state plan
        {"130200", "唐山市", 1100},        // urban districts above one million residents
        {"441900", "东莞市", 1100},        // a city without districts
        {"130800", "承德市", 800},         // urban districts below one million
        {"652900", "阿克苏地区", 800},     // a prefecture
        {"429004", "仙桃市", 800},         // a county-level city under the province
    };
    for (const std::string year : {"2019", "2026", "2027", "2030"}) {
        SCOPED_TRACE(year);
        const std::string name = "ZFZJDKJE_" + year + ".dat";
        ASSERT_TRUE(fs::exists(install / "Configs" / name)) << name;
        fs::copy_file(install / "Configs" / name, FConfigs + name);
        framework::GetGlobalVars()->GetSystemBusinessInfo()->SetSDNF(year);
        auto dict = Loaded();
        for (const auto& c : cases) {
            EXPECT_EQ(dict->GetDKJEByCode(c.Code), Currency::FromInt(c.Amount)) << c.Code;
            EXPECT_EQ(dict->GetNameByCode(c.Code), c.Name) << c.Code;
        }
        EXPECT_EQ(dict->GetMaxDKJE(), Currency::FromInt(1500));
    }

    // Division lines are "xxyy" + name; a prefecture is listed by its six-digit code "xxyy00",
    // or, for the county-level cities under a province ("xx90"), by each of them.
    auto dict = Loaded();
    const auto codes = rtl::Split(dict->GetCodesText(), "\r\n");
    std::ifstream divisions(install / "Report/CantonCode4.dat");
    ASSERT_TRUE(divisions);
    int prefectures = 0;
    for (std::string line; std::getline(divisions, line);) {
        if (line.size() < 4 || line.compare(2, 2, "00") == 0) continue;
        ++prefectures;
        const std::string prefix = line.substr(0, 4);
        int listed = 0;
        for (const auto& code : codes) {
            if (code.size() != 6 || code.compare(0, 4, prefix) != 0) continue;
            ++listed;
            const Currency amount = dict->GetDKJEByCode(code);
            EXPECT_TRUE(amount == Currency::FromInt(1500) || amount == Currency::FromInt(1100) ||
                        amount == Currency::FromInt(800))
                << code;
        }
        EXPECT_GT(listed, 0) << line;
    }
    EXPECT_GT(prefectures, 330);
}

}  // namespace
}  // namespace codedict
