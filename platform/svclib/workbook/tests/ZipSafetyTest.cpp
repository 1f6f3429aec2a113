#include <gtest/gtest.h>

#include "TestFiles.h"
#include "workbook/Reader.h"
#include "workbook/TemplateEditor.h"
#include "workbook/ZipPackage.h"

namespace workbook {
namespace {

TEST(ZipSafetyTest, EntryNames) {
    struct Case {
        const char* Name;
        bool Safe;
    } cases[] = {
        {"xl/workbook.xml", true},
        {"[Content_Types].xml", true},
        {"xl/", true},
        {"a..b/c", true},
        {"/etc/passwd", false},
        {"\\x.xml", false},
        {"../x.xml", false},
        {"xl/../../x", false},
        {"xl\\..\\x", false},
        {"C:/x.xml", false},
        {"", false},
        {"xl/..", false},
    };
    for (auto& c : cases) EXPECT_EQ(ZipPackage::IsSafeEntryName(c.Name), c.Safe) << c.Name;
}

TEST(ZipSafetyTest, PartNames) {
    struct Case {
        const char* Source;
        const char* Target;
        const char* Out;  // nullptr: leaves the package
    } cases[] = {
        {"xl/workbook.xml", "worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "/xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml"},
        {"xl/workbook.xml", "./worksheets/../styles.xml", "xl/styles.xml"},
        {"xl/workbook.xml", "../docProps/app.xml", "docProps/app.xml"},
        {"", "xl/workbook.xml", "xl/workbook.xml"},
        {"xl/workbook.xml", "../../etc/passwd", nullptr},
        {"xl/workbook.xml", "/../x", nullptr},
    };
    for (auto& c : cases) {
        auto got = ResolvePartName(c.Source, c.Target);
        if (c.Out)
            EXPECT_EQ(got, std::optional<std::string>(c.Out)) << c.Target;
        else
            EXPECT_FALSE(got) << c.Target;
    }
    EXPECT_EQ(RelsPartName("xl/workbook.xml"), "xl/_rels/workbook.xml.rels");
    EXPECT_EQ(RelsPartName(""), "_rels/.rels");
    EXPECT_EQ(ZipPackage::Key("/XL\\Workbook.xml"), "xl/workbook.xml");
}

TEST(ZipSafetyTest, UnsafePackagesAreRefused) {
    auto withEntry = test::MinimalParts("");
    withEntry.push_back({"../../evil.txt", "x"});
    auto absolute = test::MinimalParts("");
    absolute.push_back({"/tmp/evil.txt", "x"});
    auto escapingRel = test::MinimalParts("");
    escapingRel[2].second =
        "<Relationships><Relationship Id=\"s1\" Type=\"x/worksheet\" "
        "Target=\"../../../etc/passwd\"/></Relationships>";
    for (auto* parts : {&withEntry, &absolute, &escapingRel}) {
        auto path = test::MakeZip(*parts);
        try {
            OpenXlsx(path);
            ADD_FAILURE();
        } catch (const EWorkbookError& e) {
            EXPECT_EQ(e.GetKind(), EWorkbookError::Kind::Unsafe);
            EXPECT_NE(std::string(e.what()).find("不安全的路径"), std::string::npos) << e.what();
        }
        EXPECT_THROW(TemplateEditor{path}, EWorkbookError);
    }
}

}  // namespace
}  // namespace workbook
