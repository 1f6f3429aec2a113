#include "codedict/f_FilingKindCodeDicts.h"

#include "codedict/f_CodeDictRegistry.h"
#include "framework/f_ServiceFramework.h"

namespace codedict {

namespace {

constexpr TBuiltInRow FQBALXRows[] = {
    {"1", "股票期权或认购股票个人所得税分期缴纳备案表"},
    {"2", "股权奖励个人所得税分期缴纳备案表"},
    {"3", "转增股本个人所得税分期缴纳备案表"},
};

constexpr TBuiltInRow GPLXRows[] = {
    {"1", "A股"}, {"2", "B股"}, {"3", "H股"}, {"4", "美股"}, {"5", "其他"},
};

constexpr TBuiltInRow GQSRRows[] = {
    {"GPQQ", "股票期权"},
    {"GPZZQ", "股票增值权"},
    {"XZXGP", "限制性股票"},
};
constexpr const char* GQSRCodes[] = {"01", "02", "03"};

constexpr TBuiltInRow YXLZJZERows[] = {
    {"0", "限额扣除"},
    {"1", "全额扣除"},
    {"2", "混合"},
};
constexpr const char* YXLZJZERatios[] = {"0.30", "1.00", "0.00"};

constexpr TBuiltInRow JWRYNDSBBBLBRows[] = {
    {"A061005016", "年度申报"},
    {"A061005017", "离职离境清算"},
};

constexpr TBuiltInRow DYBASBLBRows[] = {
    {"DYBA01", "非上市公司递延纳税备案表"},
    {"DYBA02", "上市公司延期纳税备案表"},
    {"DYBA03", "技术成果投资入股递延纳税备案表"},
    {"DYBA04", "递延纳税情况年度报告表"},
};

constexpr TBuiltInRow DYBASJLBRows[] = {
    {"DYBA0101", "非上市公司-股票期权"},   {"DYBA0102", "非上市公司-股权奖励"},
    {"DYBA0103", "非上市公司-限制性股票"}, {"DYBA0201", "上市公司-股票期权"},
    {"DYBA0202", "上市公司-股权奖励"},     {"DYBA0203", "上市公司-限制性股票"},
    {"DYBA0301", "技术成果投资入股"},      {"DYBA0401", "递延纳税情况年度报告表"},
};

constexpr TBuiltInRow DYBAJSCGRows[] = {
    {"0", "－请选择－"},       {"1", "专利技术（含国防专利）"},
    {"2", "计算机软件著作权"}, {"3", "集成电路布图设计专有权"},
    {"4", "植物新品种权"},     {"5", "生物医药新品种"},
    {"6", "其他技术成果"},
};

constexpr TCodeDictKind FilingKinds[] = {
    TCodeDictKind::FQBALX,   TCodeDictKind::GPLX,         TCodeDictKind::GQSR,
    TCodeDictKind::YXLZJZE,  TCodeDictKind::JWRYNDSBBBLB, TCodeDictKind::DYBASBLB,
    TCodeDictKind::DYBASJLB, TCodeDictKind::DYBAJSCG,
};

void FilingKindCodeDictsInit() {
    RegisterCodeDictClass<TCodeDictKind::FQBALX, TFQBALXCodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<TCodeDictKind::GPLX, TGPLXCodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<TCodeDictKind::GQSR, TGQSRCodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<TCodeDictKind::YXLZJZE, TYXLZJZECodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<TCodeDictKind::JWRYNDSBBBLB, TJWRYNDSBBBLBCodeDict>(
        TCodeDictBuild::First);
    RegisterCodeDictClass<TCodeDictKind::DYBASBLB, TDYBASBLBCodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<TCodeDictKind::DYBASJLB, TDYBASJLBCodeDict>(TCodeDictBuild::First);
    RegisterCodeDictClass<TCodeDictKind::DYBAJSCG, TDYBAJSCGCodeDict>(TCodeDictBuild::First);
}

void FilingKindCodeDictsFinal() {
    for (auto kind : FilingKinds) UnRegisterCodeDictClass(kind, TCodeDictBuild::First);
}

const framework::TUnitRegistration FilingKindCodeDictsRegistration(FilingKindCodeDictsInit,
                                                                   FilingKindCodeDictsFinal);

}  // namespace

TFQBALXCodeDict::TFQBALXCodeDict()
    : TBuiltInCodeDict("分期备案类型", "9008", "TFQBALXCodeDict", FQBALXRows) {}

TGPLXCodeDict::TGPLXCodeDict() : TBuiltInCodeDict("股票类型", "9009", "TGPLXCodeDict", GPLXRows) {}

TGQSRCodeDict::TGQSRCodeDict()
    : TFourColumnCodeDict("股权收入类型", "9010", "TGQSRCodeDict", GQSRRows, GQSRCodes) {}

TYXLZJZECodeDict::TYXLZJZECodeDict()
    : TFourColumnCodeDict("捐赠方式", "", "TYXLZJZECodeDict", YXLZJZERows, YXLZJZERatios) {}

TJWRYNDSBBBLBCodeDict::TJWRYNDSBBBLBCodeDict()
    : TBuiltInCodeDict("外籍人员年都申报类型", "9011", "TJWRYNDSBBBLBCodeDict", JWRYNDSBBBLBRows) {}

// The deferred-tax filing kinds trace under the name of their family.
TDYBASBLBCodeDict::TDYBASBLBCodeDict()
    : TBuiltInCodeDict("递延纳税申报类型", "9012", "TDYBACodeDict", DYBASBLBRows) {}

TDYBASJLBCodeDict::TDYBASJLBCodeDict()
    : TBuiltInCodeDict("递延纳税数据类型", "9013", "TDYBASJLBCodeDict", DYBASJLBRows) {}

TDYBAJSCGCodeDict::TDYBAJSCGCodeDict()
    : TBuiltInCodeDict("递延纳税备案技术成果类型", "9014", "TDYBAJSCGCodeDict", DYBAJSCGRows) {}

}  // namespace codedict
