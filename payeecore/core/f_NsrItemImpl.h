#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "framework/BusinessObject.h"
#include "framework/f_CommonIntf.h"
#include "payeecore/api/f_TaxNsrIntf.h"
#include "payeecore/core/f_TypedItems.h"
#include "rtl/CompactString.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"

namespace payeecore {

// The person record. A new record has a fresh NSRID from the common functions, the resident
// identity card as certificate type, sex -1 (not filled), GXBZ 1, SFGY true, DZTXFS "40", empty
// dates and an empty change-row list; construction therefore needs the common functions and the
// code-dictionary service. Clear is the base's: it empties every field instead of restoring
// these defaults.
//
// Validation (Vieify) works on the public fields and the helpers AddErrorJson and
// UserChangeProp below.
class TNsrItem : public framework::TBusinessObjectImpl<INsrItem> {
public:
    TNsrItem();
    // A record about to be filled from a stored row: its NSRID stays empty, since the row's
    // identifier replaces it at once (drawing a fresh one costs more than the rest of the
    // construction).
    struct TStoredRow {};
    explicit TNsrItem(TStoredRow);

    static constexpr const char* NSRJCXXFBPropList = "XMZW\r\nYJLJSJ\r\nYJLJDD\r\n";

    // Base copy of the published fields, then the change rows as copies of the source's (when
    // the source is a person).
    void CopyFrom(framework::IBusinessObject* source) override;

    rtl::Ref<framework::IErrorInfo> GetLastError() override { return &LastError(); }
    std::string GetUniqueID() override;
    std::string GetNSRSBH() override { return FNSRSBH; }
    std::string GetBDYF() override { return FBDYF; }
    std::string GetSDYF() override { return FSDYF; }
    std::string GetZZLX() override { return FZZLX; }
    std::string GetZZHM() override { return FZZHM; }
    std::string GetNSRID() override { return FNSRID; }
    std::string GetGH() override { return FGH; }
    std::string GetXM() override { return FXM; }
    std::string GetGJ() override { return FGJ; }
    int32_t GetXB() override { return FXB; }
    rtl::TDateTime GetCSNY() override { return FCSNY; }
    bool GetSFCJLSGL() override { return FSFCJLSGL; }
    std::string GetLXDH() override { return FLXDH; }
    std::string GetDZYX() override { return FDZYX; }
    std::string GetLXDZ() override { return FLXDZ; }
    std::string GetGZDW() override { return FGZDW; }
    rtl::Currency GetGRGBZE() override { return FGRGBZE; }
    std::string GetXMZW() override { return FXMZW; }
    rtl::TDateTime GetYJLJSJ() override { return FYJLJSJ; }
    std::string GetYJLJDD() override { return FYJLJDD; }
    bool GetSFGY() override { return FSFGY; }
    int32_t GetNSRZT() override { return FNSRZT; }
    bool GetSFGD() override { return FSFGD; }
    std::string GetTag() override { return FTag; }
    int32_t GetGXBZ() override { return FGXBZ; }
    std::string GetNSRJCXXFBPropList() override { return NSRJCXXFBPropList; }
    rtl::Ref<INsrBDItems> GetNsrBDItems() override { return FNsrBDItems; }
    std::string GetYHZH() override { return FYHZH; }
    void SetYHZH(std::string_view value) override { FYHZH = value; }
    void SetCSNY(rtl::TDateTime value) override { FCSNY = value; }
    void SetLXDH(std::string_view value) override;
    void SetDZYX(std::string_view value) override;
    void SetGH(std::string_view value) override;
    void SetGJ(std::string_view value) override;
    void SetGRGBZE(rtl::Currency value) override { FGRGBZE = value; }
    void SetGZDW(std::string_view value) override;
    void SetLXDZ(std::string_view value) override;
    void SetNSRZT(int32_t value) override { FNSRZT = value; }
    void SetSFCJLSGL(bool value) override { FSFCJLSGL = value; }
    void SetSFGD(bool value) override { FSFGD = value; }
    void SetSFGY(bool value) override { FSFGY = value; }
    void SetXB(int32_t value) override { FXB = value; }
    void SetXM(std::string_view value) override;
    void SetXMZW(std::string_view value) override;
    void SetYJLJDD(std::string_view value) override;
    void SetYJLJSJ(rtl::TDateTime value) override { FYJLJSJ = value; }
    void SetZZLX(std::string_view value) override;
    void SetZZHM(std::string_view value) override;
    void SetNSRID(std::string_view value) override;
    void SetBDYF(std::string_view value) override;
    void SetSDYF(std::string_view value) override;
    void SetNSRSBH(std::string_view value) override;
    void SetTag(std::string_view value) override { FTag = value; }
    void SetGXBZ(int32_t value) override { FGXBZ = value; }
    void SetNsrBDItems(rtl::Ref<INsrBDItems> value) override { FNsrBDItems = std::move(value); }
    // Defined by the validation unit (f_NsrVieify.cpp).
    int32_t Vieify(std::string& propName, std::string_view params) override;
    int32_t RefreshData(std::string_view params) override;
    int32_t RefreshAllDataByZZHM() override;
    bool IsWJR() override;
    bool IsCurSdyfDec() override;
    bool IsCurSdyfNewInc() override;
    bool IsNSRJCXXFBProp(std::string_view propName) override;
    void SetTagValue(std::string_view key, std::string_view value) override;
    std::string GetTagValue(std::string_view key) override;
    void LoadCurBDInfo() override;
    void SaveCurBDInfo() override;
    bool GetSFJWRY() override { return FSFJWRY; }
    void SetSFJWRY(bool value) override { FSFJWRY = value; }
    std::string GetWYSBH() override { return FWYSBH; }
    void SetWYSBH(std::string_view value) override { FWYSBH = value; }
    std::string GetNSRBZ() override { return FNSRBZ; }
    void SetNSRBZ(std::string_view value) override { FNSRBZ = value; }
    std::string GetJNRZDWMC() override { return FJNRZDWMC; }
    std::string GetJNRZKJYWRBM() override { return FJNRZKJYWRBM; }
    std::string GetJNRZDWDZ() override { return FJNRZDWDZ; }
    std::string GetJNRZYZBM() override { return FJNRZYZBM; }
    std::string GetJNSPDWMC() override { return FJNSPDWMC; }
    std::string GetJNSPKJYWRBM() override { return FJNSPKJYWRBM; }
    std::string GetJNSPDWDZ() override { return FJNSPDWDZ; }
    std::string GetJNSPYZBM() override { return FJNSPYZBM; }
    std::string GetJWPQDWMC() override { return FJWPQDWMC; }
    std::string GetJWPQDWDZ() override { return FJWPQDWDZ; }
    std::string GetJWZFFMC() override { return FJWZFFMC; }
    std::string GetJWZFFDZ() override { return FJWZFFDZ; }
    std::string GetJWZFFYZBM() override { return FJWZFFYZBM; }
    void SetJNRZDWMC(std::string_view value) override { FJNRZDWMC = value; }
    void SetJNRZKJYWRBM(std::string_view value) override { FJNRZKJYWRBM = value; }
    void SetJNRZDWDZ(std::string_view value) override { FJNRZDWDZ = value; }
    void SetJNRZYZBM(std::string_view value) override { FJNRZYZBM = value; }
    void SetJNSPDWMC(std::string_view value) override { FJNSPDWMC = value; }
    void SetJNSPKJYWRBM(std::string_view value) override { FJNSPKJYWRBM = value; }
    void SetJNSPDWDZ(std::string_view value) override { FJNSPDWDZ = value; }
    void SetJNSPYZBM(std::string_view value) override { FJNSPYZBM = value; }
    void SetJWPQDWMC(std::string_view value) override { FJWPQDWMC = value; }
    void SetJWPQDWDZ(std::string_view value) override { FJWPQDWDZ = value; }
    void SetJWZFFMC(std::string_view value) override { FJWZFFMC = value; }
    void SetJWZFFDZ(std::string_view value) override { FJWZFFDZ = value; }
    void SetJWZFFYZBM(std::string_view value) override { FJWZFFYZBM = value; }
    std::string GetYZBM() override { return FYZBM; }
    void SetYZBM(std::string_view value) override { FYZBM = value; }
    bool GetSFBMD() override { return FSFBMD; }
    void SetSFBMD(bool value) override { FSFBMD = value; }
    std::string GetDZTXFS() override { return FDZTXFS; }
    std::string GetKHYH() override { return FKHYH; }
    std::string GetLXDZ_JD() override { return FLXDZ_JD; }
    std::string GetLXDZ_QX() override { return FLXDZ_QX; }
    std::string GetLXDZ_SHENG() override { return FLXDZ_SHENG; }
    std::string GetLXDZ_SHI() override { return FLXDZ_SHI; }
    rtl::TDateTime GetLZRQ() override { return FLZRQ; }
    rtl::TDateTime GetRZSGRQ() override { return FRZSGRQ; }
    int32_t GetRZZT() override { return FRZZT; }
    bool GetSFCJ() override { return FSFCJ; }
    bool GetSFGL() override { return FSFGL; }
    bool GetSFLS() override { return FSFLS; }
    std::string GetXL() override { return FXL; }
    std::string GetZZRDJXH() override { return FZZRDJXH; }
    void SetDZTXFS(std::string_view value) override { FDZTXFS = value; }
    void SetKHYH(std::string_view value) override { FKHYH = value; }
    void SetLXDZ_JD(std::string_view value) override { FLXDZ_JD = value; }
    void SetLXDZ_QX(std::string_view value) override { FLXDZ_QX = value; }
    void SetLXDZ_SHENG(std::string_view value) override { FLXDZ_SHENG = value; }
    void SetLXDZ_SHI(std::string_view value) override { FLXDZ_SHI = value; }
    void SetLZRQ(rtl::TDateTime value) override { FLZRQ = value; }
    void SetRZSGRQ(rtl::TDateTime value) override { FRZSGRQ = value; }
    void SetRZZT(int32_t value) override { FRZZT = value; }
    void SetSFCJ(bool value) override { FSFCJ = value; }
    void SetSFGL(bool value) override { FSFGL = value; }
    void SetSFLS(bool value) override { FSFLS = value; }
    void SetXL(std::string_view value) override { FXL = value; }
    void SetZZRDJXH(std::string_view value) override { FZZRDJXH = value; }
    std::string GetZZRDZDAH() override { return FZZRDZDAH; }
    void SetZZRDZDAH(std::string_view value) override { FZZRDZDAH = value; }
    int32_t GetSBZT() override { return FSBZT; }
    void SetSBZT(int32_t value) override { FSBZT = value; }
    std::string GetCJZH() override { return FCJZH; }
    std::string GetCSD() override { return FCSD; }
    std::string GetHJSZD_JD() override { return FHJSZD_JD; }
    std::string GetHJSZD_QX() override { return FHJSZD_QX; }
    std::string GetHJSZD_SHENG() override { return FHJSZD_SHENG; }
    std::string GetHJSZD_SHI() override { return FHJSZD_SHI; }
    std::string GetHJSZD_XXDZ() override { return FHJSZD_XXDZ; }
    std::string GetLSZH() override { return FLSZH; }
    rtl::TDateTime GetSCRJSJ() override { return FSCRJSJ; }
    void SetCJZH(std::string_view value) override { FCJZH = value; }
    void SetCSD(std::string_view value) override { FCSD = value; }
    void SetHJSZD_JD(std::string_view value) override { FHJSZD_JD = value; }
    void SetHJSZD_QX(std::string_view value) override { FHJSZD_QX = value; }
    void SetHJSZD_SHENG(std::string_view value) override { FHJSZD_SHENG = value; }
    void SetHJSZD_SHI(std::string_view value) override { FHJSZD_SHI = value; }
    void SetHJSZD_XXDZ(std::string_view value) override { FHJSZD_XXDZ = value; }
    void SetLSZH(std::string_view value) override { FLSZH = value; }
    void SetSCRJSJ(rtl::TDateTime value) override { FSCRJSJ = value; }
    std::string GetGXSJ() override { return FGXSJ; }
    void SetGXSJ(std::string_view value) override { FGXSJ = value; }
    std::string GetFKXX() override { return FFKXX; }
    void SetFKXX(std::string_view value) override { FFKXX = value; }
    std::string GetErrorMsg() override { return FErrorMsg; }
    void SetErrorMsg(std::string_view value) override { FErrorMsg = value; }
    // Defined by the validation unit (f_NsrVieify.cpp).
    int32_t VerifyZzlxGj(std::string_view zzlx, std::string_view gj) override;
    std::string GetExcelContent() override { return FExcelContent; }
    void SetExcelContent(std::string_view value) override { FExcelContent = value; }
    std::string GetWJRLXDZ_JD() override { return FWJRLXDZ_JD; }
    std::string GetWJRLXDZ_QX() override { return FWJRLXDZ_QX; }
    std::string GetWJRLXDZ_SHENG() override { return FWJRLXDZ_SHENG; }
    std::string GetWJRLXDZ_SHI() override { return FWJRLXDZ_SHI; }
    std::string GetWJRLXDZ_XXDZ() override { return FWJRLXDZ_XXDZ; }
    void SetWJRLXDZ_JD(std::string_view value) override { FWJRLXDZ_JD = value; }
    void SetWJRLXDZ_QX(std::string_view value) override { FWJRLXDZ_QX = value; }
    void SetWJRLXDZ_SHENG(std::string_view value) override { FWJRLXDZ_SHENG = value; }
    void SetWJRLXDZ_SHI(std::string_view value) override { FWJRLXDZ_SHI = value; }
    void SetWJRLXDZ_XXDZ(std::string_view value) override { FWJRLXDZ_XXDZ = value; }
    std::string GetQTZZLX() override { return FQTZZLX; }
    void SetQTZZLX(std::string_view value) override { FQTZZLX = value; }
    std::string GetQTZZHM() override { return FQTZZHM; }
    void SetQTZZHM(std::string_view value) override { FQTZZHM = value; }
    rtl::Currency GetGRTZBL() override { return FGRTZBL; }
    void SetGRTZBL(rtl::Currency value) override { FGRTZBL = value; }
    std::string GetZW() override { return FZW; }
    void SetZW(std::string_view value) override { FZW = value; }
    std::string GetNEWLXDZ_JD() override { return FNEWLXDZ_JD; }
    std::string GetNEWLXDZ_QX() override { return FNEWLXDZ_QX; }
    std::string GetNEWLXDZ_SHENG() override { return FNEWLXDZ_SHENG; }
    std::string GetNEWLXDZ_SHI() override { return FNEWLXDZ_SHI; }
    std::string GetNEWLXDZ_XXDZ() override { return FNEWLXDZ_XXDZ; }
    void SetNEWLXDZ_JD(std::string_view value) override { FNEWLXDZ_JD = value; }
    void SetNEWLXDZ_QX(std::string_view value) override { FNEWLXDZ_QX = value; }
    void SetNEWLXDZ_SHENG(std::string_view value) override { FNEWLXDZ_SHENG = value; }
    void SetNEWLXDZ_SHI(std::string_view value) override { FNEWLXDZ_SHI = value; }
    void SetNEWLXDZ_XXDZ(std::string_view value) override { FNEWLXDZ_XXDZ = value; }
    // Worked out on first use: a load would otherwise spend a good part of its time on names
    // nobody searches by initials.
    std::string GetXM_PY() override;

    // Records a validation message for a property in ErrorMsg, a JSON array of
    // {"errorMsg", "propName"}: the first message per property stays, later ones are dropped. A
    // text in ErrorMsg that is not such an array is left as it is.
    void AddErrorJson(std::string_view message, std::string_view propName);
    // Whether `propName` occurs in the value of COL_USERCHANGE of the parameter string.
    bool UserChangeProp(std::string_view params, std::string_view propName);

    // Published fields, in table order. Texts are compact: a company keeps its persons in memory
    // by the hundred thousand, and most of their 70 texts are short or empty.
    rtl::TCompactString FGH;
    rtl::TCompactString FXM;
    rtl::TCompactString FZZLX;
    rtl::TCompactString FZZHM;
    rtl::TCompactString FNSRID;
    rtl::TCompactString FGJ;
    rtl::Currency FGRGBZE;
    int32_t FXB = -1;
    rtl::TDateTime FCSNY = rtl::MinDateTime;
    rtl::TCompactString FLXDH;
    rtl::TCompactString FDZYX;
    rtl::TCompactString FLXDZ;
    rtl::TCompactString FGZDW;
    rtl::TCompactString FNSRSBH;
    int32_t FGXBZ = 1;
    rtl::TCompactString FXMZW;
    rtl::TDateTime FYJLJSJ = rtl::MinDateTime;
    rtl::TCompactString FYJLJDD;
    int32_t FNSRZT = 0;
    bool FSFGY = true;
    bool FSFGD = false;
    bool FSFCJLSGL = false;
    rtl::TCompactString FSDYF;
    rtl::TCompactString FBDYF;
    rtl::TCompactString FTag;
    rtl::TCompactString FYHZH;
    bool FSFJWRY = false;
    rtl::TCompactString FWYSBH;
    rtl::TCompactString FNSRBZ;
    rtl::TCompactString FJNRZDWMC;
    rtl::TCompactString FJNRZKJYWRBM;
    rtl::TCompactString FJNRZDWDZ;
    rtl::TCompactString FJNRZYZBM;
    rtl::TCompactString FJNSPDWMC;
    rtl::TCompactString FJNSPKJYWRBM;
    rtl::TCompactString FJNSPDWDZ;
    rtl::TCompactString FJNSPYZBM;
    rtl::TCompactString FJWPQDWMC;
    rtl::TCompactString FJWPQDWDZ;
    rtl::TCompactString FJWZFFMC;
    rtl::TCompactString FJWZFFDZ;
    rtl::TCompactString FJWZFFYZBM;
    rtl::TCompactString FYZBM;
    bool FSFBMD = false;
    rtl::TCompactString FXL;
    rtl::TCompactString FLXDZ_SHENG;
    rtl::TCompactString FLXDZ_SHI;
    rtl::TCompactString FLXDZ_QX;
    rtl::TCompactString FLXDZ_JD;
    rtl::TCompactString FDZTXFS = "40";
    rtl::TDateTime FRZSGRQ = rtl::MinDateTime;
    rtl::TDateTime FLZRQ = rtl::MinDateTime;
    rtl::TCompactString FKHYH;
    rtl::TCompactString FZZRDJXH;
    int32_t FRZZT = 0;
    bool FSFCJ = false;
    bool FSFGL = false;
    bool FSFLS = false;
    rtl::TCompactString FZZRDZDAH;
    int32_t FSBZT = 0;
    rtl::TCompactString FCJZH;
    rtl::TCompactString FLSZH;
    rtl::TCompactString FHJSZD_SHENG;
    rtl::TCompactString FHJSZD_SHI;
    rtl::TCompactString FHJSZD_QX;
    rtl::TCompactString FHJSZD_JD;
    rtl::TCompactString FHJSZD_XXDZ;
    rtl::TCompactString FCSD;
    rtl::TDateTime FSCRJSJ = rtl::MinDateTime;
    rtl::TCompactString FGXSJ;
    rtl::TCompactString FFKXX;
    rtl::TCompactString FErrorMsg;
    rtl::TCompactString FExcelContent;
    rtl::TCompactString FWJRLXDZ_SHENG;
    rtl::TCompactString FWJRLXDZ_SHI;
    rtl::TCompactString FWJRLXDZ_QX;
    rtl::TCompactString FWJRLXDZ_JD;
    rtl::TCompactString FWJRLXDZ_XXDZ;
    rtl::TCompactString FQTZZLX;
    rtl::TCompactString FQTZZHM;
    rtl::Currency FGRTZBL;
    rtl::TCompactString FZW;
    rtl::TCompactString FNEWLXDZ_SHENG;
    rtl::TCompactString FNEWLXDZ_SHI;
    rtl::TCompactString FNEWLXDZ_QX;
    rtl::TCompactString FNEWLXDZ_JD;
    rtl::TCompactString FNEWLXDZ_XXDZ;

    ULV_PROPERTIES(TNsrItem, framework::TBusinessObjectImpl<INsrItem>) {
        ULV_PROP_ACC(GH, Str, FGH, SetGH);
        ULV_PROP_ACC(XM, Str, FXM, SetXM);
        ULV_PROP_ACC(ZZLX, Str, FZZLX, SetZZLX);
        ULV_PROP_ACC(ZZHM, Str, FZZHM, SetZZHM);
        ULV_PROP_ACC(NSRID, Str, FNSRID, SetNSRID);
        ULV_PROP_ACC(GJ, Str, FGJ, SetGJ);
        ULV_PROP(GRGBZE, Curr);
        ULV_PROP(XB, Int);
        ULV_PROP(CSNY, Date);
        ULV_PROP_ACC(LXDH, Str, FLXDH, SetLXDH);
        ULV_PROP_ACC(DZYX, Str, FDZYX, SetDZYX);
        ULV_PROP_ACC(LXDZ, Str, FLXDZ, SetLXDZ);
        ULV_PROP_ACC(GZDW, Str, FGZDW, SetGZDW);
        ULV_PROP_ACC(NSRSBH, Str, FNSRSBH, SetNSRSBH);
        ULV_PROP(GXBZ, Int);
        ULV_PROP_ACC(XMZW, Str, FXMZW, SetXMZW);
        ULV_PROP(YJLJSJ, Date);
        ULV_PROP_ACC(YJLJDD, Str, FYJLJDD, SetYJLJDD);
        ULV_PROP(NSRZT, Int);
        ULV_PROP(SFGY, Enum);
        ULV_PROP(SFGD, Enum);
        ULV_PROP(SFCJLSGL, Enum);
        ULV_PROP_ACC(SDYF, Str, FSDYF, SetSDYF);
        ULV_PROP_ACC(BDYF, Str, FBDYF, SetBDYF);
        ULV_PROP_ACC_RO(NSRJCXXFBPropList, Str, GetNSRJCXXFBPropList);
        ULV_PROP_ACC_RO(UniqueID, Str, GetUniqueID);
        ULV_PROP(Tag, Str);
        ULV_PROP(YHZH, Str);
        ULV_PROP_ACC_RO(LastError, Intf, GetLastError);
        ULV_PROP(SFJWRY, Enum);
        ULV_PROP(WYSBH, Str);
        ULV_PROP(NSRBZ, Str);
        ULV_PROP(JNRZDWMC, Str);
        ULV_PROP(JNRZKJYWRBM, Str);
        ULV_PROP(JNRZDWDZ, Str);
        ULV_PROP(JNRZYZBM, Str);
        ULV_PROP(JNSPDWMC, Str);
        ULV_PROP(JNSPKJYWRBM, Str);
        ULV_PROP(JNSPDWDZ, Str);
        ULV_PROP(JNSPYZBM, Str);
        ULV_PROP(JWPQDWMC, Str);
        ULV_PROP(JWPQDWDZ, Str);
        ULV_PROP(JWZFFMC, Str);
        ULV_PROP(JWZFFDZ, Str);
        ULV_PROP(JWZFFYZBM, Str);
        ULV_PROP(YZBM, Str);
        ULV_PROP(SFBMD, Enum);
        ULV_PROP(XL, Str);
        ULV_PROP(LXDZ_SHENG, Str);
        ULV_PROP(LXDZ_SHI, Str);
        ULV_PROP(LXDZ_QX, Str);
        ULV_PROP(LXDZ_JD, Str);
        ULV_PROP(DZTXFS, Str);
        ULV_PROP(RZSGRQ, Date);
        ULV_PROP(LZRQ, Date);
        ULV_PROP(KHYH, Str);
        ULV_PROP(ZZRDJXH, Str);
        ULV_PROP(RZZT, Int);
        ULV_PROP(SFCJ, Enum);
        ULV_PROP(SFGL, Enum);
        ULV_PROP(SFLS, Enum);
        ULV_PROP(ZZRDZDAH, Str);
        ULV_PROP(SBZT, Int);
        ULV_PROP(CJZH, Str);
        ULV_PROP(LSZH, Str);
        ULV_PROP(HJSZD_SHENG, Str);
        ULV_PROP(HJSZD_SHI, Str);
        ULV_PROP(HJSZD_QX, Str);
        ULV_PROP(HJSZD_JD, Str);
        ULV_PROP(HJSZD_XXDZ, Str);
        ULV_PROP(CSD, Str);
        ULV_PROP(SCRJSJ, Date);
        ULV_PROP(GXSJ, Str);
        ULV_PROP(FKXX, Str);
        ULV_PROP(ErrorMsg, Str);
        ULV_PROP(ExcelContent, Str);
        ULV_PROP(WJRLXDZ_SHENG, Str);
        ULV_PROP(WJRLXDZ_SHI, Str);
        ULV_PROP(WJRLXDZ_QX, Str);
        ULV_PROP(WJRLXDZ_JD, Str);
        ULV_PROP(WJRLXDZ_XXDZ, Str);
        ULV_PROP(QTZZLX, Str);
        ULV_PROP(QTZZHM, Str);
        ULV_PROP(GRTZBL, Curr);
        ULV_PROP(ZW, Str);
        ULV_PROP(NEWLXDZ_SHENG, Str);
        ULV_PROP(NEWLXDZ_SHI, Str);
        ULV_PROP(NEWLXDZ_QX, Str);
        ULV_PROP(NEWLXDZ_JD, Str);
        ULV_PROP(NEWLXDZ_XXDZ, Str);
        ULV_PROP_ACC_RO(XM_PY, Str, GetXM_PY);
    }

private:
    // The resident identity number in its 18-character form, or empty when ZZLX is not the
    // resident identity card or the number has neither 15 nor 18 characters.
    std::string ResidentNumber18();
    // Made on first use: most loaded records never report an error.
    framework::IErrorInfo& LastError();

    rtl::TCompactString FXM_PY;
    bool FXM_PYKnown = true;
    rtl::Ref<framework::IErrorInfo> FLastError;
    rtl::Ref<INsrBDItems> FNsrBDItems;
};

// One row of the person-submission table; it publishes no properties.
class TNSRSBItem : public framework::TBusinessObjectImpl<INSRSBItem> {
public:
    rtl::TDateTime GetFKSJ() override { return FFKSJ; }
    std::string GetFKXX() override { return FFKXX; }
    rtl::TDateTime GetSBSJ() override { return FSBSJ; }
    int32_t GetSBZT() override { return FSBZT; }
    std::string GetWYSBH() override { return FWYSBH; }
    std::string GetYBLSH() override { return FYBLSH; }
    void SetFKSJ(rtl::TDateTime value) override { FFKSJ = value; }
    void SetFKXX(std::string_view value) override { FFKXX = value; }
    void SetSBSJ(rtl::TDateTime value) override { FSBSJ = value; }
    void SetSBZT(int32_t value) override { FSBZT = value; }
    void SetWYSBH(std::string_view value) override { FWYSBH = value; }
    void SetYBLSH(std::string_view value) override { FYBLSH = value; }

    ULV_PROPERTIES(TNSRSBItem, framework::TBusinessObjectImpl<INSRSBItem>) {}

private:
    std::string FYBLSH;
    int32_t FSBZT = 0;
    rtl::TDateTime FSBSJ = rtl::MinDateTime;
    rtl::TDateTime FFKSJ = rtl::MinDateTime;
    std::string FFKXX;
    std::string FWYSBH;
};

class TNSRSBItems : public TTypedItems<INSRSBItems, INSRSBItem> {
public:
    std::string ClassName() const override { return "TNSRSBItems"; }

    rtl::Ref<INSRSBItem> GetNSRSBItem(int32_t index) override { return At(index); }
    void SetNSRSBItem(int32_t index, rtl::Ref<INSRSBItem> item) override {
        Put(index, std::move(item));
    }
    rtl::Ref<INSRSBItem> NewNSRSBItem() override;
};

}  // namespace payeecore
