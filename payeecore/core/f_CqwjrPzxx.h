#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/BusinessObject.h"
#include "payeecore/api/f_CqwjrPzxxIntf.h"
#include "payeecore/core/f_TypedItems.h"

namespace payeecore {

// One file of a person from abroad. A path set through SetFilePath is one the user chose; a
// path read back from the table is not (AssignStoredPath).
class TCqwjrPzxxItem : public framework::TBusinessObjectImpl<ICqwjrPzxxItem> {
public:
    TCqwjrPzxxItem();
    std::string ClassName() const override { return "TCqwjrPzxxItem"; }

    std::string GetFileName() override { return FFileName; }
    std::string GetFilePath() override { return FFilePath; }
    std::string GetSCSJ() override { return FSCSJ; }
    int32_t GetSCZT() override { return FSCZT; }
    std::string GetWJDX() override { return FWJDX; }
    std::string GetGLDH() override { return FGLDH; }
    void SetGLDH(std::string_view value) override { FGLDH = value; }
    void SetFileName(std::string_view value) override { FFileName = value; }
    void SetFilePath(std::string_view value) override {
        FFilePath = value;
        FChosen = true;
    }
    void SetSCSJ(std::string_view value) override { FSCSJ = value; }
    void SetSCZT(int32_t value) override { FSCZT = value; }
    void SetWJDX(std::string_view value) override { FWJDX = value; }
    int32_t Verify() override { return 0; }

    void AssignStoredPath(std::string_view value) {
        FFilePath = value;
        FChosen = false;
    }
    bool Chosen() const { return FChosen; }

private:
    std::string FFilePath, FFileName, FWJDX, FSCSJ, FGLDH;
    int32_t FSCZT = 0;
    bool FChosen = false;
};

class TCqwjrPzxxItems : public TTypedItems<ICqwjrPzxxItems, ICqwjrPzxxItem> {
public:
    std::string ClassName() const override { return "TCqwjrPzxxItems"; }
    int32_t AddPzxxItem(rtl::Ref<ICqwjrPzxxItem> item) override { return Append(std::move(item)); }
    int32_t IndexOfFileName(std::string_view name) override;
    rtl::Ref<ICqwjrPzxxItem> GetPzxxItem(int32_t index) override {
        return index < 0 || index >= Count() ? rtl::Ref<ICqwjrPzxxItem>() : At(index);
    }
};

class TCqwjrRyxxItem : public framework::TBusinessObjectImpl<ICqwjrRyxxItem> {
public:
    std::string ClassName() const override { return "TCqwjrRyxxItem"; }
    std::string GetNsrID() override { return FNsrID; }
    rtl::Ref<ICqwjrPzxxItems> GetPzxxItems() override { return FItems; }
    void SetNsrID(std::string_view value) override { FNsrID = value; }
    void SetPzxxItems(rtl::Ref<ICqwjrPzxxItems> value) override { FItems = std::move(value); }

private:
    std::string FNsrID;
    rtl::Ref<ICqwjrPzxxItems> FItems = rtl::MakeRef<TCqwjrPzxxItems>();
};

class TCqwjrMspzItem : public framework::TBusinessObjectImpl<ICqwjrMspzItem> {
public:
    std::string ClassName() const override { return "TCqwjrMspzItem"; }
    std::string GetNsrID() override { return FNsrID; }
    rtl::Ref<ICqwjrPzxxItems> GetPzxxItems() override { return FItems; }
    std::string GetSDYF() override { return FSDYF; }
    void SetNsrID(std::string_view value) override { FNsrID = value; }
    void SetPzxxItems(rtl::Ref<ICqwjrPzxxItems> value) override { FItems = std::move(value); }
    void SetSDYF(std::string_view value) override { FSDYF = value; }

private:
    std::string FNsrID, FSDYF;
    rtl::Ref<ICqwjrPzxxItems> FItems = rtl::MakeRef<TCqwjrPzxxItems>();
};

class TCqwjrRyxxItems : public TTypedItems<ICqwjrRyxxItems, ICqwjrRyxxItem> {
public:
    int32_t AddRyxxItem(rtl::Ref<ICqwjrRyxxItem> item) override { return Append(std::move(item)); }
    int32_t IndexOfNsrID(std::string_view nsrid) override;
    rtl::Ref<ICqwjrRyxxItem> GetRyxxItem(int32_t index) override {
        return index < 0 || index >= Count() ? rtl::Ref<ICqwjrRyxxItem>() : At(index);
    }
};

// The service, registered under ICqwjrPzxxManager's identity by the person plug-in.
class TCqwjrPzxxManager : public framework::TBusinessObjectImpl<ICqwjrPzxxManager> {
public:
    // Files above this size are not uploaded; stored lists beyond MaxFiles are not read.
    static constexpr uintmax_t MaxUploadBytes = 20 * 1024 * 1024;
    static constexpr size_t MaxFiles = 1000;

    std::string ClassName() const override { return "TCqwjrPzxxManager"; }

    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    rtl::Ref<ICqwjrPzxxItems> NewPzxxItems() override { return rtl::MakeRef<TCqwjrPzxxItems>(); }
    rtl::Ref<ICqwjrPzxxItem> NewPzxxItem() override { return rtl::MakeRef<TCqwjrPzxxItem>(); }
    rtl::Ref<ICqwjrRyxxItem> NewRyxxItem() override { return rtl::MakeRef<TCqwjrRyxxItem>(); }
    rtl::Ref<ICqwjrMspzItem> NewMspzItem() override { return rtl::MakeRef<TCqwjrMspzItem>(); }
    int32_t LoadObject(INsrItem* person, rtl::Ref<ICqwjrRyxxItem>& set,
                       std::string_view unused) override;
    int32_t SaveObject(ICqwjrRyxxItem* set) override;
    int32_t SaveObject(ICqwjrMspzItem* set) override;
    int32_t Upload(INsrItem* person, ICqwjrPzxxItem* file, std::string_view unused) override;
    int32_t VerifyNsr() override;

    // The stored form of a file list, and back (at most MaxFiles files; none for bad text).
    static std::string PzxxText(ICqwjrPzxxItems& files);
    static void ReadPzxxText(std::string_view text, ICqwjrPzxxItems& files);

private:
    // The NSRIDs of every image row; false when the query fails.
    bool LoadAllRyxx(TCqwjrRyxxItems& sets);
    // Insert or update of one row; 0 or -1 with the error set.
    int32_t StoreRow(const char* qualifiedName, bool vouchers, const std::string& nsrid,
                     const std::string& sdyf, const std::string& pzxx);
    // The file may be read for an upload: chosen by the user or inside the data folder, a
    // regular file within the size bound. Else the reason.
    static std::string RefusalOf(ICqwjrPzxxItem& file);

    rtl::Ref<framework::IErrorInfo> FErrorInfo = framework::CreateErrorInfo();
};

}  // namespace payeecore
