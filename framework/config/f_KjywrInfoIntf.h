#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "framework/f_ItemsIntf.h"
#include "rtl/Currency.h"
#include "rtl/DateTime.h"
#include "rtl/Interface.h"

// The withholding-agent record (the employer that declares) and the list of such records. The
// record never reads or writes the database: the company services fill it from the company
// tables and store it back by property name.
namespace framework {

// One withholding agent. Every field is also a published property of the same name (see
// TKjywrInfo), so generic code reads and writes it as text through IBusinessObject.
//
// Setters of most fields announce the change to the observers registered on the record's
// IBaseGlobalVar and apply it afterwards (inside BeginUpdate/EndUpdate: at EndUpdate); a record
// that IsTemp stores at once and announces nothing. The setters of IsTemp, NeedDownLoad,
// DJXHGHBZ, SWGLM, IsAdminInstitute, SFTFDW, ZGSWSKFJ_MC, KZZTDJLX_MC, KZZTDJLX_DM, DJRQ, YHM,
// ZCLY, JDXZDM, GXSJ, BTFDWList and NSRZTMC always store at once.
//
// IsLoaded is the record's one unpublished flag (false on creation and after ResetDefaults).
struct IKjywrInfo : IBusinessObject {
    ULV_INTERFACE(IBusinessObject, "{95A8C451-12D2-479B-B6A8-9ADED215A301}")
    virtual bool GetIsTemp() = 0;
    virtual bool GetSFTDHY() = 0;
    virtual rtl::Currency GetGSGBZE() = 0;
    virtual std::string GetBSRXM() = 0;
    virtual int32_t GetKJYWRID() = 0;
    virtual std::string GetZGSWJG() = 0;
    virtual std::string GetCWFZR() = 0;
    virtual std::string GetJJLX() = 0;
    virtual std::string GetFRDB() = 0;
    virtual std::string GetDZXX() = 0;
    virtual std::string GetDJXH() = 0;
    virtual std::string GetLXDZ() = 0;
    virtual std::string GetDZBSZH() = 0;
    virtual std::string GetKJYWRBM() = 0;
    virtual std::string GetSWDJZH() = 0;
    virtual std::string GetYZBM() = 0;
    virtual std::string GetZGSWJGMC() = 0;
    virtual std::string GetHYMC() = 0;
    virtual std::string GetLXDH() = 0;
    virtual std::string GetJJLXMC() = 0;
    virtual std::string GetXSJGDM() = 0;
    virtual std::string GetKJYWRMC() = 0;
    virtual std::string GetHYDM() = 0;
    virtual bool GetSFSS() = 0;
    virtual std::string GetXZQH() = 0;
    virtual std::string GetDWLSGX_DM() = 0;
    virtual std::string GetZGSWSKFJ_DM() = 0;
    virtual std::string GetSSGLY_DM() = 0;
    virtual std::string GetXJHZBZ() = 0;
    virtual int32_t GetGXBZ() = 0;
    virtual bool GetIsLoaded() = 0;
    virtual int32_t GetNJBABZ() = 0;
    virtual std::string GetBZ() = 0;
    virtual rtl::TDateTime GetDLFWDQSJ() = 0;
    virtual rtl::TDateTime GetGSFWDQSJ() = 0;
    virtual std::string GetLXR() = 0;
    virtual std::string GetQQHM() = 0;
    virtual bool GetSFZC() = 0;

    virtual void SetKJYWRID(int32_t value) = 0;
    virtual void SetCWFZR(std::string_view value) = 0;
    virtual void SetDJXH(std::string_view value) = 0;
    virtual void SetDZBSZH(std::string_view value) = 0;
    virtual void SetDZXX(std::string_view value) = 0;
    virtual void SetFRDB(std::string_view value) = 0;
    virtual void SetGSGBZE(rtl::Currency value) = 0;
    virtual void SetBSRXM(std::string_view value) = 0;
    virtual void SetHYDM(std::string_view value) = 0;
    virtual void SetHYMC(std::string_view value) = 0;
    virtual void SetJJLX(std::string_view value) = 0;
    virtual void SetJJLXMC(std::string_view value) = 0;
    virtual void SetKJYWRBM(std::string_view value) = 0;
    virtual void SetKJYWRMC(std::string_view value) = 0;
    virtual void SetLXDH(std::string_view value) = 0;
    virtual void SetLXDZ(std::string_view value) = 0;
    virtual void SetSFTDHY(bool value) = 0;
    virtual void SetSWDJZH(std::string_view value) = 0;
    virtual void SetXSJGDM(std::string_view value) = 0;
    virtual void SetYZBM(std::string_view value) = 0;
    virtual void SetZGSWJG(std::string_view value) = 0;
    virtual void SetZGSWJGMC(std::string_view value) = 0;
    virtual void SetSFSS(bool value) = 0;
    virtual void SetXZQH(std::string_view value) = 0;
    virtual void SetDWLSGX_DM(std::string_view value) = 0;
    virtual void SetZGSWSKFJ_DM(std::string_view value) = 0;
    virtual void SetSSGLY_DM(std::string_view value) = 0;
    virtual void SetXJHZBZ(std::string_view value) = 0;
    virtual void SetGXBZ(int32_t value) = 0;
    virtual void SetIsLoaded(bool value) = 0;
    virtual void SetNJBABZ(int32_t value) = 0;
    virtual void SetIsTemp(bool value) = 0;
    virtual void SetBZ(std::string_view value) = 0;
    virtual void SetDLFWDQSJ(rtl::TDateTime value) = 0;
    virtual void SetGSFWDQSJ(rtl::TDateTime value) = 0;
    virtual void SetLXR(std::string_view value) = 0;
    virtual void SetQQHM(std::string_view value) = 0;
    virtual void SetSFZC(bool value) = 0;

    // Empties every property (Clear, logged and swallowed on failure), then IsLoaded false,
    // NJBABZ and NJLQBABZ 1, NeedDownLoad true, SFZC false, YXBZ true.
    virtual void ResetDefaults() = 0;

    virtual rtl::TDateTime GetDLMKDQSJ() = 0;
    virtual void SetDLMKDQSJ(rtl::TDateTime value) = 0;
    virtual int32_t GetNJLQBABZ() = 0;
    virtual void SetNJLQBABZ(int32_t value) = 0;
    virtual bool GetSFZDGS() = 0;
    // Declaration mode.
    virtual int32_t GetSBMS() = 0;
    virtual bool GetYXBZ() = 0;
    virtual bool GetNeedDownLoad() = 0;
    virtual void SetSFZDGS(bool value) = 0;
    virtual void SetSBMS(int32_t value) = 0;
    virtual void SetYXBZ(bool value) = 0;
    virtual void SetNeedDownLoad(bool value) = 0;
    virtual int32_t GetDJXHGHBZ() = 0;
    virtual void SetDJXHGHBZ(int32_t value) = 0;
    virtual int32_t GetFBMSBBABZ() = 0;
    virtual std::string GetBMBH() = 0;
    virtual std::string GetBMMC() = 0;
    virtual bool GetFBMSBSFQY() = 0;
    virtual std::string GetKJYWRBM_OLD() = 0;
    virtual void SetFBMSBBABZ(int32_t value) = 0;
    virtual void SetBMBH(std::string_view value) = 0;
    virtual void SetBMMC(std::string_view value) = 0;
    virtual void SetFBMSBSFQY(bool value) = 0;
    virtual void SetKJYWRBM_OLD(std::string_view value) = 0;
    virtual std::string GetSWGLM() = 0;
    virtual void SetSWGLM(std::string_view value) = 0;
    // Answers for the current withholding agent of the process, not for this record: its SFTFDW
    // is 1 or 2, or the host's region code starts with "36", or its JJLX is one of the economic
    // types of public institutions. The setter stores a value that nothing reads.
    virtual bool GetIsAdminInstitute() = 0;
    virtual void SetIsAdminInstitute(bool value) = 0;
    virtual int32_t GetSFTFDW() = 0;
    virtual void SetSFTFDW(int32_t value) = 0;
    virtual std::string GetZGSWSKFJ_MC() = 0;
    virtual void SetZGSWSKFJ_MC(std::string_view value) = 0;
    virtual std::string GetKZZTDJLX_DM() = 0;
    virtual void SetKZZTDJLX_DM(std::string_view value) = 0;
    virtual std::string GetKZZTDJLX_MC() = 0;
    virtual void SetKZZTDJLX_MC(std::string_view value) = 0;
    virtual rtl::TDateTime GetDJRQ() = 0;
    virtual void SetDJRQ(rtl::TDateTime value) = 0;
    virtual std::string GetYHM() = 0;
    virtual void SetYHM(std::string_view value) = 0;
    virtual int32_t GetZCLY() = 0;
    virtual void SetZCLY(int32_t value) = 0;
    virtual std::string GetJDXZDM() = 0;
    virtual void SetJDXZDM(std::string_view value) = 0;
    virtual rtl::TDateTime GetGXSJ() = 0;
    virtual void SetGXSJ(rtl::TDateTime value) = 0;
    virtual std::string GetBTFDWList() = 0;
    virtual void SetBTFDWList(std::string_view value) = 0;
    // 8-bit text in the original interface; UTF-8 like every text here.
    virtual std::string GetNSRZTMC() = 0;
    virtual void SetNSRZTMC(std::string_view value) = 0;

protected:
    ~IKjywrInfo() = default;
};

// An ordered list of withholding-agent records. Searches run from the first entry and stop at
// the first match; codes compare without regard to ASCII case. GetItem of IItems answers empty
// for an index outside the list; the operations below that throw say so.
struct IKjywrInfos : IItems {
    ULV_INTERFACE(IItems, "{05856CE9-1A45-47B5-8A97-F050A576687E}")
    using IItems::Add;

    int32_t GetCount() override = 0;
    // Entries whose IsTemp is true.
    virtual int32_t GetTempCount() = 0;
    // Empty when no entry matches.
    virtual rtl::Ref<IKjywrInfo> FindByKJYWRBM(std::string_view code) = 0;
    virtual rtl::Ref<IKjywrInfo> FindByKJYWRID(int32_t id) = 0;
    // Throws rtl::EListError for an index outside the list.
    virtual rtl::Ref<IKjywrInfo> GetInfo(int32_t index) = 0;
    // Replace the first matching entry; nothing happens when none matches.
    virtual void SetByKJYWRBM(std::string_view code, rtl::Ref<IKjywrInfo> info) = 0;
    virtual void SetByKJYWRID(int32_t id, rtl::Ref<IKjywrInfo> info) = 0;
    // Throws rtl::EListError for an index outside the list.
    virtual void SetInfo(int32_t index, rtl::Ref<IKjywrInfo> info) = 0;
    // Throws rtl::EListError for an empty list.
    virtual rtl::Ref<IKjywrInfo> First() = 0;
    // Position of the entry holding that very record, -1 when none.
    virtual int32_t IndexOf(IKjywrInfo* info) = 0;
    // Index Count appends.
    // Throws rtl::EListError for an index outside 0..Count.
    virtual void Insert(int32_t index, rtl::Ref<IKjywrInfo> info) = 0;
    // Throws rtl::EListError for an empty list.
    virtual rtl::Ref<IKjywrInfo> Last() = 0;
    // Deletes the entry holding that very record; its former position, or -1 (nothing changes).
    virtual int32_t Remove(IKjywrInfo* info) = 0;
    void Clear() override = 0;
    // Throws rtl::EListError for an index outside the list.
    void Delete(int32_t index) override = 0;
    // Appends; the new position.
    virtual int32_t Add(rtl::Ref<IKjywrInfo> info) = 0;
    virtual int32_t IndexOfKJYWRID(int32_t id) = 0;
    virtual int32_t IndexOfKJYWRBM(std::string_view code) = 0;

protected:
    ~IKjywrInfos() = default;
};

}  // namespace framework
