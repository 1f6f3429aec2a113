#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"

// The base of every query filter: the person fields and ranges that list views filter on. The
// value -1, the text "-1" and the byte 255 leave a field out of the query.
namespace framework {

struct IQueryCondition : IBusinessObject {
    ULV_INTERFACE(IBusinessObject, "{A60B6756-25DD-4012-8658-1EE92A04E926}")
    virtual std::string GetGH() = 0;
    virtual std::string GetXM() = 0;
    virtual std::string GetZZLX() = 0;
    virtual std::string GetZZHM() = 0;
    virtual std::string GetGJ() = 0;
    virtual std::string GetTag() = 0;
    virtual bool GetPreciseQuery() = 0;
    virtual int32_t GetNSRZT() = 0;
    virtual uint8_t GetOption1() = 0;
    virtual uint8_t GetOption2() = 0;
    virtual uint8_t GetOption3() = 0;
    virtual uint8_t GetOption4() = 0;
    virtual uint8_t GetOption5() = 0;
    virtual int32_t GetXB() = 0;
    virtual int32_t GetAGE_Q() = 0;
    virtual int32_t GetAGE_Z() = 0;
    virtual std::string GetGH_Q() = 0;
    virtual std::string GetGH_Z() = 0;
    virtual void SetGH(std::string_view value) = 0;
    virtual void SetXM(std::string_view value) = 0;
    virtual void SetZZLX(std::string_view value) = 0;
    virtual void SetZZHM(std::string_view value) = 0;
    virtual void SetGJ(std::string_view value) = 0;
    virtual void SetTag(std::string_view value) = 0;
    virtual void SetPreciseQuery(bool value) = 0;
    virtual void SetNSRZT(int32_t value) = 0;
    virtual void SetOption1(uint8_t value) = 0;
    virtual void SetOption2(uint8_t value) = 0;
    virtual void SetOption3(uint8_t value) = 0;
    virtual void SetOption4(uint8_t value) = 0;
    virtual void SetOption5(uint8_t value) = 0;
    virtual void SetXB(int32_t value) = 0;
    virtual void SetAGE_Q(int32_t value) = 0;
    virtual void SetAGE_Z(int32_t value) = 0;
    virtual void SetGH_Q(std::string_view value) = 0;
    virtual void SetGH_Z(std::string_view value) = 0;
    // Every field back to its default, except LBBH.
    virtual void InitDefaults() = 0;
    virtual std::string GetLBBH() = 0;
    virtual void SetLBBH(std::string_view value) = 0;
    virtual std::string GetGXSJ_Q() = 0;
    virtual void SetGXSJ_Q(std::string_view value) = 0;
    virtual std::string GetGXSJ_Z() = 0;
    virtual void SetGXSJ_Z(std::string_view value) = 0;
    virtual std::string GetRZZT() = 0;
    virtual std::string GetSBZT() = 0;
    virtual std::string GetNSRSBH() = 0;
    virtual void SetNSRSBH(std::string_view value) = 0;
    virtual void SetRZZT(std::string_view value) = 0;
    virtual void SetSBZT(std::string_view value) = 0;

protected:
    ~IQueryCondition() = default;
};

// Created with its defaults. A subclass that overrides InitDefaults calls it from its own
// constructor as well: a base constructor only reaches the base's version.
class TQueryCondition : public TBusinessObjectImpl<IQueryCondition> {
public:
    TQueryCondition();

    std::string GetGH() override { return FGH; }
    std::string GetXM() override { return FXM; }
    std::string GetZZLX() override { return FZZLX; }
    std::string GetZZHM() override { return FZZHM; }
    std::string GetGJ() override { return FGJ; }
    std::string GetTag() override { return FTag; }
    bool GetPreciseQuery() override { return FPreciseQuery; }
    int32_t GetNSRZT() override { return FNSRZT; }
    uint8_t GetOption1() override { return FOption1; }
    uint8_t GetOption2() override { return FOption2; }
    uint8_t GetOption3() override { return FOption3; }
    uint8_t GetOption4() override { return FOption4; }
    uint8_t GetOption5() override { return FOption5; }
    int32_t GetXB() override { return FXB; }
    int32_t GetAGE_Q() override { return FAGE_Q; }
    int32_t GetAGE_Z() override { return FAGE_Z; }
    std::string GetGH_Q() override { return FGH_Q; }
    std::string GetGH_Z() override { return FGH_Z; }
    void SetGH(std::string_view value) override { FGH = value; }
    void SetXM(std::string_view value) override { FXM = value; }
    void SetZZLX(std::string_view value) override { FZZLX = value; }
    void SetZZHM(std::string_view value) override { FZZHM = value; }
    void SetGJ(std::string_view value) override { FGJ = value; }
    void SetTag(std::string_view value) override { FTag = value; }
    void SetPreciseQuery(bool value) override { FPreciseQuery = value; }
    void SetNSRZT(int32_t value) override { FNSRZT = value; }
    void SetOption1(uint8_t value) override { FOption1 = value; }
    void SetOption2(uint8_t value) override { FOption2 = value; }
    void SetOption3(uint8_t value) override { FOption3 = value; }
    void SetOption4(uint8_t value) override { FOption4 = value; }
    void SetOption5(uint8_t value) override { FOption5 = value; }
    void SetXB(int32_t value) override { FXB = value; }
    void SetAGE_Q(int32_t value) override { FAGE_Q = value; }
    void SetAGE_Z(int32_t value) override { FAGE_Z = value; }
    void SetGH_Q(std::string_view value) override { FGH_Q = value; }
    void SetGH_Z(std::string_view value) override { FGH_Z = value; }
    void InitDefaults() override;
    std::string GetLBBH() override { return FLBBH; }
    void SetLBBH(std::string_view value) override { FLBBH = value; }
    std::string GetGXSJ_Q() override { return FGXSJ_Q; }
    void SetGXSJ_Q(std::string_view value) override { FGXSJ_Q = value; }
    std::string GetGXSJ_Z() override { return FGXSJ_Z; }
    void SetGXSJ_Z(std::string_view value) override { FGXSJ_Z = value; }
    std::string GetRZZT() override { return FRZZT; }
    std::string GetSBZT() override { return FSBZT; }
    std::string GetNSRSBH() override { return FNSRSBH; }
    void SetNSRSBH(std::string_view value) override { FNSRSBH = value; }
    void SetRZZT(std::string_view value) override { FRZZT = value; }
    void SetSBZT(std::string_view value) override { FSBZT = value; }

protected:
    // Defaults are set by InitDefaults.
    std::string FGH;
    std::string FGH_Q;
    std::string FGH_Z;
    std::string FXM;
    std::string FZZLX;
    std::string FZZHM;
    bool FPreciseQuery{};
    std::string FGJ;
    std::string FTag;
    std::string FLBBH;
    int32_t FNSRZT{};
    uint8_t FOption1{};
    uint8_t FOption2{};
    uint8_t FOption3{};
    uint8_t FOption4{};
    uint8_t FOption5{};
    int32_t FXB{};
    int32_t FAGE_Q{};
    int32_t FAGE_Z{};
    std::string FGXSJ_Q;
    std::string FGXSJ_Z;
    std::string FRZZT;
    std::string FSBZT;
    std::string FNSRSBH;

    ULV_PROPERTIES(TQueryCondition, TBusinessObjectImpl<IQueryCondition>) {
        ULV_PROP(GH, Str);
        ULV_PROP(GH_Q, Str);
        ULV_PROP(GH_Z, Str);
        ULV_PROP(XM, Str);
        ULV_PROP(ZZLX, Str);
        ULV_PROP(ZZHM, Str);
        ULV_PROP(PreciseQuery, Enum);
        ULV_PROP(GJ, Str);
        ULV_PROP(Tag, Str);
        ULV_PROP(LBBH, Str);
        ULV_PROP(NSRZT, Int);
        ULV_PROP(XB, Int);
        ULV_PROP(AGE_Q, Int);
        ULV_PROP(AGE_Z, Int);
        ULV_PROP(GXSJ_Q, Str);
        ULV_PROP(GXSJ_Z, Str);
        ULV_PROP(RZZT, Str);
        ULV_PROP(SBZT, Str);
        ULV_PROP(NSRSBH, Str);
    }
};

// A new TQueryCondition, for the globalsvc export that other plug-ins create it through.
rtl::Ref<IQueryCondition> NewQueryConditionObject();

}  // namespace framework
