/*
 * Builds an address tree of provinces, cities, districts and streets from two JSON rule texts and
 * answers code and name lookups on it. DoUpdateDict reads the texts on the caller's thread and
 * hands them to a worker, which builds a fresh tree and swaps it in through Publish. Lookups take
 * a Snapshot and walk it without a lock, which works because a published tree is not changed
 * again. FRefreshLock guards the worker's handle, FTreeLock the tree pointer and the worker's
 * error text; where both are needed, FRefreshLock is taken first. WaitForRefresh lets a caller
 * wait until a started refresh has ended.
 */
#include "codedict/f_JZDZCodeDict.h"

#include <exception>
#include <initializer_list>
#include <utility>

#include <nlohmann/json.hpp>

#include "codedict/f_BaseCodeDict.h"
#include "codedict/f_CodeDictRegistry.h"
#include "codedict/f_RuleParsers.h"
#include "framework/f_Debug.h"
#include "framework/f_ServiceFramework.h"
#include "rtl/JsonDepth.h"
#include "rtl/Text.h"
#include "rtl/Thread.h"

namespace codedict {

namespace {

constexpr const char* MainTreeName = "TJZDZCodeDict.DoUpdateMainDict";
constexpr const char* StreetsName = "TJZDZCodeDict.DoUpdateStreetsDict";

void LogFailure(std::string_view name, std::string_view message) {
    framework::DebugLogError("[" + std::string(name) + "]" + std::string(message));
}

// The rows of a rule text; nullptr (logged when the text is no JSON) when there are none.
const nlohmann::json* RuleRows(const nlohmann::json& rules, bool parsed) {
    // A text that parses but is no object, or has no "gzLb" array, gives nullptr without a log
    // entry. An empty array is still returned, so the callers treat it as success with nothing to
    // add.
    if (!parsed) {
        LogNotIssued();
        return nullptr;
    }
    if (!rules.is_object()) return nullptr;
    auto rows = rules.find("gzLb");
    return rows != rules.end() && rows->is_array() ? &*rows : nullptr;
}

bool ParseRules(const std::string& text, nlohmann::json& rules) {
    rules = rtl::ParseOutsideJson<nlohmann::json>(text);
    return !rules.is_discarded();
}

std::string Field(const nlohmann::json& row, std::string_view key) {
    return rtl::Trim(JsonText(row, key));
}

// The province a code belongs to ("xx0000") and its city ("xxyy00").
std::string ProvinceCodeOf(std::string_view code) {
    return std::string(code.substr(0, 2)) + "0000";
}
std::string CityCodeOf(std::string_view code) { return std::string(code.substr(0, 4)) + "00"; }

// Hong Kong, Macao and Taiwan get one city and, under it, one district, both copies of the
// province, so that every address has all levels.
void AddGATLevels(TJZDZRecord& province) {
    // Copy takes no children along, so the order of the calls below gives exactly one chain:
    // 810000, under it a city 810000, under that a district 810000.
    if (!IsGATProvince(province.Dm)) return;
    auto city = province.Copy();
    city->AddChild(province.Copy());
    province.AddChild(std::move(city));
}

// Rows of level "2" whose parent is a province become its cities. Any other row under a province
// (a district of a municipality) makes sure that the province has a city with its own code and
// name, and stays pending for AttachDistricts.
void AttachCities(TJZDZTree& tree, std::vector<std::unique_ptr<TJZDZRecord>>& pending) {
    std::vector<std::unique_ptr<TJZDZRecord>> remaining;
    for (auto& node : pending) {
        // The parent code must equal a province code here. A row whose parent is a city, such as
        // "440300", finds no province and simply stays pending.
        if (TJZDZRecord* province = tree.ProvinceByCode(node->Sjdm)) {
            if (node->Jc == "2") {
                province->AddChild(std::move(node));
                continue;
            }
            // For a row of level "3" with parent "110000", province 110000 gets a city 110000. The
            // check for an existing one keeps the province's further districts from adding it
            // again.
            if (!province->ChildByCode(province->Dm)) province->AddChild(province->Copy());
        }
        remaining.push_back(std::move(node));
    }
    pending = std::move(remaining);
}

// The remaining rows go under the city their parent code names; rows that fit nowhere are
// dropped.
void AttachDistricts(TJZDZTree& tree, std::vector<std::unique_ptr<TJZDZRecord>>& pending) {
    for (auto& node : pending) {
        // Parent "440300" leads to province 440000 and city 440300. Parent "110000" gives 110000
        // for both, which finds the city that AttachCities made from the province itself. This is
        // why AttachCities has to finish with the rows first.
        TJZDZRecord* province = tree.ProvinceByCode(ProvinceCodeOf(node->Sjdm));
        TJZDZRecord* city = province ? province->ChildByCode(CityCodeOf(node->Sjdm)) : nullptr;
        if (city) city->AddChild(std::move(node));
    }
    pending.clear();
}

// A city without districts becomes its own single district.
void FillEmptyCities(TJZDZTree& tree) {
    for (auto& province : tree.Provinces) {
        for (auto& city : province->Children) {
            // This has to wait until the districts are attached; run earlier, it would give a copy
            // of itself to cities whose real districts are still pending.
            if (city->Children.empty()) city->AddChild(city->Copy());
        }
    }
}

// Places a street under the district its code names: a city of that code gets itself as that
// district when it lacks one. Streets whose district is nowhere are dropped.
void AddStreet(TJZDZTree& tree, std::unique_ptr<TJZDZRecord> street) {
    TJZDZRecord* province = tree.ProvinceByCode(ProvinceCodeOf(street->Sjdm));
    if (!province) return;
    for (auto& city : province->Children) {
        // The city's own code is tried before its districts. A street with parent "441900" under
        // city 441900 therefore goes to the district 441900, while one with parent "110101"
        // matches no city code and is found among the districts below.
        if (rtl::SameText(city->Dm, street->Sjdm)) {
            TJZDZRecord* district = city->ChildByCode(street->Sjdm);
            if (!district) {
                city->AddChild(city->Copy());
                // AddChild appends, so the copy just made is the last child.
                district = city->Children.back().get();
            }
            district->AddChild(std::move(street));
            return;
        }
        if (TJZDZRecord* district = city->ChildByCode(street->Sjdm)) {
            district->AddChild(std::move(street));
            return;
        }
    }
}

// The node at the end of the path, each level found by name (or by code); nullptr when a level
// is absent.
const TJZDZRecord* FindNode(const TJZDZTree& tree, std::initializer_list<std::string_view> path,
                            bool byName) {
    // A null node can only mean the first step here, since a failed step returns at once. The
    // first text is looked up among the provinces and each later one among the children of the
    // node before it; an empty path gives nullptr.
    const TJZDZRecord* node = nullptr;
    for (auto text : path) {
        if (!node) {
            node = byName ? tree.ProvinceByName(text) : tree.ProvinceByCode(text);
        } else {
            node = byName ? node->ChildByName(text) : node->ChildByCode(text);
        }
        if (!node) return nullptr;
    }
    return node;
}

// These four helpers turn an absent node into an empty string, so a lookup with an unknown name or
// code returns empty text and sets no error.
std::string CodeOf(const TJZDZRecord* node) { return node ? node->Dm : std::string(); }
std::string NameOf(const TJZDZRecord* node) { return node ? node->Mc : std::string(); }
std::string ChildCodesOf(const TJZDZRecord* node) {
    return node ? node->ChildCodes.Text() : std::string();
}
std::string ChildNamesOf(const TJZDZRecord* node) {
    return node ? node->ChildNames.Text() : std::string();
}

}  // namespace

// --- the tree

std::unique_ptr<TJZDZRecord> TJZDZRecord::Copy() const {
    // Children are left out on purpose of the callers: they add the copy beneath the very record
    // it was made from, which may already have children.
    auto copy = std::make_unique<TJZDZRecord>();
    copy->Xybz = Xybz;
    copy->Sjdm = Sjdm;
    copy->Dm = Dm;
    copy->Mc = Mc;
    copy->Jc = Jc;
    return copy;
}

// ChildCodes, ChildNames and Children are parallel: a position found in one list is used as the
// index into Children. Children therefore have to be added through this method, and the code and
// name are read before the pointer is moved away.
void TJZDZRecord::AddChild(std::unique_ptr<TJZDZRecord> child) {
    ChildCodes.Add(child->Dm);
    ChildNames.Add(child->Mc);
    Children.push_back(std::move(child));
}

// The pointer is owned by Children. It stays valid when siblings are added, because the vector
// holds pointers and the records themselves do not move.
TJZDZRecord* TJZDZRecord::ChildByCode(std::string_view code) const {
    const int32_t i = ChildCodes.IndexOf(code);
    return i >= 0 ? Children[i].get() : nullptr;
}

TJZDZRecord* TJZDZRecord::ChildByName(std::string_view name) const {
    const int32_t i = ChildNames.IndexOf(name);
    return i >= 0 ? Children[i].get() : nullptr;
}

// ProvinceCodes, ProvinceNames and Provinces share their positions just as the child lists do. The
// two lists without GAT are shorter, so their positions must not be used as an index into
// Provinces.
void TJZDZTree::AddProvince(std::unique_ptr<TJZDZRecord> province, bool gat) {
    ProvinceCodes.Add(province->Dm);
    ProvinceNames.Add(province->Mc);
    if (!gat) {
        ProvinceCodesWithoutGAT.Add(province->Dm);
        ProvinceNamesWithoutGAT.Add(province->Mc);
    }
    Provinces.push_back(std::move(province));
}

TJZDZRecord* TJZDZTree::ProvinceByCode(std::string_view code) const {
    const int32_t i = ProvinceCodes.IndexOf(code);
    return i >= 0 ? Provinces[i].get() : nullptr;
}

TJZDZRecord* TJZDZTree::ProvinceByName(std::string_view name) const {
    const int32_t i = ProvinceNames.IndexOf(name);
    return i >= 0 ? Provinces[i].get() : nullptr;
}

bool IsGATProvince(std::string_view code) {
    return code == "810000" || code == "820000" || code == "710000";
}

// Fills the given tree and returns 0, or -1 when there are no usable rows or an exception occurs.
// After an exception the tree keeps what was added up to that point.
int32_t BuildJZDZMainTree(const std::string& text, TJZDZTree& tree) {
    try {
        nlohmann::json rules;
        // ParseRules runs as an argument and has filled rules before RuleRows looks at it. The
        // returned pointer refers into rules, which therefore has to outlive the loop.
        const auto* rows = RuleRows(rules, ParseRules(text, rules));
        if (!rows) return -1;

        std::vector<std::unique_ptr<TJZDZRecord>> pending;
        for (const auto& row : *rows) {
            auto node = std::make_unique<TJZDZRecord>();
            node->Jc = Field(row, "jc");
            node->Sjdm = Field(row, "sjdm");
            node->Dm = Field(row, "dm");
            node->Mc = Field(row, "mc");
            node->Xybz = Field(row, "xybz");
            // A row needs a code and a name, since both are lookup keys; a row lacking either is
            // skipped.
            if (node->Dm.empty() || node->Mc.empty()) continue;
            // The lack of a parent code alone makes a row a province; its level is not consulted.
            // Other rows wait, because their province may come later in the text.
            if (!node->Sjdm.empty()) {
                pending.push_back(std::move(node));
                continue;
            }
            AddGATLevels(*node);
            // Worked out before the call, because node is moved from in the argument list and its
            // code could no longer be read there.
            const bool gat = IsGATProvince(node->Dm);
            tree.AddProvince(std::move(node), gat);
        }
        // The order matters: cities need the complete province list, districts need the cities,
        // and only then is it known which cities are empty.
        AttachCities(tree, pending);
        AttachDistricts(tree, pending);
        FillEmptyCities(tree);
        return 0;
    } catch (const std::exception& e) {
        LogFailure(MainTreeName, e.what());
        return -1;
    }
}

// Needs a tree that BuildJZDZMainTree has already filled, since streets are only hung under
// existing cities and districts. A failure part way through leaves the streets added so far in
// place.
int32_t AddJZDZStreets(const std::string& text, TJZDZTree& tree) {
    try {
        nlohmann::json rules;
        const auto* rows = RuleRows(rules, ParseRules(text, rules));
        if (!rows) return -1;
        for (const auto& row : *rows) {
            auto street = std::make_unique<TJZDZRecord>();
            // Street rows name their parent in "xzqhszdm", not in "sjdm" as the rows of the main
            // text do.
            street->Sjdm = Field(row, "xzqhszdm");
            street->Dm = Field(row, "dm");
            street->Mc = Field(row, "mc");
            street->Xybz = Field(row, "xybz");
            if (street->Sjdm.empty() || street->Dm.empty() || street->Mc.empty()) continue;
            AddStreet(tree, std::move(street));
        }
        return 0;
    } catch (const std::exception& e) {
        LogFailure(StreetsName, e.what());
        return -1;
    }
}

// --- the dictionary

TJZDZCodeDict::TJZDZCodeDict()
    : TCodeDict("居住地址", "jzdzGz"), FTree(std::make_shared<TJZDZTree>()) {}

// The worker uses this object's members, so it has to end before they are destroyed.
TJZDZCodeDict::~TJZDZCodeDict() {
    std::lock_guard refresh(FRefreshLock);
    JoinRefresh();
}

// The caller must hold FRefreshLock, or two threads could try to join the same worker. Waiting
// under that lock does not block the worker, which takes only FTreeLock in this class. Without a
// started worker this does nothing.
void TJZDZCodeDict::JoinRefresh() {
    if (FRefresh.joinable()) FRefresh.join();
}

void TJZDZCodeDict::WaitForRefresh() {
    std::lock_guard refresh(FRefreshLock);
    JoinRefresh();
}

// A return value of 0 means that the worker was started, not that the new tree is ready. Only the
// base part is cleared here, so lookups go on using the previous tree until the worker publishes
// the next one.
int32_t TJZDZCodeDict::DoUpdateDict(int32_t) {
    framework::TDebugScope scope("TJZDZCodeDict.DoUpdateDict");
    try {
        // Read before the refresh lock is taken: the reading asks the services (the service
        // host's lock), and the services' stop ends this dictionary under that lock.
        TJZDZRuleTexts texts = ReadRuleTexts();
        std::lock_guard refresh(FRefreshLock);
        // The earlier worker has to end before its error text is cleared, or it could still store
        // a failure afterwards, and before FRefresh is given a new thread.
        JoinRefresh();
        // What the previous refresh reported is history now.
        TCodeDict::Clear();
        {
            std::lock_guard lock(FTreeLock);
            FWorkerError.clear();
        }
        // The refresh thread takes no signal meant for the program's own threads.
        FRefresh = rtl::StartThread(&TJZDZCodeDict::DoUpdateJZDZ, this, std::move(texts));
        return 0;
    } catch (const std::exception& e) {
        framework::ReportGuardedError(ErrorInfo(), "TJZDZCodeDict.DoUpdateDict", e.what());
        return -1;
    }
}

// An exception is carried along as text instead of being thrown, so DoUpdateDict still starts the
// worker, which then logs it. If only the second read fails, Main is filled but the worker ignores
// it because ReadError is set.
TJZDZRuleTexts TJZDZCodeDict::ReadRuleTexts() {
    TJZDZRuleTexts texts;
    try {
        const int32_t agent = CurrentKjywrID();
        texts.Main = rtl::Trim(GetConfigJOSN(FLxID, agent));
        texts.Streets = rtl::Trim(GetConfigJOSN(FStreetKind, agent));
    } catch (const std::exception& e) {
        texts.ReadError = e.what();
    }
    return texts;
}

void TJZDZCodeDict::DoUpdateJZDZ(TJZDZRuleTexts texts) {
    // Only this thread sees the new tree until it is published; the database and the error
    // info belong to the caller's thread and are not touched here.
    try {
        auto tree = std::make_shared<TJZDZTree>();
        LogDictUpdate(FDictName, FLxID);
        if (!texts.ReadError.empty()) {
            LogFailure(MainTreeName, texts.ReadError);
        } else if (BuildJZDZMainTree(texts.Main, *tree) == 0) {
            // Streets are added only after the main tree was built. The result of this call is not
            // checked, so the tree is published without streets when their text is unusable.
            AddJZDZStreets(texts.Streets, *tree);
        }
        // Reached after a read error or an unusable main text as well; lookups then see the new
        // tree with whatever it contains, possibly nothing, instead of the previous one.
        Publish(std::move(tree));
    } catch (const std::exception& e) {
        const std::string text = std::string("[TJZDZCodeDict.DoUpdateJZDZ]") + e.what();
        framework::DebugLogError(text);
        std::lock_guard lock(FTreeLock);
        // The text is parked here until GetErrorInfo passes it on, because the error info itself
        // is not to be touched from this thread.
        FWorkerError = text;
    }
}

void TJZDZCodeDict::Publish(std::shared_ptr<const TJZDZTree> tree) {
    {
        std::lock_guard lock(FTreeLock);
        // The swap leaves the previous tree in the parameter, which outlives the inner block and
        // its lock.
        FTree.swap(tree);
    }
    // The previous tree goes here, outside the lock, unless a reader still holds it.
}

// The lock covers only the copying of the pointer. The result is not null, since the constructor
// creates an empty tree and Publish is given only newly made ones, so the lookups dereference it
// without a check.
std::shared_ptr<const TJZDZTree> TJZDZCodeDict::Snapshot() const {
    std::lock_guard lock(FTreeLock);
    return FTree;
}

void TJZDZCodeDict::Clear() {
    framework::TDebugScope scope("TJZDZCodeDict.Clear");
    try {
        TCodeDict::Clear();
        {
            std::lock_guard lock(FTreeLock);
            FWorkerError.clear();
        }
        // An empty tree takes the place of the old one, so readers that already hold a snapshot
        // finish on the old data.
        Publish(std::make_shared<TJZDZTree>());
    } catch (const std::exception& e) {
        LogFailure("TJZDZCodeDict.Clear", e.what());
    }
}

rtl::Ref<framework::IErrorInfo> TJZDZCodeDict::GetErrorInfo() {
    std::string failure;
    {
        std::lock_guard lock(FTreeLock);
        // The swap empties the stored text, so one failure of the worker is handed over once. The
        // lock is released before ErrorInfo is used.
        failure.swap(FWorkerError);
    }
    if (!failure.empty()) ErrorInfo()->SetError(framework::ErrorCodeException, failure);
    return TCodeDict::GetErrorInfo();
}

// --- lookups, each on one snapshot of the tree

std::string TJZDZCodeDict::GetProvincesCodeList() { return Snapshot()->ProvinceCodes.Text(); }

std::string TJZDZCodeDict::GetProvincesNameList() { return Snapshot()->ProvinceNames.Text(); }

std::string TJZDZCodeDict::GetProvinceNameByCode(std::string_view provinceCode) {
    // The snapshot is a temporary that lives until the end of the full return expression, so the
    // node is still valid while NameOf copies its text. The other lookups rely on this too; a node
    // pointer kept beyond the statement could dangle.
    return NameOf(FindNode(*Snapshot(), {provinceCode}, false));
}

std::string TJZDZCodeDict::GetProvinceCodeByName(std::string_view provinceName) {
    return CodeOf(FindNode(*Snapshot(), {provinceName}, true));
}

std::string TJZDZCodeDict::GetCityCodeByName(std::string_view provinceName,
                                             std::string_view cityName) {
    // The names have to match level by level from the province down. In a municipality the city
    // level carries the province's own name, so that name is passed twice.
    return CodeOf(FindNode(*Snapshot(), {provinceName, cityName}, true));
}

std::string TJZDZCodeDict::GetCitiesCodeList(std::string_view provinceName) {
    return ChildCodesOf(FindNode(*Snapshot(), {provinceName}, true));
}

std::string TJZDZCodeDict::GetCityNameByCode(std::string_view provinceCode,
                                             std::string_view cityCode) {
    return NameOf(FindNode(*Snapshot(), {provinceCode, cityCode}, false));
}

std::string TJZDZCodeDict::GetCitiesNameList(std::string_view provinceName) {
    return ChildNamesOf(FindNode(*Snapshot(), {provinceName}, true));
}

std::string TJZDZCodeDict::GetDistrictCodeByName(std::string_view provinceName,
                                                 std::string_view cityName,
                                                 std::string_view districtName) {
    return CodeOf(FindNode(*Snapshot(), {provinceName, cityName, districtName}, true));
}

std::string TJZDZCodeDict::GetDistrictsCodeList(std::string_view provinceName,
                                                std::string_view cityName) {
    return ChildCodesOf(FindNode(*Snapshot(), {provinceName, cityName}, true));
}

std::string TJZDZCodeDict::GetDistrictNameByCode(std::string_view provinceCode,
                                                 std::string_view cityCode,
                                                 std::string_view districtCode) {
    return NameOf(FindNode(*Snapshot(), {provinceCode, cityCode, districtCode}, false));
}

std::string TJZDZCodeDict::GetDistrictsNameList(std::string_view provinceName,
                                                std::string_view cityName) {
    return ChildNamesOf(FindNode(*Snapshot(), {provinceName, cityName}, true));
}

std::string TJZDZCodeDict::GetStreetCodeByName(std::string_view provinceName,
                                               std::string_view cityName,
                                               std::string_view districtName,
                                               std::string_view streetName) {
    // A full path of four levels; if any of them is absent, the result is an empty string rather
    // than the code of the nearest level found.
    return CodeOf(FindNode(*Snapshot(), {provinceName, cityName, districtName, streetName}, true));
}

std::string TJZDZCodeDict::GetStreetsCodeList(std::string_view provinceName,
                                              std::string_view cityName,
                                              std::string_view districtName) {
    return ChildCodesOf(FindNode(*Snapshot(), {provinceName, cityName, districtName}, true));
}

std::string TJZDZCodeDict::GetStreetNameByCode(std::string_view provinceCode,
                                               std::string_view cityCode,
                                               std::string_view districtCode,
                                               std::string_view streetCode) {
    return NameOf(FindNode(*Snapshot(), {provinceCode, cityCode, districtCode, streetCode}, false));
}

std::string TJZDZCodeDict::GetStreetsNameList(std::string_view provinceName,
                                              std::string_view cityName,
                                              std::string_view districtName) {
    return ChildNamesOf(FindNode(*Snapshot(), {provinceName, cityName, districtName}, true));
}

// This lookup and the next log an exception and return an empty list, whereas the lookups above
// let it pass to the caller.
std::string TJZDZCodeDict::GetProvincesCodeListWithoutGAT() {
    try {
        return Snapshot()->ProvinceCodesWithoutGAT.Text();
    } catch (const std::exception& e) {
        LogFailure("TJZDZCodeDict.GetProvincesCodeListWithoutGAT", e.what());
        return {};
    }
}

std::string TJZDZCodeDict::GetProvincesNameListWithoutGAT() {
    try {
        return Snapshot()->ProvinceNamesWithoutGAT.Text();
    } catch (const std::exception& e) {
        LogFailure("TJZDZCodeDict.GetProvincesNameListWithoutGAT", e.what());
        return {};
    }
}

namespace {

void JZDZCodeDictInit() {
    RegisterCodeDictClass<TCodeDictKind::JZDZ, TJZDZCodeDict>(TCodeDictBuild::First);
}

// Has to name the same kind and build as the registration above, so that the entry removed is the
// one that was added.
void JZDZCodeDictFinal() { UnRegisterCodeDictClass(TCodeDictKind::JZDZ, TCodeDictBuild::First); }

const framework::TUnitRegistration JZDZCodeDictRegistration(JZDZCodeDictInit, JZDZCodeDictFinal);

}  // namespace

}  // namespace codedict
