#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "rtl/Interface.h"

// The code dictionaries as every plug-in sees them: a table of code, name and a third column
// (ext) per dictionary, searched by each, and the service that hands every dictionary out.
// Plug-ins call these operations by position, so their order is binding.
//
// Texts go in and come out as UTF-8; an empty result means "no such entry". No operation raises:
// a failed load leaves the dictionary empty (or partly filled) with the reason in its error info.
namespace codedict {

// Identity, error info, loading. UpdateDict empties the dictionary and loads it again from its
// rule source: 0 when loaded, -1 with the reason in GetErrorInfo.
struct ICodeDict : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{831443AD-5D64-4EE9-95F5-D752907BA565}")
    virtual std::string GetDictName() = 0;
    // The rule-set key (PZB_NEW.LXID or PZB.LxID) or the dictionary's own kind.
    virtual std::string GetLxID() = 0;
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    // The flag is handed to the loader unchanged.
    virtual int32_t UpdateDict(int32_t flag) = 0;
    // Empties the dictionary and resets its error info.
    virtual void Clear() = 0;

protected:
    ~ICodeDict() = default;
};

// The three-column table and its lookups. Lookups ignore ASCII letter case; where a text occurs
// more than once, they find its last entry.
struct IBaseCodeDict : ICodeDict {
    ULV_INTERFACE(ICodeDict, "{78E72270-C09D-4120-B6A7-E89F86E1A9FE}")
    // The code of the entry with this name, else the first code the alias list keeps for it.
    virtual std::string GetCodeByName(std::string_view name) = 0;
    virtual std::string GetNameByCode(std::string_view code) = 0;
    // By name, else by ext, else by alias, else the dictionary's default code.
    virtual std::string GetCodeByNameDef(std::string_view text) = 0;
    virtual std::string GetExtByCode(std::string_view code) = 0;
    // The code of the entry whose name (else ext) is the text; for a code, that entry's name.
    virtual std::string GetCodeByNameOrExt(std::string_view text) = 0;
    // Every code (name, ext), each followed by CR LF.
    virtual std::string GetCodesText() = 0;
    virtual std::string GetNamesText() = 0;
    virtual std::string GetExtsText() = 0;
    // Entry index, -1 when absent.
    virtual int32_t IndexOfCode(std::string_view code) = 0;
    virtual int32_t IndexOfName(std::string_view name) = 0;
    virtual int32_t IndexOfExt(std::string_view ext) = 0;

protected:
    ~IBaseCodeDict() = default;
};

// Adds the codes and names of the entries that the rule set marks valid.
struct IBaseCodeDictEx : IBaseCodeDict {
    ULV_INTERFACE(IBaseCodeDict, "{29B4D49B-206A-4A49-8F25-D3FFF507609A}")
    virtual std::string GetValidCodesText() = 0;
    virtual std::string GetValidNamesText() = 0;
    virtual int32_t IndexOfValidCode(std::string_view code) = 0;
    virtual int32_t IndexOfValidName(std::string_view name) = 0;

protected:
    ~IBaseCodeDictEx() = default;
};

// --- the interfaces of the individual dictionaries: identity and parent. Each one's own
// operations are declared with its dictionary, after the parent's, in their binding order.
//
// Three interfaces carry no identity of their own (the null identity here) and three share one
// ({E3A8CD86-...}); callers get those only through their typed getter, never by asking an
// object for an identity. To give an interface its operations, replace its line by a full
// declaration in the same place.
#define ULV_CODE_DICT_INTERFACE(Name, Parent, GuidText) \
    struct Name : Parent {                              \
        ULV_INTERFACE(Parent, GuidText)                 \
                                                        \
    protected:                                          \
        ~Name() = default;                              \
    }

ULV_CODE_DICT_INTERFACE(IZZLXCodeDict, IBaseCodeDict, "{46D41499-3F9C-4B9E-BFFD-B9F5D82676DB}");
ULV_CODE_DICT_INTERFACE(ISDXMCodeDict, IBaseCodeDict, "{5CAC0D06-FC8F-44E0-8DA0-0B747C5E48A8}");
ULV_CODE_DICT_INTERFACE(IGJDQCodeDict, IBaseCodeDict, "{558AD0C5-DAF5-4A02-9CF9-3D2DD95002C3}");
ULV_CODE_DICT_INTERFACE(IBIZHCodeDict, IBaseCodeDict, "{AE667F8B-C1E3-4840-97BF-4E8B85F80F5C}");
ULV_CODE_DICT_INTERFACE(ISYGSCodeDict, IBaseCodeDict, "{3658AFF7-1DD8-4998-889C-C5043E981063}");
ULV_CODE_DICT_INTERFACE(IZIWUCodeDict, IBaseCodeDict, "{648C5159-A1D8-4E2A-9473-AE1555970722}");
ULV_CODE_DICT_INTERFACE(IXELICodeDict, IBaseCodeDict, "{8637B00A-0986-452B-A35E-2080CA79140D}");
ULV_CODE_DICT_INTERFACE(IZIYECodeDict, IBaseCodeDict, "{63B2CE1C-A31B-4C2E-8040-4F6B1D335AAC}");
ULV_CODE_DICT_INTERFACE(IDJLXCodeDict, IBaseCodeDict, "{830561B9-BEE1-4ACF-9CE4-5F7B98D0A072}");
ULV_CODE_DICT_INTERFACE(IJSGSCodeDict, ICodeDict, "{0B63F279-613A-4580-B19D-CE4D7678E11F}");
ULV_CODE_DICT_INTERFACE(IXDSLCodeDict, ICodeDict, "{C26D9606-A2B3-4778-A577-0305DC1EB1BA}");
ULV_CODE_DICT_INTERFACE(IYWCSCodeDict, ICodeDict, "{7600759A-8868-4B5C-B671-AFC5FD85FCC7}");
ULV_CODE_DICT_INTERFACE(IZFJGCodeDict, IBaseCodeDict, "{0FB11391-4EDA-4322-9A05-460C9BC4B266}");
ULV_CODE_DICT_INTERFACE(IZSPMCodeDict, IBaseCodeDict, "{92D656EF-C1E0-4B23-985E-C8073E0FED63}");
ULV_CODE_DICT_INTERFACE(INSRZTCodeDict, IBaseCodeDict, "{2B14ECFC-2C41-4552-B78F-69FB8F3D5894}");
ULV_CODE_DICT_INTERFACE(INSRXBCodeDict, IBaseCodeDict, "{1A1882EB-956A-4B26-A33F-337F8CEF956D}");
ULV_CODE_DICT_INTERFACE(IZIFDCodeDict, IBaseCodeDict, "{4A917439-3FEF-4359-94E8-319C569B1DC5}");
ULV_CODE_DICT_INTERFACE(ISIFUCodeDict, ICodeDict, "{AB95B6E4-2AE3-4ACF-ADBD-F2A83A5046B5}");
ULV_CODE_DICT_INTERFACE(IZHCSCodeDict, ICodeDict, "{0FB7BA89-3BAB-40E4-9FA2-AB25AA6CB4C2}");
ULV_CODE_DICT_INTERFACE(IXZQHDMCodeDict, IBaseCodeDict, "{C040963A-9DA1-44B0-8F09-3926B939C956}");
ULV_CODE_DICT_INTERFACE(IHYCodeDict, IBaseCodeDict, "{1DA793A2-04C9-485E-8177-8DAE88FC07EA}");
ULV_CODE_DICT_INTERFACE(IFollowHelpCodeDict, IBaseCodeDict,
                        "{62C15BE6-25E0-444D-B88F-29E1B2F5F4E1}");
ULV_CODE_DICT_INTERFACE(IFDFSCodeDict, IBaseCodeDict, "{8A891931-A539-4240-B8DC-449E87C93182}");
ULV_CODE_DICT_INTERFACE(IJZNSCodeDict, IBaseCodeDict, "{F3D80695-0AC3-4A8E-8C07-998401E41066}");
ULV_CODE_DICT_INTERFACE(IJMXXCodeDict, rtl::IInterface, "{B0537904-AF81-411C-A932-58A11DBCE252}");
ULV_CODE_DICT_INTERFACE(IMatchDictItem, rtl::IInterface,
                        "{54A9568C-03F2-47DE-A9AB-0E4F0471C272}");
ULV_CODE_DICT_INTERFACE(IInterLigentMatchDict, rtl::IInterface,
                        "{A9433761-7066-42B9-940B-B616EB986E2C}");
ULV_CODE_DICT_INTERFACE(ISHGXHLJSBLCodeDict, framework::IBusinessObject,
                        "{27D8E362-8501-4FCE-BA24-6B963A365C90}");
ULV_CODE_DICT_INTERFACE(IZDGXHLFJXXCodeDict, framework::IBusinessObject,
                        "{00000000-0000-0000-0000-000000000000}");
ULV_CODE_DICT_INTERFACE(IFQBALXCodeDict, IBaseCodeDict, "{BBC96BEA-949E-4A2C-AE21-9C8BDD189AAD}");
ULV_CODE_DICT_INTERFACE(IGPLXCodeDict, IBaseCodeDict, "{6CDF6BB3-4F30-423F-A657-123A3874BB3C}");
ULV_CODE_DICT_INTERFACE(IGQSRCodeDict, IBaseCodeDict, "{295507DB-7D74-4D6C-B3F8-5ACA7E687125}");
ULV_CODE_DICT_INTERFACE(IYXLZJZECodeDict, IBaseCodeDict,
                        "{DF0A5DF1-5382-464E-9605-2A810DFE5525}");
ULV_CODE_DICT_INTERFACE(IJWRYNDSBBBLBCodeDict, IBaseCodeDict,
                        "{B8888499-E9D9-4A26-8E55-AFEE0A19E100}");
ULV_CODE_DICT_INTERFACE(IDYBASBLBCodeDict, IBaseCodeDict,
                        "{DF68D7DB-D207-4DAF-B9B2-071AC3B433C5}");
ULV_CODE_DICT_INTERFACE(IDYBASJLBCodeDict, IBaseCodeDict,
                        "{194945B8-2FCB-4FA4-BBBB-B5807A85242E}");
ULV_CODE_DICT_INTERFACE(IDYBAJSCGCodeDict, IBaseCodeDict,
                        "{A990D459-8C6A-48D6-A786-81699F066E5E}");
ULV_CODE_DICT_INTERFACE(ISYLRFTFSCodeDict, IBaseCodeDict,
                        "{00000000-0000-0000-0000-000000000000}");
ULV_CODE_DICT_INTERFACE(INSRSFCodeDict, IBaseCodeDict, "{00000000-0000-0000-0000-000000000000}");
ULV_CODE_DICT_INTERFACE(IJZDZCodeDict, ICodeDict, "{1AF84379-E198-4604-A278-6F89163F9078}");
ULV_CODE_DICT_INTERFACE(IBanksCodeDict, IBaseCodeDictEx, "{FD53748F-AA04-487B-BF99-D88038030EF9}");
ULV_CODE_DICT_INTERFACE(IDZTXFSCodeDict, IBaseCodeDictEx,
                        "{ABA43C9F-5C14-45B7-A246-A2F58E7A2DEE}");
ULV_CODE_DICT_INTERFACE(IRelationShipCodeDict, IBaseCodeDictEx,
                        "{D8026A65-2852-4AD8-994F-4AA0D9E86147}");
ULV_CODE_DICT_INTERFACE(ITaxDeductCodeDict, IBaseCodeDictEx,
                        "{B24AB744-248A-451E-B24A-968BF75C12F8}");
ULV_CODE_DICT_INTERFACE(IEduPhaseCodeDict, IBaseCodeDict,
                        "{4C5A2CEA-F685-4476-9F95-69657B6AF8B9}");
ULV_CODE_DICT_INTERFACE(IPathogenyCodeDict, IBaseCodeDictEx,
                        "{5E7F5A6F-B3B3-4840-8017-176323F22635}");
ULV_CODE_DICT_INTERFACE(IXTCSCodeDict, IBaseCodeDict, "{D4B8552E-090A-4863-A9F1-049F22081AED}");
ULV_CODE_DICT_INTERFACE(IJNYWZSCodeDict, ICodeDict, "{5F2166D4-C6D4-4E84-A7A4-FB28E9ACF36B}");
ULV_CODE_DICT_INTERFACE(IJMXXYHCodeDict, IBaseCodeDict, "{2FA779A9-8366-48D3-854F-96A2F79F6D28}");
ULV_CODE_DICT_INTERFACE(IFWLXCodeDict, IBaseCodeDict, "{958B1139-249B-4F26-9543-FF4D34D0DE3B}");
ULV_CODE_DICT_INTERFACE(IFWZSLXCodeDict, IBaseCodeDict, "{F4E00987-B933-4254-973D-F00327161949}");
ULV_CODE_DICT_INTERFACE(IDKFSCodeDict, IBaseCodeDict, "{ED5B96D7-AE9C-4E92-BAF4-773440113D68}");
ULV_CODE_DICT_INTERFACE(IJXJYLXCodeDict, IBaseCodeDict, "{9858E3FE-0828-40A5-A332-278B46AE9870}");
ULV_CODE_DICT_INTERFACE(ICZFLXCodeDict, IBaseCodeDict, "{C828B3FD-4728-4148-9732-33CD30934C51}");
ULV_CODE_DICT_INTERFACE(IZXFJKCCodeDict, IBaseCodeDict, "{E95D5865-61B2-486D-9E5B-5E24FC61094B}");
ULV_CODE_DICT_INTERFACE(ISYLXCodeDict, IBaseCodeDict, "{031F665A-D1B9-4032-982C-2660C4098F58}");
ULV_CODE_DICT_INTERFACE(IFYLBCodeDict, IBaseCodeDict, "{0FFA7B17-0966-4A97-A078-F3AE9BE5B776}");
ULV_CODE_DICT_INTERFACE(IZFZJDKJECodeDict, IBaseCodeDict,
                        "{E3A8CD86-96A7-4D53-B8F0-B3BE40EE4D2F}");
ULV_CODE_DICT_INTERFACE(IJNRYZYZGCodeDict, IBaseCodeDict,
                        "{E3A8CD86-96A7-4D53-B8F0-B3BE40EE4D2F}");
ULV_CODE_DICT_INTERFACE(IZYJSRYZYZGCodeDict, IBaseCodeDict,
                        "{E3A8CD86-96A7-4D53-B8F0-B3BE40EE4D2F}");

#undef ULV_CODE_DICT_INTERFACE

// The one object through which every plug-in reaches the dictionaries (GetCodeDictService).
// A getter creates its dictionary on first call, loads it once and hands out the same object on
// every later call; the service keeps one reference, callers may keep theirs. A dictionary that
// no loaded library provides is answered with an empty reference.
struct ICodeDictService : framework::IBusinessObject {
    ULV_INTERFACE(framework::IBusinessObject, "{5E66734C-D7F6-412E-BB11-75A736E78733}")
    virtual rtl::Ref<framework::IErrorInfo> GetErrorInfo() = 0;
    virtual rtl::Ref<IZZLXCodeDict> GetZZLXCodeDict() = 0;
    virtual rtl::Ref<ISDXMCodeDict> GetSDXMCodeDict() = 0;
    virtual rtl::Ref<IGJDQCodeDict> GetGJDQCodeDict() = 0;
    virtual rtl::Ref<IBIZHCodeDict> GetBIZHCodeDict() = 0;
    virtual rtl::Ref<ISYGSCodeDict> GetSYGSCodeDict() = 0;
    virtual rtl::Ref<IZIWUCodeDict> GetZIWUCodeDict() = 0;
    virtual rtl::Ref<IXELICodeDict> GetXELICodeDict() = 0;
    virtual rtl::Ref<IZIYECodeDict> GetZIYECodeDict() = 0;
    virtual rtl::Ref<IDJLXCodeDict> GetDJLXCodeDict() = 0;
    virtual rtl::Ref<IXDSLCodeDict> GetXDSLCodeDict() = 0;
    virtual rtl::Ref<IZFJGCodeDict> GetZFJGCodeDict() = 0;
    virtual rtl::Ref<IZSPMCodeDict> GetZSPMCodeDict() = 0;
    virtual rtl::Ref<IZHCSCodeDict> GetZHCSCodeDict() = 0;
    virtual rtl::Ref<INSRZTCodeDict> GetNSRZTCodeDict() = 0;
    virtual rtl::Ref<INSRXBCodeDict> GetNSRXBCodeDict() = 0;
    virtual rtl::Ref<IZIFDCodeDict> GetZIFDCodeDict() = 0;
    virtual rtl::Ref<ISIFUCodeDict> GetSIFUCodeDict() = 0;
    virtual rtl::Ref<IJSGSCodeDict> GetJSGSCodeDict() = 0;
    virtual rtl::Ref<IYWCSCodeDict> GetYWCSCodeDict() = 0;
    virtual rtl::Ref<IXZQHDMCodeDict> GetXZQHDMCodeDict() = 0;
    virtual rtl::Ref<IHYCodeDict> GetHYCodeDict() = 0;
    virtual rtl::Ref<IFollowHelpCodeDict> GetFollowHelpCodeDict() = 0;
    virtual rtl::Ref<IFDFSCodeDict> GetFDFSCodeDict() = 0;
    virtual rtl::Ref<IJZNSCodeDict> GetJZNSCodeDict() = 0;
    virtual rtl::Ref<IJMXXCodeDict> GetJMXXCodeDict() = 0;
    virtual rtl::Ref<ISHGXHLJSBLCodeDict> GetSHGXHLJSBLCodeDict() = 0;
    // After rule sets were downloaded: drops the dictionaries whose build depends on them (the
    // next getter call decides the build again) and reloads the others that are kept. 0, or -1
    // with the reason in GetErrorInfo.
    virtual int32_t UpdateAllDict(int32_t flag) = 0;
    virtual rtl::Ref<IInterLigentMatchDict> GetInterLigentMatchDict() = 0;
    virtual rtl::Ref<IZDGXHLFJXXCodeDict> GetZDGXHLFJXXCodeDict() = 0;
    virtual rtl::Ref<IFQBALXCodeDict> GetFQBALXCodeDict() = 0;
    virtual rtl::Ref<IGPLXCodeDict> GetGPLXCodeDict() = 0;
    virtual rtl::Ref<IGQSRCodeDict> GetGQSRCodeDict() = 0;
    virtual rtl::Ref<IYXLZJZECodeDict> GetYXLZJZECodeDict() = 0;
    virtual rtl::Ref<IJWRYNDSBBBLBCodeDict> GetJWRYNDSBBBLBCodeDict() = 0;
    virtual rtl::Ref<IDYBASBLBCodeDict> GetDYBASBLBCodeDict() = 0;
    virtual rtl::Ref<IDYBASJLBCodeDict> GetDYBASJLBCodeDict() = 0;
    virtual rtl::Ref<IDYBAJSCGCodeDict> GetDYBAJSCGCodeDict() = 0;
    // Whether PZB_NEW holds any rule set. False (with 1000002 in GetErrorInfo) when the table
    // cannot be read.
    virtual bool HasNewConfig() = 0;
    virtual rtl::Ref<ITaxDeductCodeDict> GetTaxDeductCodeDict() = 0;
    virtual rtl::Ref<IJZDZCodeDict> GetJZDZCodeDict() = 0;
    virtual rtl::Ref<IBanksCodeDict> GetBanksCodeDict() = 0;
    virtual rtl::Ref<IDZTXFSCodeDict> GetDZTXFSCodeDict() = 0;
    virtual rtl::Ref<IEduPhaseCodeDict> GetEduPhaseCodeDict() = 0;
    virtual rtl::Ref<IRelationShipCodeDict> GetRelationShipCodeDict() = 0;
    virtual rtl::Ref<IPathogenyCodeDict> GetPathogenyCodeDict() = 0;
    virtual rtl::Ref<IXTCSCodeDict> GetXTCSCodeDict() = 0;
    virtual rtl::Ref<IJNYWZSCodeDict> GetJNYWZSCodeDict() = 0;
    virtual rtl::Ref<IJMXXYHCodeDict> GetJMXXYHCodeDict() = 0;
    virtual rtl::Ref<IFWLXCodeDict> GetFWLXCodeDict() = 0;
    virtual rtl::Ref<IFWZSLXCodeDict> GetFWZSLXCodeDict() = 0;
    virtual rtl::Ref<IDKFSCodeDict> GetDKFSCodeDict() = 0;
    virtual rtl::Ref<IJXJYLXCodeDict> GetJXJYLXCodeDict() = 0;
    virtual rtl::Ref<ICZFLXCodeDict> GetCZFLXCodeDict() = 0;
    virtual rtl::Ref<ISYLXCodeDict> GetSYLXCodeDict() = 0;
    virtual rtl::Ref<IFYLBCodeDict> GetFYLBCodeDict() = 0;
    virtual rtl::Ref<ISYLRFTFSCodeDict> GetSYLRFTFSCodeDict() = 0;
    virtual rtl::Ref<INSRSFCodeDict> GetNSRSFCodeDict() = 0;
    virtual rtl::Ref<IZFZJDKJECodeDict> GetZFZJDKJECodeDict() = 0;
    virtual rtl::Ref<IZXFJKCCodeDict> GetZXFJKCCodeDict() = 0;
    virtual rtl::Ref<IJNRYZYZGCodeDict> GetJNRYZYZGCodeDict() = 0;
    virtual rtl::Ref<IZYJSRYZYZGCodeDict> GetZYJSRYZYZGCodeDict() = 0;

protected:
    ~ICodeDictService() = default;
};

}  // namespace codedict
