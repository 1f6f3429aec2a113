#include "codedict/f_ZXKCCodeLists.h"

#include "codedict/f_CodeDictRegistry.h"
#include "framework/f_ServiceFramework.h"

namespace codedict {

void AddCodeRows(TCodeTable& table, std::span<const TCodeRow> rows, bool withExt) {
    for (const auto& row : rows) table.Add(row.Code, row.Name, withExt ? row.Name : "");
}

// --- relationship to the taxpayer

TRelationShipCodeDict::TRelationShipCodeDict() : TBaseCodeDictEx("与纳税人关系字典", "nsrgxGz") {}

void TRelationShipCodeDict::Clear() {
    TBaseCodeDictEx::Clear();
    FSYRGXDMList.Clear();
    FSYRGXMCList.Clear();
    FZNGXDMList.Clear();
    FReservedGXDMList.Clear();
}

int32_t TRelationShipCodeDict::PraseGzxx(std::string_view) {
    return framework::RunGuarded(ErrorInfo(), "TRelationShipCodeDict.PraseGzxx", [&] {
        Clear();
        LogDictUpdate(FDictName, FLxID);
        AddCodeRows(FTable, {{"0", "本人或户主"},
                             {"1", "配偶"},
                             {"2", "子"},
                             {"3", "女"},
                             {"4", "孙子、孙女，或外孙子、外孙女"},
                             {"5", "父母"},
                             {"6", "祖父母或外祖父母"},
                             {"7", "兄、弟、姐、妹"},
                             {"8", "其他"}});
        for (int32_t i = 0; i < FTable.Count(); ++i) {
            FValidCodes.Add(FTable.Codes().Item(i));
            FValidNames.Add(FTable.Names().Item(i));
        }
        // The supported elderly: parents and "other"; grandparents are not among them.
        for (const char* code : {"5", "8"}) {
            FSYRGXDMList.Add(code);
            FSYRGXMCList.Add(FTable.NameByCode(code));
        }
        FZNGXDMList.Add(FEZDM);
        FZNGXDMList.Add(FNEDM);
        return 0;
    });
}

// --- education phases and degree levels

TEduPhaseCodeDict::TEduPhaseCodeDict()
    : TBuiltInCodeDict("教育阶段字典", "sjyjdGz",
                       {"TEduPhaseCodeDict.DoUpdateDict", "TEduPhaseCodeDict.PraseGzxx_NZ",
                        "TEduPhaseCodeDict.PraseGzxx"}) {}

void TEduPhaseCodeDict::Clear() {
    TBuiltInCodeDict::Clear();
    FJYJDDM.Clear();
    FJYJDMC.Clear();
    FXLJDDM.Clear();
    FXLJDMC.Clear();
}

void TEduPhaseCodeDict::Fill() {
    FXQJYDM = "10";
    // One code may be a phase and a degree level ("30"), so each kind keeps its own pair.
    for (const auto& [code, name] : std::initializer_list<TCodeRow>{{"10", "学前教育阶段"},
                                                                    {"20", "义务教育"},
                                                                    {"30", "高中阶段教育"},
                                                                    {"40", "高等教育"}}) {
        FJYJDDM.Add(code);
        FJYJDMC.Add(name);
    }
    for (const auto& [code, name] : std::initializer_list<TCodeRow>{{"30", "大学专科"},
                                                                    {"20", "大学本科"},
                                                                    {"14", "硕士研究生"},
                                                                    {"11", "博士研究生"},
                                                                    {"91", "其他"}}) {
        FXLJDDM.Add(code);
        FXLJDMC.Add(name);
    }
}

// --- housing, loans, education, landlords, support, fees

namespace {

const std::initializer_list<TCodeRow> HousingRows = {
    {"01", "房屋所有权证"}, {"02", "不动产权证"}, {"03", "房屋买卖合同"}, {"04", "房屋预售合同"}};

}  // namespace

TFWLXCodeDict::TFWLXCodeDict()
    : TBuiltInCodeDict("房屋类型", "fwlxGz",
                       {"TFWLXCodeDict.DoUpdateDict", "TFWLXCodeDict.PraseGzxx_NZ"}) {}

void TFWLXCodeDict::Fill() { AddRows(HousingRows); }

TFWZSLXCodeDict::TFWZSLXCodeDict()
    : TBuiltInCodeDict("房屋证书类型", "fwzslxGz", {"TFWZSLXCodeDict.DoUpdateDict"}) {}

void TFWZSLXCodeDict::Fill() { AddRows(HousingRows); }

TDKFSCodeDict::TDKFSCodeDict()
    : TBuiltInCodeDict("贷款方式", "dkfsGz",
                       {"TDKFSCodeDict.DoUpdateDict", "TDKFSCodeDict.PraseGzxx_NZ"}) {
    SetCodes();
}

void TDKFSCodeDict::SetCodes() {
    FGJJDKDM = "1";
    FSYDKDM = "2";
    FZHDKDM = "3";
}

void TDKFSCodeDict::Fill() {
    SetCodes();
    AddRows({{FGJJDKDM.c_str(), "公积金贷款"},
             {FSYDKDM.c_str(), "商业贷款"},
             {FZHDKDM.c_str(), "组合贷款"}});
}

TJXJYLXCodeDict::TJXJYLXCodeDict()
    : TBuiltInCodeDict("继续教育类型", "jxjylxGz",
                       {"TJXJYLXCodeDict.DoUpdateDict", "TJXJYLXCodeDict.PraseGzxx_NZ"}) {}

void TJXJYLXCodeDict::Fill() {
    FXLJXJYDM = "10";
    FJNRYZYZGDM = "21";
    FZYJSRYZYZGDM = "22";
    AddRows({{FXLJXJYDM.c_str(), "学历（学位）继续教育"},
             {FJNRYZYZGDM.c_str(), "技能人员职业资格"},
             {FZYJSRYZYZGDM.c_str(), "专业技术人员职业资格"}});
}

TCZFLXCodeDict::TCZFLXCodeDict()
    : TBuiltInCodeDict("住房租赁出租方类型", "CZFLX", {"TCZFLXCodeDict.DoUpdateDict"}) {}

void TCZFLXCodeDict::Fill() {
    FGRDM = "0";
    FZZDM = "1";
    AddRows({{FGRDM.c_str(), "个人"}, {FZZDM.c_str(), "组织"}});
}

TSYLXCodeDict::TSYLXCodeDict()
    : TBuiltInCodeDict("赡养类型", "SYLX", {"TSYLXCodeDict.DoUpdateDict"}) {}

void TSYLXCodeDict::Fill() { AddRows({{"10", "独生子女"}, {"20", "非独生子女"}}); }

TFYLBCodeDict::TFYLBCodeDict()
    : TBuiltInCodeDict("费用类别", "FYLB", {"TFYLBCodeDict.DoUpdateDict"}) {}

void TFYLBCodeDict::Fill() { AddRows({{"01", "报名费"}, {"02", "培训费"}}); }

TSYLRFTFSCodeDict::TSYLRFTFSCodeDict()
    : TNoExtCodeDict("赡养老人分摊方式", "SYLRFTFS", {"TSYLRFTFSCodeDict.DoUpdateDict"}, false) {}

void TSYLRFTFSCodeDict::Fill() {
    AddRows({{FPJFTDM.c_str(), FPJFTMC.c_str()},
             {FYDFTDM.c_str(), FYDFTMC.c_str()},
             {FZDFTDM.c_str(), FZDFTMC.c_str()}});
}

TNSRSFCodeDict::TNSRSFCodeDict()
    : TNoExtCodeDict("纳税人身份", "NSRSF", {"TNSRSFCodeDict.DoUpdateDict"}, false) {}

void TNSRSFCodeDict::Fill() {
    AddRows({{FDSZNDM.c_str(), FDSZNMC.c_str()}, {FFDSZNDM.c_str(), FFDSZNMC.c_str()}});
}

// --- domestic residence

TJNYWZSCodeDict::TJNYWZSCodeDict() : TCodeDict("境内有无住所", "9015") {}

int32_t TJNYWZSCodeDict::GetIndexByText(std::string_view text) {
    if (text == FYou) return 0;
    if (text == FWu) return 1;
    return -1;
}

std::string TJNYWZSCodeDict::GetTextByIndex(int32_t index) {
    switch (index) {
        case 0:
            return FYou;
        case 1:
            return FWu;
        default:
            return {};
    }
}

namespace {

void ZXKCCodeListsInit() {
    using enum TCodeDictKind;
    constexpr auto First = TCodeDictBuild::First;
    RegisterCodeDictClass<RelationShip, TRelationShipCodeDict>(First);
    RegisterCodeDictClass<EduPhase, TEduPhaseCodeDict>(First);
    RegisterCodeDictClass<FWLX, TFWLXCodeDict>(First);
    RegisterCodeDictClass<FWZSLX, TFWZSLXCodeDict>(First);
    RegisterCodeDictClass<DKFS, TDKFSCodeDict>(First);
    RegisterCodeDictClass<JXJYLX, TJXJYLXCodeDict>(First);
    RegisterCodeDictClass<CZFLX, TCZFLXCodeDict>(First);
    RegisterCodeDictClass<SYLX, TSYLXCodeDict>(First);
    RegisterCodeDictClass<FYLB, TFYLBCodeDict>(First);
    RegisterCodeDictClass<SYLRFTFS, TSYLRFTFSCodeDict>(First);
    RegisterCodeDictClass<NSRSF, TNSRSFCodeDict>(First);
    RegisterCodeDictClass<ZXFJKC, TZXFJKCCodeDict>(First);
    RegisterCodeDictClass<JNYWZS, TJNYWZSCodeDict>(First);
}

void ZXKCCodeListsFinal() {
    using enum TCodeDictKind;
    for (auto kind : {RelationShip, EduPhase, FWLX, FWZSLX, DKFS, JXJYLX, CZFLX, SYLX, FYLB,
                      SYLRFTFS, NSRSF, ZXFJKC, JNYWZS}) {
        UnRegisterCodeDictClass(kind, TCodeDictBuild::First);
    }
}

const framework::TUnitRegistration ZXKCCodeListsRegistration(ZXKCCodeListsInit, ZXKCCodeListsFinal);

}  // namespace

}  // namespace codedict
