/*
 * Checks the list of grid columns that is read from an encrypted XML file, and the single column
 * object it holds. The fixture creates the list through the service factory by its GUID, so
 * registration is covered along with behaviour. Init decrypts and parses a file into columns,
 * after which lookups by caption, property name or field name must follow every change to the
 * list. Further tests cover bad indexes, deep copies and files that cannot be read. The column's
 * own defaults, trimming and copying are tested at the end without the environment.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "GlobalVarsEnv.h"
#include "framework/f_ColumnInfoImpl.h"
#include "framework/f_ColumnInfoIntf.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/Exceptions.h"
#include "buildpaths/BuildPaths.h"
#include "winapi/TempDir.h"

namespace framework {
namespace {

namespace fs = std::filesystem;

// Sample.xml of tests/fixtures/columns, encrypted by the build as the installation's files are.
const std::string SampleFile =
    (buildpaths::BuildPath(ULV_FIXTURE_COLUMNS) / "Sample.dat").string();

// Makes a column whose three lookup keys are chosen by the caller; the other values are fixed and
// of no interest to the list tests.
rtl::Ref<IColumnInfo> NewColumn(std::string_view caption, std::string_view propName,
                                std::string_view fieldName) {
    auto column = rtl::MakeRef<TColumnInfo>();
    column->Setup(caption, true, false, false, true, true, 0, propName, fieldName, 1, std::string(),
                  20, false, 90, true, "");
    return column;
}

// Counts folders as well as files, at every depth, so whatever is left behind changes the number.
int FilesIn(const fs::path& folder) {
    int n = 0;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::end(it); ++it) ++n;
    return n;
}

class ColumnInfosTest : public ::testing::Test {
protected:
    void SetUp() override { FColumns = CreateColumnInfos(); }

    // Goes through the factory as ordinary callers do. It returns a value, so it can only use
    // EXPECT; a failure gives a null reference, which the caller has to notice.
    rtl::Ref<IColumnInfos> CreateColumnInfos() {
        rtl::Ref<rtl::IInterface> created;
        EXPECT_TRUE(
            FEnv.Factory().CreateService(IColumnInfos::IID.ToString(), IColumnInfos::IID, created));
        return rtl::Query<IColumnInfos>(created);
    }

    // Writes `plain` encrypted with the installation's key, as the build does.
    std::string EncryptedFile(const std::string& plain) {
        std::string cipher;
        EXPECT_TRUE(GetBaseFuncs()->EncryptBytes(plain, FEnv.Root()->GetConfigFileKey(), cipher));
        const fs::path file = FEnv.Install().Root() / "Columns.dat";
        // Written in binary mode so that no byte of the cipher is changed. The stream is a
        // temporary and closes with this statement, so the file is complete when its name is
        // returned.
        std::ofstream(file, std::ios::binary) << cipher;
        return file.string();
    }

    std::vector<std::string> Captions() {
        std::vector<std::string> captions;
        for (int32_t i = 0; i < FColumns->GetCount(); ++i)
            captions.push_back(FColumns->GetItem(i)->GetCaption());
        return captions;
    }

    // Declared before FColumns so that it is built first and destroyed last: the list is released
    // while the factory still exists.
    testenv::TGlobalVarsEnv FEnv;
    rtl::Ref<IColumnInfos> FColumns;
};

TEST_F(ColumnInfosTest, BothClassesAreCreatedByTheirGuids) {
    ASSERT_TRUE(FColumns);
    EXPECT_EQ(FColumns->GetObject()->ClassName(), "TColumnInfos");
    auto column = CreateColumnInfo();
    ASSERT_TRUE(column);
    // IColumnInfo is queried for IBusinessObject first, because that is the interface used here to
    // reach the class name.
    EXPECT_EQ(rtl::Query<IBusinessObject>(column)->GetObject()->ClassName(), "TColumnInfo");
}

TEST_F(ColumnInfosTest, RegisteredBetweenTheErrorInfoAndThePageInfo) {
    auto classes = GetServiceClassList();
    const int32_t errorInfo = classes->IndexOf(IErrorInfo::IID.ToString());
    const int32_t column = classes->IndexOf(IColumnInfo::IID.ToString());
    const int32_t columns = classes->IndexOf(IColumnInfos::IID.ToString());
    const int32_t pageInfo = classes->IndexOf(IPageInfo::IID.ToString());
    // Only this index needs a check for presence. With it at 0 or more, a missing class with index
    // -1 cannot equal any of the sums below.
    ASSERT_GE(errorInfo, 0);
    EXPECT_EQ(column, errorInfo + 1);
    EXPECT_EQ(columns, errorInfo + 2);
    EXPECT_EQ(pageInfo, errorInfo + 3);
}

// One row of the expected file content. The rows are filled by position, so the order of these
// fields must match the initializers below.
struct TExpectedColumn {
    const char* Caption;
    bool Visible, Fix;
    int32_t Width;
    bool IsMust, IsImport, IsExport, Enable;
    int32_t ColumnType;
    const char* PropName;
    const char* FieldName;
    int32_t FieldType;
    const char* FieldDef;
    int32_t FieldWidth;
    bool FieldKey;
    const char* Tag;
    bool Editable;
};

TEST_F(ColumnInfosTest, ReadsEveryColumnOfTheFileInOrder) {
    ASSERT_TRUE(FColumns->Init(SampleFile));
    // Absent attributes read as false, 0 or empty: a file column without Width has width 0 and
    // one without Enable is disabled. Texts that are no number or Boolean read the same way.
    const TExpectedColumn expected[] = {
        {"工号", true, true, 80, false, true, true, true, 0, "GH", "GH", 1, "", 30, true, "",
         false},
        {"姓名", true, false, 120, true, true, true, true, 0, "XM", "XM", 1, "", 60, false, "",
         true},
        {"收入额", true, false, 100, false, true, true, true, 2, "SRE", "SRE", 3, "0.00", 18, false,
         "1", false},
        {"备注", false, true, 0, false, false, false, false, 0, "BZ", "BZ", 0, "", 0, false, "-1",
         false},
        {"工号", false, false, 60, false, false, false, true, 0, "GH2", "GH2", 0, "", 0, false, "",
         false},
    };
    // Stops the test on a mismatch, because the loop takes its index limit from the list and not
    // from the expected array.
    ASSERT_EQ(FColumns->GetCount(), int32_t(std::size(expected)));
    for (int32_t i = 0; i < FColumns->GetCount(); ++i) {
        SCOPED_TRACE(i);
        const TExpectedColumn& e = expected[i];
        auto c = FColumns->GetItem(i);
        EXPECT_EQ(c->GetCaption(), e.Caption);
        EXPECT_EQ(c->GetVisible(), e.Visible);
        EXPECT_EQ(c->GetFix(), e.Fix);
        EXPECT_EQ(c->GetWidth(), e.Width);
        EXPECT_EQ(c->GetIsMust(), e.IsMust);
        EXPECT_EQ(c->GetIsImport(), e.IsImport);
        EXPECT_EQ(c->GetIsExport(), e.IsExport);
        EXPECT_EQ(c->GetEnable(), e.Enable);
        EXPECT_EQ(c->GetColumnType(), e.ColumnType);
        EXPECT_EQ(c->GetPropName(), e.PropName);
        EXPECT_EQ(c->GetFieldName(), e.FieldName);
        EXPECT_EQ(c->GetFieldType(), e.FieldType);
        // The default is always a variant holding a string, an empty one when the attribute is
        // absent, and not a variant without a value.
        EXPECT_EQ(c->GetFieldDef(), TVariant(std::string(e.FieldDef)));
        EXPECT_EQ(c->GetFieldWidth(), e.FieldWidth);
        EXPECT_EQ(c->GetFieldKey(), e.FieldKey);
        EXPECT_EQ(c->GetTag(), e.Tag);
        EXPECT_EQ(c->GetEditable(), e.Editable);
    }
}

TEST_F(ColumnInfosTest, LookupsOfALoadedFile) {
    ASSERT_TRUE(FColumns->Init(SampleFile));
    // Two columns are captioned "工号": the later one is found.
    EXPECT_EQ(FColumns->IndexOfCaption("工号"), 4);
    EXPECT_EQ(FColumns->IndexOfPropName("SRE"), 2);
    EXPECT_EQ(FColumns->IndexOfFieldName("XM"), 1);
    // Keys compare exactly.
    EXPECT_EQ(FColumns->IndexOfPropName("sre"), -1);
    EXPECT_EQ(FColumns->IndexOfCaption("未知"), -1);

    EXPECT_EQ(FColumns->CaptionOfPropName("SRE"), "收入额");
    EXPECT_EQ(FColumns->FieldNameOfPropName("XM"), "XM");
    // The caption occurs at 0 and at 4, and the later one wins here too, so the answer is GH2 and
    // not GH.
    EXPECT_EQ(FColumns->PropNameOfCaption("工号"), "GH2");
    EXPECT_EQ(FColumns->FieldNameOfCaption("备注"), "BZ");
    EXPECT_EQ(FColumns->PropNameOfFieldName("GH"), "GH");
    EXPECT_EQ(FColumns->CaptionOfFieldName("SRE"), "收入额");
    // A key that is not found gives an empty text, so callers cannot tell it from a column whose
    // value is empty.
    EXPECT_EQ(FColumns->CaptionOfPropName("NONE"), "");
    EXPECT_EQ(FColumns->PropNameOfFieldName("NONE"), "");
}

TEST_F(ColumnInfosTest, LookupsFollowEveryChangeOfTheList) {
    ASSERT_TRUE(FColumns->Init(SampleFile));
    // Looks a key up before the first change, so that any index kept for lookups already exists
    // and has to be brought up to date by the steps below.
    ASSERT_EQ(FColumns->IndexOfCaption("收入额"), 2);

    // Add: found without any rebuild being asked for.
    auto added = NewColumn("所得项目", "SDXM", "SDXMDM");
    EXPECT_EQ(FColumns->Add(added), 5);
    EXPECT_EQ(FColumns->IndexOfCaption("所得项目"), 5);
    EXPECT_EQ(FColumns->FieldNameOfPropName("SDXM"), "SDXMDM");

    // SetItem: the replaced column's keys go, the new one's come.
    FColumns->SetItem(2, NewColumn("应纳税额", "YNSE", "YNSE"));
    EXPECT_EQ(FColumns->IndexOfCaption("收入额"), -1);
    EXPECT_EQ(FColumns->IndexOfPropName("YNSE"), 2);

    // Delete: the later columns move up.
    FColumns->Delete(0);
    EXPECT_EQ(FColumns->IndexOfPropName("GH"), -1);
    EXPECT_EQ(FColumns->IndexOfPropName("YNSE"), 1);
    EXPECT_EQ(FColumns->IndexOf(added.Get()), 4);

    // Exchange and Insert.
    FColumns->Exchange(0, 1);
    EXPECT_EQ(FColumns->IndexOfFieldName("XM"), 1);
    FColumns->Insert(0, NewColumn("序号", "XH", "XH"));
    EXPECT_EQ(FColumns->IndexOfCaption("序号"), 0);
    EXPECT_EQ(FColumns->IndexOfFieldName("XM"), 2);

    // Remove answers the former index; a column not in the list gives -1.
    EXPECT_EQ(FColumns->Remove(added.Get()), 5);
    EXPECT_EQ(FColumns->IndexOfCaption("所得项目"), -1);
    EXPECT_EQ(FColumns->Remove(added.Get()), -1);

    // On an empty list First and Last answer null and do not raise.
    FColumns->Clear();
    EXPECT_EQ(FColumns->IndexOfFieldName("XM"), -1);
    EXPECT_FALSE(FColumns->First());
    EXPECT_FALSE(FColumns->Last());
}

// Reading outside the list gives null, while changing it there raises EListError.
TEST_F(ColumnInfosTest, IndexesOutsideTheList) {
    FColumns->Add(NewColumn("姓名", "XM", "XM"));
    EXPECT_FALSE(FColumns->GetItem(1));
    EXPECT_FALSE(FColumns->GetItem(-1));
    EXPECT_THROW(FColumns->Delete(1), rtl::EListError);
    EXPECT_THROW(FColumns->SetItem(-1, NewColumn("a", "b", "c")), rtl::EListError);
    // With one column, 1 is still a valid place to insert, as it means the end; 2 would leave a
    // gap.
    EXPECT_THROW(FColumns->Insert(2, NewColumn("a", "b", "c")), rtl::EListError);
    EXPECT_THROW(FColumns->Exchange(0, 1), rtl::EListError);
    // The refused calls must have left the list as it was.
    EXPECT_EQ(FColumns->GetCount(), 1);
    FColumns->Insert(1, NewColumn("工号", "GH", "GH"));
    EXPECT_EQ(FColumns->Last()->GetCaption(), "工号");
    EXPECT_EQ(FColumns->First()->GetCaption(), "姓名");
}

TEST_F(ColumnInfosTest, AssignCopiesEveryColumnIntoNewObjects) {
    ASSERT_TRUE(FColumns->Init(SampleFile));
    auto copy = CreateColumnInfos();
    // Gives the target a column of its own, to show that Assign replaces the content and its
    // lookup keys and does not append.
    copy->Add(NewColumn("旧", "OLD", "OLD"));
    copy->Assign(FColumns.Get());
    ASSERT_EQ(copy->GetCount(), FColumns->GetCount());
    for (int32_t i = 0; i < copy->GetCount(); ++i) {
        auto from = FColumns->GetItem(i);
        auto to = copy->GetItem(i);
        // The columns must be separate objects, otherwise a change in the copy would show in the
        // source.
        EXPECT_NE(from.Get(), to.Get());
        EXPECT_EQ(to->GetCaption(), from->GetCaption());
        EXPECT_EQ(to->GetFieldWidth(), from->GetFieldWidth());
        EXPECT_EQ(to->GetEditable(), from->GetEditable());
    }
    EXPECT_EQ(copy->IndexOfCaption("旧"), -1);
    EXPECT_EQ(copy->IndexOfPropName("SRE"), 2);
}

TEST_F(ColumnInfosTest, AFileThatCannotBeReadLeavesTheListEmpty) {
    // Starts with a column in the list, so the count of 0 below shows that a failed Init also
    // removes what was there before.
    FColumns->Add(NewColumn("姓名", "XM", "XM"));
    const std::string plain = "<Columns><Column Caption=\"姓名\"/></Columns>";
    const fs::path unencrypted = FEnv.Install().Root() / "Plain.dat";
    std::ofstream(unencrypted) << plain;
    const std::string missing = (FEnv.Install().Root() / "Missing.dat").string();

    // The first two cases fail at decryption. The third decrypts correctly and fails only when it
    // is parsed, so for it just the prefix of the log line is checked.
    struct TCase {
        const char* Name;
        std::string File;
        const char* Message;
    } cases[] = {
        {"missing", missing, "系统异常，解密失败！"},
        {"not encrypted", unencrypted.string(), "系统异常，解密失败！"},
        {"not XML", EncryptedFile("这不是列信息"), ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Drops the lines of the previous case, which could otherwise satisfy the checks below.
        FEnv.Factory().Debugger().Clear();
        EXPECT_FALSE(FColumns->Init(c.File));
        EXPECT_EQ(FColumns->GetCount(), 0);
        EXPECT_TRUE(FEnv.Logged("[" + c.File + "]"));
        EXPECT_TRUE(FEnv.Logged(std::string("[TColumnInfos.Init]") + c.Message));
    }
}

TEST_F(ColumnInfosTest, TheDecryptedTextNeverReachesTheDisk) {
    const std::string file = EncryptedFile("<Columns><Column Caption=\"姓名\"/></Columns>");
    // Counted after the encrypted file has been made, so only what Init leaves behind can change
    // the number.
    const int before = FilesIn(winapi::PrivateTempDir());
    ASSERT_TRUE(FColumns->Init(file));
    EXPECT_EQ(FColumns->GetCount(), 1);
    EXPECT_EQ(FilesIn(winapi::PrivateTempDir()), before);
}

TEST(ColumnInfoTest, ClearGivesTheDefaultsAndSetupTrims) {
    auto column = rtl::MakeRef<TColumnInfo>();
    auto self = column->Setup("  姓名 ", true, true, true, true, true, 3, " XM ", " XM ", 2,
                              std::string("无"), 40, true, 10, false, " 1 ");
    // Setup returns the column itself, so creation and setup can be written as one expression.
    EXPECT_EQ(self.Get(), static_cast<IColumnInfo*>(column.Get()));
    EXPECT_EQ(column->GetCaption(), "姓名");
    EXPECT_EQ(column->GetPropName(), "XM");
    EXPECT_EQ(column->GetFieldName(), "XM");
    // Unlike the caption and the two names, the tag keeps its blanks.
    EXPECT_EQ(column->GetTag(), " 1 ");
    // Setup has no parameter for this flag, so it is turned on here to show that Clear turns it
    // off.
    column->SetEditable(true);

    column->Clear();
    EXPECT_EQ(column->GetCaption(), "");
    // A cleared column is 100 wide and enabled, whereas one read from a file without these
    // attributes has width 0 and is disabled.
    EXPECT_EQ(column->GetWidth(), 100);
    EXPECT_TRUE(column->GetEnable());
    EXPECT_FALSE(column->GetVisible());
    EXPECT_FALSE(column->GetFieldKey());
    EXPECT_FALSE(column->GetEditable());
    EXPECT_EQ(column->GetFieldWidth(), 0);
    EXPECT_EQ(column->GetFieldDef(), TVariant(std::string()));
}

TEST(ColumnInfoTest, AssignCopiesEveryFieldWithTheFieldWidth) {
    auto source = rtl::MakeRef<TColumnInfo>();
    // The default is an integer here and not a string, to show that Assign copies a variant of
    // another type too.
    source->Setup("收入额", true, false, true, false, true, 2, "SRE", "SRE", 3, int64_t(5), 18,
                  true, 110, false, "1");
    source->SetEditable(true);
    auto target = rtl::MakeRef<TColumnInfo>();
    target->Assign(source.Get());
    // The published properties are the fields, so comparing them by name covers every one.
    for (int32_t i = 0; i < source->PropCount(); ++i)
        EXPECT_EQ(target->GetPropText(i), source->GetPropText(i)) << source->PropName(i);
    EXPECT_EQ(target->GetFieldWidth(), 18);
    // Fails when a field is added or removed, as a reminder to extend the expected columns above
    // as well.
    EXPECT_EQ(source->PropCount(), 17);
}

// Runs outside the fixture, where no factory is in place. The result must be a null reference and
// not an exception.
TEST(ColumnInfoTest, NoColumnWithoutAFactory) { EXPECT_FALSE(CreateColumnInfo()); }

}  // namespace
}  // namespace framework
