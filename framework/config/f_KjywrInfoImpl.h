#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_BaseGlobalVar.h"
#include "framework/f_ItemsIntf.h"
#include "framework/f_RefList.h"

namespace framework {

// What IsAdminInstitute reads outside the record: the process's current withholding agent
// (empty when there is none) and the host's current region code.
struct TAdminInstituteInputs {
    rtl::Ref<IKjywrInfo> CurrentAgent;
    std::string RegionCode;
};
using TAdminInstituteSource = std::function<TAdminInstituteInputs()>;

// Installed by the global-variables root of this module (its current agent and the platform
// manager's region code). Without a source, or with an empty one, there is no current agent
// and no region code, and IsAdminInstitute answers false.
void SetAdminInstituteSource(TAdminInstituteSource source);

class TKjywrInfo : public TBaseGlobalVar<IBaseGlobalVar, IKjywrInfo> {
public:
    explicit TKjywrInfo(bool isTemp = false) : FIsTemp(isTemp) {}

    // IBaseGlobalVar: the record loads nothing itself.
    int32_t Init() override { return 0; }

    // --- IKjywrInfo
    bool GetIsTemp() override { return FIsTemp; }
    bool GetSFTDHY() override { return FSFTDHY; }
    rtl::Currency GetGSGBZE() override { return FGSGBZE; }
    std::string GetBSRXM() override { return FBSRXM; }
    int32_t GetKJYWRID() override { return FKJYWRID; }
    std::string GetZGSWJG() override { return FZGSWJG; }
    std::string GetCWFZR() override { return FCWFZR; }
    std::string GetJJLX() override { return FJJLX; }
    std::string GetFRDB() override { return FFRDB; }
    std::string GetDZXX() override { return FDZXX; }
    std::string GetDJXH() override { return FDJXH; }
    std::string GetLXDZ() override { return FLXDZ; }
    std::string GetDZBSZH() override { return FDZBSZH; }
    std::string GetKJYWRBM() override { return FKJYWRBM; }
    std::string GetSWDJZH() override { return FSWDJZH; }
    std::string GetYZBM() override { return FYZBM; }
    std::string GetZGSWJGMC() override { return FZGSWJGMC; }
    std::string GetHYMC() override { return FHYMC; }
    std::string GetLXDH() override { return FLXDH; }
    std::string GetJJLXMC() override { return FJJLXMC; }
    std::string GetXSJGDM() override { return FXSJGDM; }
    std::string GetKJYWRMC() override { return FKJYWRMC; }
    std::string GetHYDM() override { return FHYDM; }
    bool GetSFSS() override { return FSFSS; }
    std::string GetXZQH() override { return FXZQH; }
    std::string GetDWLSGX_DM() override { return FDWLSGX_DM; }
    std::string GetZGSWSKFJ_DM() override { return FZGSWSKFJ_DM; }
    std::string GetSSGLY_DM() override { return FSSGLY_DM; }
    std::string GetXJHZBZ() override { return FXJHZBZ; }
    int32_t GetGXBZ() override { return FGXBZ; }
    bool GetIsLoaded() override { return FIsLoaded; }
    int32_t GetNJBABZ() override { return FNJBABZ; }
    std::string GetBZ() override { return FBZ; }
    rtl::TDateTime GetDLFWDQSJ() override { return FDLFWDQSJ; }
    rtl::TDateTime GetGSFWDQSJ() override { return FGSFWDQSJ; }
    std::string GetLXR() override { return FLXR; }
    std::string GetQQHM() override { return FQQHM; }
    bool GetSFZC() override { return FSFZC; }

    void SetKJYWRID(int32_t v) override { Notify(FKJYWRID, "KJYWRID", v); }
    void SetCWFZR(std::string_view v) override { Notify(FCWFZR, "CWFZR", v); }
    void SetDJXH(std::string_view v) override { Notify(FDJXH, "DJXH", v); }
    void SetDZBSZH(std::string_view v) override { Notify(FDZBSZH, "DZBSZH", v); }
    void SetDZXX(std::string_view v) override { Notify(FDZXX, "DZXX", v); }
    void SetFRDB(std::string_view v) override { Notify(FFRDB, "FRDB", v); }
    void SetGSGBZE(rtl::Currency v) override { Notify(FGSGBZE, "GSGBZE", v); }
    void SetBSRXM(std::string_view v) override { Notify(FBSRXM, "BSRXM", v); }
    void SetHYDM(std::string_view v) override { Notify(FHYDM, "HYDM", v); }
    void SetHYMC(std::string_view v) override { Notify(FHYMC, "HYMC", v); }
    void SetJJLX(std::string_view v) override { Notify(FJJLX, "JJLX", v); }
    void SetJJLXMC(std::string_view v) override { Notify(FJJLXMC, "JJLXMC", v); }
    void SetKJYWRBM(std::string_view v) override { Notify(FKJYWRBM, "KJYWRBM", v); }
    void SetKJYWRMC(std::string_view v) override { Notify(FKJYWRMC, "KJYWRMC", v); }
    void SetLXDH(std::string_view v) override { Notify(FLXDH, "LXDH", v); }
    void SetLXDZ(std::string_view v) override { Notify(FLXDZ, "LXDZ", v); }
    void SetSFTDHY(bool v) override { Notify(FSFTDHY, "SFTDHY", v); }
    void SetSWDJZH(std::string_view v) override { Notify(FSWDJZH, "SWDJZH", v); }
    void SetXSJGDM(std::string_view v) override { Notify(FXSJGDM, "XSJGDM", v); }
    void SetYZBM(std::string_view v) override { Notify(FYZBM, "YZBM", v); }
    void SetZGSWJG(std::string_view v) override { Notify(FZGSWJG, "ZGSWJG", v); }
    void SetZGSWJGMC(std::string_view v) override { Notify(FZGSWJGMC, "ZGSWJGMC", v); }
    void SetSFSS(bool v) override { Notify(FSFSS, "SFSS", v); }
    void SetXZQH(std::string_view v) override { Notify(FXZQH, "XZQH", v); }
    void SetDWLSGX_DM(std::string_view v) override { Notify(FDWLSGX_DM, "DWLSGX_DM", v); }
    void SetZGSWSKFJ_DM(std::string_view v) override { Notify(FZGSWSKFJ_DM, "ZGSWSKFJ_DM", v); }
    void SetSSGLY_DM(std::string_view v) override { Notify(FSSGLY_DM, "SSGLY_DM", v); }
    void SetXJHZBZ(std::string_view v) override { Notify(FXJHZBZ, "XJHZBZ", v); }
    void SetGXBZ(int32_t v) override { Notify(FGXBZ, "GXBZ", v); }
    void SetIsLoaded(bool v) override { FIsLoaded = v; }
    void SetNJBABZ(int32_t v) override { Notify(FNJBABZ, "NJBABZ", v); }
    void SetIsTemp(bool v) override { FIsTemp = v; }
    void SetBZ(std::string_view v) override { Notify(FBZ, "BZ", v); }
    void SetDLFWDQSJ(rtl::TDateTime v) override { Notify(FDLFWDQSJ, "DLFWDQSJ", v); }
    void SetGSFWDQSJ(rtl::TDateTime v) override { Notify(FGSFWDQSJ, "GSFWDQSJ", v); }
    void SetLXR(std::string_view v) override { Notify(FLXR, "LXR", v); }
    void SetQQHM(std::string_view v) override { Notify(FQQHM, "QQHM", v); }
    void SetSFZC(bool v) override { Notify(FSFZC, "SFZC", v); }

    void ResetDefaults() override;

    rtl::TDateTime GetDLMKDQSJ() override { return FDLMKDQSJ; }
    void SetDLMKDQSJ(rtl::TDateTime v) override { Notify(FDLMKDQSJ, "DLMKDQSJ", v); }
    int32_t GetNJLQBABZ() override { return FNJLQBABZ; }
    void SetNJLQBABZ(int32_t v) override { Notify(FNJLQBABZ, "NJLQBABZ", v); }
    bool GetSFZDGS() override { return FSFZDGS; }
    int32_t GetSBMS() override { return FSBMS; }
    bool GetYXBZ() override { return FYXBZ; }
    bool GetNeedDownLoad() override { return FNeedDownLoad; }
    void SetSFZDGS(bool v) override { Notify(FSFZDGS, "SFZDGS", v); }
    void SetSBMS(int32_t v) override { Notify(FSBMS, "SBMS", v); }
    void SetYXBZ(bool v) override { Notify(FYXBZ, "YXBZ", v); }
    void SetNeedDownLoad(bool v) override { FNeedDownLoad = v; }
    int32_t GetDJXHGHBZ() override { return FDJXHGHBZ; }
    void SetDJXHGHBZ(int32_t v) override { FDJXHGHBZ = v; }
    int32_t GetFBMSBBABZ() override { return FFBMSBBABZ; }
    std::string GetBMBH() override { return FBMBH; }
    std::string GetBMMC() override { return FBMMC; }
    bool GetFBMSBSFQY() override { return FFBMSBSFQY; }
    std::string GetKJYWRBM_OLD() override { return FKJYWRBM_OLD; }
    void SetFBMSBBABZ(int32_t v) override { Notify(FFBMSBBABZ, "FBMSBBABZ", v); }
    void SetBMBH(std::string_view v) override { Notify(FBMBH, "BMBH", v); }
    void SetBMMC(std::string_view v) override { Notify(FBMMC, "BMMC", v); }
    void SetFBMSBSFQY(bool v) override { Notify(FFBMSBSFQY, "FBMSBSFQY", v); }
    void SetKJYWRBM_OLD(std::string_view v) override { Notify(FKJYWRBM_OLD, "KJYWRBM_OLD", v); }
    std::string GetSWGLM() override { return FSWGLM; }
    void SetSWGLM(std::string_view v) override { FSWGLM = v; }
    bool GetIsAdminInstitute() override;
    void SetIsAdminInstitute(bool v) override { FIsAdminInstitute = v; }
    int32_t GetSFTFDW() override { return FSFTFDW; }
    void SetSFTFDW(int32_t v) override { FSFTFDW = v; }
    std::string GetZGSWSKFJ_MC() override { return FZGSWSKFJ_MC; }
    void SetZGSWSKFJ_MC(std::string_view v) override { FZGSWSKFJ_MC = v; }
    std::string GetKZZTDJLX_DM() override { return FKZZTDJLX_DM; }
    void SetKZZTDJLX_DM(std::string_view v) override { FKZZTDJLX_DM = v; }
    std::string GetKZZTDJLX_MC() override { return FKZZTDJLX_MC; }
    void SetKZZTDJLX_MC(std::string_view v) override { FKZZTDJLX_MC = v; }
    rtl::TDateTime GetDJRQ() override { return FDJRQ; }
    void SetDJRQ(rtl::TDateTime v) override { FDJRQ = v; }
    std::string GetYHM() override { return FYHM; }
    void SetYHM(std::string_view v) override { FYHM = v; }
    int32_t GetZCLY() override { return FZCLY; }
    void SetZCLY(int32_t v) override { FZCLY = v; }
    std::string GetJDXZDM() override { return FJDXZDM; }
    void SetJDXZDM(std::string_view v) override { FJDXZDM = v; }
    rtl::TDateTime GetGXSJ() override { return FGXSJ; }
    void SetGXSJ(rtl::TDateTime v) override { FGXSJ = v; }
    std::string GetBTFDWList() override { return FBTFDWList; }
    void SetBTFDWList(std::string_view v) override { FBTFDWList = v; }
    std::string GetNSRZTMC() override { return FNSRZTMC; }
    void SetNSRZTMC(std::string_view v) override { FNSRZTMC = v; }

    // Published fields, in declaration order.
    int32_t FKJYWRID = 0;
    std::string FKJYWRBM;
    std::string FKJYWRMC;
    std::string FDZBSZH;
    std::string FSWDJZH;
    std::string FZGSWJG;
    std::string FZGSWJGMC;
    std::string FDJXH;
    bool FSFTDHY = false;
    std::string FLXDZ;
    std::string FLXDH;
    std::string FYZBM;
    std::string FDZXX;
    std::string FCWFZR;
    std::string FFRDB;
    std::string FHYDM;
    std::string FHYMC;
    std::string FJJLX;
    std::string FJJLXMC;
    rtl::Currency FGSGBZE;
    std::string FBSRXM;
    std::string FXSJGDM;
    std::string FDWLSGX_DM;
    std::string FZGSWSKFJ_DM;
    std::string FSSGLY_DM;
    std::string FXJHZBZ;
    bool FSFSS = false;
    std::string FXZQH;
    int32_t FNJBABZ = 1;
    int32_t FGXBZ = 0;
    bool FIsTemp;
    bool FSFZC = false;
    std::string FLXR;
    std::string FQQHM;
    rtl::TDateTime FGSFWDQSJ = 0;
    rtl::TDateTime FDLFWDQSJ = 0;
    std::string FBZ;
    rtl::TDateTime FDLMKDQSJ = 0;
    int32_t FNJLQBABZ = 1;
    bool FSFZDGS = false;
    int32_t FSBMS = 0;
    bool FNeedDownLoad = true;
    bool FYXBZ = true;
    int32_t FDJXHGHBZ = 0;
    int32_t FFBMSBBABZ = 0;
    std::string FBMBH;
    std::string FBMMC;
    bool FFBMSBSFQY = false;
    std::string FKJYWRBM_OLD;
    std::string FSWGLM;
    int32_t FSFTFDW = 0;
    std::string FZGSWSKFJ_MC;
    std::string FKZZTDJLX_MC;
    std::string FKZZTDJLX_DM;
    rtl::TDateTime FDJRQ = 0;
    std::string FYHM;
    int32_t FZCLY = 0;
    std::string FJDXZDM;
    rtl::TDateTime FGXSJ = 0;
    rtl::TDateTime FRegisteTime = 0;
    std::string FBTFDWList;
    std::string FNSRZTMC;

    // Notifying properties are published through their setters, so that storing by text (rows,
    // imports, the change mechanism itself) announces the change like a typed call.
    ULV_PROPERTIES(TKjywrInfo, TBaseGlobalVar<IBaseGlobalVar, IKjywrInfo>) {
        ULV_PROP_ACC(KJYWRID, Int, FKJYWRID, SetKJYWRID);
        ULV_PROP_ACC(KJYWRBM, Str, FKJYWRBM, SetKJYWRBM);
        ULV_PROP_ACC(KJYWRMC, Str, FKJYWRMC, SetKJYWRMC);
        ULV_PROP_ACC(DZBSZH, Str, FDZBSZH, SetDZBSZH);
        ULV_PROP_ACC(SWDJZH, Str, FSWDJZH, SetSWDJZH);
        ULV_PROP_ACC(ZGSWJG, Str, FZGSWJG, SetZGSWJG);
        ULV_PROP_ACC(ZGSWJGMC, Str, FZGSWJGMC, SetZGSWJGMC);
        ULV_PROP_ACC(DJXH, Str, FDJXH, SetDJXH);
        ULV_PROP_ACC(SFTDHY, Enum, FSFTDHY, SetSFTDHY);
        ULV_PROP_ACC(LXDZ, Str, FLXDZ, SetLXDZ);
        ULV_PROP_ACC(LXDH, Str, FLXDH, SetLXDH);
        ULV_PROP_ACC(YZBM, Str, FYZBM, SetYZBM);
        ULV_PROP_ACC(DZXX, Str, FDZXX, SetDZXX);
        ULV_PROP_ACC(CWFZR, Str, FCWFZR, SetCWFZR);
        ULV_PROP_ACC(FRDB, Str, FFRDB, SetFRDB);
        ULV_PROP_ACC(HYDM, Str, FHYDM, SetHYDM);
        ULV_PROP_ACC(HYMC, Str, FHYMC, SetHYMC);
        ULV_PROP_ACC(JJLX, Str, FJJLX, SetJJLX);
        ULV_PROP_ACC(JJLXMC, Str, FJJLXMC, SetJJLXMC);
        ULV_PROP_ACC(GSGBZE, Curr, FGSGBZE, SetGSGBZE);
        ULV_PROP_ACC(BSRXM, Str, FBSRXM, SetBSRXM);
        ULV_PROP_ACC(XSJGDM, Str, FXSJGDM, SetXSJGDM);
        ULV_PROP_ACC(DWLSGX_DM, Str, FDWLSGX_DM, SetDWLSGX_DM);
        ULV_PROP_ACC(ZGSWSKFJ_DM, Str, FZGSWSKFJ_DM, SetZGSWSKFJ_DM);
        ULV_PROP_ACC(SSGLY_DM, Str, FSSGLY_DM, SetSSGLY_DM);
        ULV_PROP_ACC(XJHZBZ, Str, FXJHZBZ, SetXJHZBZ);
        ULV_PROP_ACC(SFSS, Enum, FSFSS, SetSFSS);
        ULV_PROP_ACC(XZQH, Str, FXZQH, SetXZQH);
        ULV_PROP_ACC(NJBABZ, Int, FNJBABZ, SetNJBABZ);
        ULV_PROP_ACC(GXBZ, Int, FGXBZ, SetGXBZ);
        ULV_PROP(IsTemp, Enum);
        ULV_PROP_ACC(SFZC, Enum, FSFZC, SetSFZC);
        ULV_PROP_ACC(LXR, Str, FLXR, SetLXR);
        ULV_PROP_ACC(QQHM, Str, FQQHM, SetQQHM);
        ULV_PROP_ACC(GSFWDQSJ, DateTime, FGSFWDQSJ, SetGSFWDQSJ);
        ULV_PROP_ACC(DLFWDQSJ, DateTime, FDLFWDQSJ, SetDLFWDQSJ);
        ULV_PROP_ACC(BZ, Str, FBZ, SetBZ);
        ULV_PROP_ACC(DLMKDQSJ, DateTime, FDLMKDQSJ, SetDLMKDQSJ);
        ULV_PROP_ACC(NJLQBABZ, Int, FNJLQBABZ, SetNJLQBABZ);
        ULV_PROP_ACC(SFZDGS, Enum, FSFZDGS, SetSFZDGS);
        ULV_PROP_ACC(SBMS, Int, FSBMS, SetSBMS);
        ULV_PROP(NeedDownLoad, Enum);
        ULV_PROP_ACC(YXBZ, Enum, FYXBZ, SetYXBZ);
        ULV_PROP(DJXHGHBZ, Int);
        ULV_PROP_ACC(FBMSBBABZ, Int, FFBMSBBABZ, SetFBMSBBABZ);
        ULV_PROP_ACC(BMBH, Str, FBMBH, SetBMBH);
        ULV_PROP_ACC(BMMC, Str, FBMMC, SetBMMC);
        ULV_PROP_ACC(FBMSBSFQY, Enum, FFBMSBSFQY, SetFBMSBSFQY);
        ULV_PROP_ACC(KJYWRBM_OLD, Str, FKJYWRBM_OLD, SetKJYWRBM_OLD);
        ULV_PROP(SWGLM, Str);
        ULV_PROP_ACC(IsAdminInstitute, Enum, GetIsAdminInstitute, SetIsAdminInstitute);
        ULV_PROP(SFTFDW, Int);
        ULV_PROP(ZGSWSKFJ_MC, Str);
        ULV_PROP(KZZTDJLX_MC, Str);
        ULV_PROP(KZZTDJLX_DM, Str);
        ULV_PROP(DJRQ, DateTime);
        ULV_PROP(YHM, Str);
        ULV_PROP(ZCLY, Int);
        ULV_PROP(JDXZDM, Str);
        ULV_PROP(GXSJ, DateTime);
        ULV_PROP(RegisteTime, DateTime);
        ULV_PROP(BTFDWList, Str);
        ULV_PROP(NSRZTMC, Str);
    }

private:
    // A notifying setter: a detached record (IsTemp) stores at once and announces nothing.
    template <class T, class V>
    void Notify(T& field, const char* name, const V& value) {
        ChangeProperty(field, name, T(value), FIsTemp);
    }

    // Stored by its setter; the getter computes the answer instead.
    bool FIsAdminInstitute = false;
    bool FIsLoaded = false;
};

class TKjywrInfos : public rtl::TInterfacedObject<IKjywrInfos> {
public:
    TKjywrInfos();
    ~TKjywrInfos() override;

    std::string ClassName() const override { return "TKjywrInfos"; }

    // --- IItems (entries that are no agent record are held as empty entries)
    rtl::Ref<rtl::IInterface> GetItem(int32_t index) override;
    int32_t GetCount() override { return FList.Count(); }
    TListNotifyEvent GetOnChange() override { return FList.OnChange(); }
    void SetOnChange(TListNotifyEvent handler) override { FList.SetOnChange(std::move(handler)); }
    void SetItem(int32_t index, rtl::Ref<rtl::IInterface> item) override;
    rtl::TObject* GetObject() override { return this; }
    void Clear() override;
    void Delete(int32_t index) override;
    void Exchange(int32_t index1, int32_t index2) override { FList.Exchange(index1, index2); }
    int32_t Add(rtl::Ref<rtl::IInterface> item) override;

    // --- IKjywrInfos
    int32_t GetTempCount() override;
    rtl::Ref<IKjywrInfo> FindByKJYWRBM(std::string_view code) override;
    rtl::Ref<IKjywrInfo> FindByKJYWRID(int32_t id) override;
    rtl::Ref<IKjywrInfo> GetInfo(int32_t index) override { return FList.Get(index); }
    void SetByKJYWRBM(std::string_view code, rtl::Ref<IKjywrInfo> info) override;
    void SetByKJYWRID(int32_t id, rtl::Ref<IKjywrInfo> info) override;
    void SetInfo(int32_t index, rtl::Ref<IKjywrInfo> info) override;
    rtl::Ref<IKjywrInfo> First() override { return GetInfo(0); }
    int32_t IndexOf(IKjywrInfo* info) override;
    void Insert(int32_t index, rtl::Ref<IKjywrInfo> info) override;
    rtl::Ref<IKjywrInfo> Last() override { return GetInfo(GetCount() - 1); }
    int32_t Remove(IKjywrInfo* info) override;
    int32_t Add(rtl::Ref<IKjywrInfo> info) override;
    int32_t IndexOfKJYWRID(int32_t id) override;
    int32_t IndexOfKJYWRBM(std::string_view code) override;

private:
    TRefList<IKjywrInfo> FList;
};

}  // namespace framework
