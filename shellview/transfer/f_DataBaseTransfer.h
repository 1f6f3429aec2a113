#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "dbgate/DBParam.h"
#include "dbgate/IDBMechanism.h"
#include "rtl/Interface.h"
#include "svclib/IProgressView.h"

namespace viewlib {
class TOlderDatabase;
}

// The one-time transfer of the older client's companies, persons and settings into the
// current database at start-up, while the current database's main tables are still empty. The
// older database is attached read-only to the client's main connection and every table is
// copied inside one transaction of it; every value is bound. Steps and failures go to the
// transfer log; the user sees only the notice, the progress and the success text.
namespace shellview::transfer {

// A column of the older table as the entries see it.
struct TFieldDesc {
    enum class TKind { Integer, Float, Text, Blob };
    std::string Name;
    TKind Kind = TKind::Text;
};

// What becomes of one value of a copied row.
struct TTransferValue {
    // True: the older value is copied as it is stored (type and bytes kept); false: `Value`.
    bool Copy = true;
    dbgate::DBParam Value;
};

struct ITransferEntry : rtl::IInterface {
    ULV_INTERFACE(rtl::IInterface, "{B482B710-D5E0-42D9-8E64-BF1311672D57}")
    virtual std::string GetTableName() = 0;
    // A missing older table fails the transfer; the table counts in the test whether the
    // current database already holds data.
    virtual bool GetSourceRequired() = 0;
    // Shown in the progress text.
    virtual std::string GetCategory() = 0;
    // Decides the value of `field` (null or not) in the older row `row`; false refuses the row.
    virtual bool FormatValue(dbgate::IDBValue* value, const TFieldDesc& field,
                             dbgate::IDBRecord* row, TTransferValue& out) = 0;

protected:
    ~ITransferEntry() = default;
};

// The companies whose KJYWRXXBMFB row is valid in the older database: the decimal texts of
// their KJYWRID. One per run, cleared at its start.
using TValidCompanies = std::unordered_set<std::string>;

class TTransferEntryBase : public rtl::TInterfacedObject<ITransferEntry> {
public:
    TTransferEntryBase(std::string table, bool required, std::string category,
                       const TValidCompanies& companies, bool companyFilter = true);
    std::string GetTableName() override { return FTableName; }
    bool GetSourceRequired() override { return FSourceRequired; }
    std::string GetCategory() override { return FCategory; }
    // Copies every value; with the company filter a row whose KJYWRID is not a valid company
    // (null included) is refused.
    bool FormatValue(dbgate::IDBValue* value, const TFieldDesc& field, dbgate::IDBRecord* row,
                     TTransferValue& out) override;

private:
    std::string FTableName;
    bool FSourceRequired;
    std::string FCategory;
    const TValidCompanies& FCompanies;
    bool FCompanyFilter;
};

// NSRJCXXZB: the identity-document code mapped (10 → 201; 227, 210, 237, 213, 238, 208 and
// 233 kept; others refused, 227 also for a person from abroad), the three numbers emptied, the
// verification and submission states 0.
class TTransferEntryNSRJCXXB : public TTransferEntryBase {
public:
    explicit TTransferEntryNSRJCXXB(const TValidCompanies& companies);
    bool FormatValue(dbgate::IDBValue* value, const TFieldDesc& field, dbgate::IDBRecord* row,
                     TTransferValue& out) override;
    // The current code of an older identity-document code; 0 when not copied.
    static int64_t MapZZLX(int64_t code);
};

class TDBTransfer {
public:
    static constexpr const char* Tag = "DATA_TRANSFER_Ulv_TAG";
    static constexpr int32_t PageSize = 1000;
    static constexpr const char* SuccessText = "数据库迁移执行成功。";

    // The ten entries in their copy order, over the client's main connection.
    TDBTransfer();
    ~TDBTransfer();

    // The whole run: environment, connections, the transaction and the copy; false when
    // nothing was copied for any reason (a target already holding data gives true).
    bool Run();

    bool InitPaths();
    bool CheckEnvironment();
    bool CheckDeviceVersion();
    bool GetDeviceDataPath();
    bool Connect();
    bool TransfeTableEx(svclib::IProgressView* progress);
    bool DoTransfeTable(ITransferEntry* entry, svclib::IProgressView* progress);
    bool CleanDirtyData();
    void CopyUserConfig();

    // The notice before the copy; true to copy.
    std::function<bool()> AskUser;
    // A whole number from `low` to `high`.
    std::function<int32_t(int32_t low, int32_t high)> Random;

    std::vector<rtl::Ref<ITransferEntry>> Entries;
    TValidCompanies ValidCompanies;
    std::string InstallRoot;
    bool PCMode = true;
    std::string DeviceDataPath;
    bool TargetHasData = false;
    int32_t ProgressStart = 2;
    std::string SuccessMessage;
    // The pages read from the older tables by the last run.
    int32_t PagesRead = 0;
    rtl::Ref<dbgate::IDBMechanism> Target;

private:
    bool DoTransfer();
    std::string StaticConfigFile() const;

    std::unique_ptr<viewlib::TOlderDatabase> FSource;
};

// Runs the transfer once per start unless the factory's shared list holds the tag; nothing
// escapes.
void DataTransfe();

// The notice before the copy, centred and modal; true only for "马上迁移".
bool ShowTransferTips();

}  // namespace shellview::transfer
