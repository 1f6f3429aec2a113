#include <gtest/gtest.h>

#include <string>

#include "svclib/NameText.h"

namespace svclib {
namespace {

TEST(NameTextTest, ConvertNameGivesTheFormTheTaxAuthorityKeeps) {
    const struct {
        std::string Name, Converted;
    } cases[] = {
        {"张三", "张三"},
        {"  张三\u3000", "张三"},
        {"", ""},
        {"   ", ""},
        // Every typed separator of a transcribed name becomes the middle dot, blanks beside it go.
        {"阿依古丽·买买提", "阿依古丽·买买提"},
        {"阿依古丽•买买提", "阿依古丽·买买提"},
        {"阿依古丽．买买提", "阿依古丽·买买提"},
        {"阿依古丽.买买提", "阿依古丽·买买提"},
        {"阿依古丽 . 买买提", "阿依古丽·买买提"},
        {"阿依古丽 ・ 买买提", "阿依古丽·买买提"},
        {"阿依古丽‧买买提", "阿依古丽·买买提"},
        // A full stop in a name of Latin letters stays.
        {"J. Smith", "J. Smith"},
        {"Tom  \t Lee", "Tom Lee"},
        {"ＴＯＭ　ＬＥＥ", "TOM LEE"},
        {"Ａｎｎ１", "Ann1"},
        // Not UTF-8: as it is.
        {"\xFF 张", "\xFF 张"},
    };
    for (const auto& c : cases) EXPECT_EQ(ConvertName(c.Name), c.Converted) << c.Name;
}

}  // namespace
}  // namespace svclib
