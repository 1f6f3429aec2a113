#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/api/f_CodeDictIntf.h"

// The residential-address dictionary: the four-level tree of administrative divisions (province,
// city, district or county, street or township) from the rule sets "jzdzGz" (provinces, cities,
// districts) and "jdxzGz" (streets).
namespace codedict {

// One division. A copy (the stand-in levels of Hong Kong, Macao and Taiwan, of municipalities
// and of cities without districts) repeats the first five fields and has no children.
struct TJZDZRecord {
    std::string Xybz;  // validity flag, kept as read
    std::string Sjdm;  // parent code; a street's district code
    std::string Dm;
    std::string Mc;
    std::string Jc;  // level, "2" for a city; empty for a street
    TCodeList ChildCodes;
    TCodeList ChildNames;
    std::vector<std::unique_ptr<TJZDZRecord>> Children;  // parallel to the two lists

    std::unique_ptr<TJZDZRecord> Copy() const;
    void AddChild(std::unique_ptr<TJZDZRecord> child);
    // nullptr when absent.
    TJZDZRecord* ChildByCode(std::string_view code) const;
    TJZDZRecord* ChildByName(std::string_view name) const;
};

// The whole tree, never changed once published.
struct TJZDZTree {
    std::vector<std::unique_ptr<TJZDZRecord>> Provinces;
    TCodeList ProvinceCodes;  // parallel to Provinces
    TCodeList ProvinceNames;
    TCodeList ProvinceCodesWithoutGAT;
    TCodeList ProvinceNamesWithoutGAT;

    void AddProvince(std::unique_ptr<TJZDZRecord> province, bool gat);
    TJZDZRecord* ProvinceByCode(std::string_view code) const;
    TJZDZRecord* ProvinceByName(std::string_view name) const;
};

// The two rule texts of a refresh, trimmed; ReadError is the reason when they could not be read.
struct TJZDZRuleTexts {
    std::string Main;
    std::string Streets;
    std::string ReadError;
};

// Hong Kong, Macao and Taiwan: each gets one city and one district with its own code and name.
bool IsGATProvince(std::string_view code);

// The tree builders, each on a tree of its own. Both log "字典未下发！" and return -1 for a text
// that is no JSON, -1 for one without the array "gzLb"; rows that fit nowhere are dropped.
int32_t BuildJZDZMainTree(const std::string& text, TJZDZTree& tree);
int32_t AddJZDZStreets(const std::string& text, TJZDZTree& tree);

// The address tree. UpdateDict reads the two rule texts on the calling thread (the database
// belongs to it), then builds the new tree on a worker thread and returns 0 at once; the tree is
// published in one step when complete, so a lookup sees either the previous tree or the new
// one, never a part. Refreshes run one after another: a new UpdateDict first waits for the
// running one. Destruction waits for the running refresh.
class TJZDZCodeDict : public TCodeDict<IJZDZCodeDict> {
public:
    TJZDZCodeDict();
    ~TJZDZCodeDict() override;

    // Also publishes an empty tree.
    void Clear() override;
    // Takes over a failure the last refresh reported.
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override;

    // Blocks until the running refresh, if any, has published its tree.
    void WaitForRefresh();

    std::string GetProvincesCodeList() override;
    std::string GetProvincesNameList() override;
    std::string GetProvinceNameByCode(std::string_view provinceCode) override;
    std::string GetProvinceCodeByName(std::string_view provinceName) override;
    std::string GetCityCodeByName(std::string_view provinceName,
                                  std::string_view cityName) override;
    std::string GetCitiesCodeList(std::string_view provinceName) override;
    std::string GetCityNameByCode(std::string_view provinceCode,
                                  std::string_view cityCode) override;
    std::string GetCitiesNameList(std::string_view provinceName) override;
    std::string GetDistrictCodeByName(std::string_view provinceName, std::string_view cityName,
                                      std::string_view districtName) override;
    std::string GetDistrictsCodeList(std::string_view provinceName,
                                     std::string_view cityName) override;
    std::string GetDistrictNameByCode(std::string_view provinceCode, std::string_view cityCode,
                                      std::string_view districtCode) override;
    std::string GetDistrictsNameList(std::string_view provinceName,
                                     std::string_view cityName) override;
    std::string GetStreetCodeByName(std::string_view provinceName, std::string_view cityName,
                                    std::string_view districtName,
                                    std::string_view streetName) override;
    std::string GetStreetsCodeList(std::string_view provinceName, std::string_view cityName,
                                   std::string_view districtName) override;
    std::string GetStreetNameByCode(std::string_view provinceCode, std::string_view cityCode,
                                    std::string_view districtCode,
                                    std::string_view streetCode) override;
    std::string GetStreetsNameList(std::string_view provinceName, std::string_view cityName,
                                   std::string_view districtName) override;
    std::string GetProvincesCodeListWithoutGAT() override;
    std::string GetProvincesNameListWithoutGAT() override;

protected:
    // Starts the refresh; -1 only when the worker cannot be started.
    int32_t DoUpdateDict(int32_t flag) override;

private:
    // The worker: builds a new tree from the texts and publishes it.
    void DoUpdateJZDZ(TJZDZRuleTexts texts);
    TJZDZRuleTexts ReadRuleTexts();
    void Publish(std::shared_ptr<const TJZDZTree> tree);
    std::shared_ptr<const TJZDZTree> Snapshot() const;
    // Joins the finished or running worker; FRefreshLock held.
    void JoinRefresh();

    const std::string FStreetKind = "jdxzGz";

    // Guards the published tree and the failure a worker reported.
    mutable std::mutex FTreeLock;
    std::shared_ptr<const TJZDZTree> FTree;
    std::string FWorkerError;

    // Serialises refreshes and guards the worker.
    std::mutex FRefreshLock;
    std::thread FRefresh;
};

}  // namespace codedict
