#pragma once

#include <string>

namespace framework {
struct IErrorInfo;
struct IKjywrInfo;
}  // namespace framework

// The company's texts a declaration's head carries (kjywrmc, jbrxm and the others) pass the one
// character rule of every declaration text before a declaration is made: a company downloaded
// before the downloads checked them may still hold a character the authority's reader would not
// see or that GBK cannot write.
namespace withholdcore {

// The refusal naming the first such text, its character and why (rtl::HiddenCharacterNote) and
// where the clerk mends it, e.g. "申报表不能生成：企业信息[纳税人名称]含有不能显示的字符。
// 第3个字符U+200B看不见，请删除。请通过【系统设置-税务信息】重新下载企业信息后再申报。";
// empty when every text passes.
std::string RefusedHeadText(framework::IKjywrInfo& agent);
// Whether the current company's texts pass; otherwise `error` holds the refusal (code 1).
bool HeadTextsPass(framework::IErrorInfo& error);

}  // namespace withholdcore
