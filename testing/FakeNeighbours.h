/*
 * Provides managers that do nothing, and recording fakes built on two of them, so that a test
 * overrides just the operations it cares about. A test sets the public fields, the code under test
 * works through the interfaces, and From leads back from such an interface to the fake so that its
 * records can be read. The person fake notes the months it is sent and can be told to fail; the
 * category fake counts resets and inherits the slots through which a test supplies the other
 * managers. RegisterNeighbourFakes has to run before the registry can create the fakes.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/f_CommonIntf.h"
#include "framework/f_NeighbourIntf.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "withholdcore/api/f_Ulv_YKYJ_CategoryIntf.h"
#include "withholdcore/api/f_YKYJIncomeMonthIntf.h"
#include "rtl/Exceptions.h"
#include "rtl/Interface.h"

// Stand-ins for the services of the person and withholding plug-ins, registered under their
// real GUIDs so that the accessors create them as they would create the real ones. As the real
// ones, the person manager is also the global services' month follower and the category manager
// their category reset: one object under both GUIDs.
namespace testsupport {

// The person manager with every operation answering an empty value (0, "", nothing), for fakes
// that need only a few of its operations.
class TNullTaxNsrManager
    : public rtl::TInterfacedObject<payeecore::ITaxNsrManager, framework::INsrMonthFollower> {
public:
    // There is no error object here, so a derived fake whose operations fail should override this
    // together with them, as TFakeTaxNsrManager does.
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return {}; }
    int32_t ChangeSDYF(std::string_view) override { return 0; }
    std::string GetFieldText(payeecore::INsrItem*, std::string_view) override { return {}; }
    std::string GetColumnText(payeecore::INsrItem*, int32_t) override { return {}; }
    std::string GetCaptionText(payeecore::INsrItem*, std::string_view) override { return {}; }
    rtl::Ref<payeecore::INsrItem> FindNsrItem(std::string_view, std::string_view) override {
        return {};
    }
    rtl::Ref<framework::IColumnInfos> GetColumnInfos() override { return {}; }
    // The list getters answer an empty reference and not a list without items; code that walks the
    // result needs a fake that overrides them.
    rtl::Ref<payeecore::INsrItems> GetPageNsrItems() override { return {}; }
    rtl::Ref<payeecore::INsrItems> GetAllNsrItems() override { return {}; }
    rtl::Ref<payeecore::INsrItems> GetNsrItems() override { return {}; }
    rtl::Ref<payeecore::INsrPageInfo> GetPageInfo() override { return {}; }
    rtl::Ref<payeecore::INsrQueryCondition> GetQueryCondition() override { return {}; }
    rtl::Ref<payeecore::INsrItems> GetWorkNsrItems() override { return {}; }
    // For an int32_t the empty braces give 0, so this and the other counts below read as "no
    // persons".
    int32_t GetCurSdyfDecNsrCount() override { return {}; }
    int32_t GetCurSdyfNewIncNsrCount() override { return {}; }
    int32_t GetCurSdyfNsrCount() override { return {}; }
    int32_t GetCurSdyfWjrCount() override { return {}; }
    int32_t GetCurSdyfFGYCount() override { return {}; }
    int32_t SetFieldText(payeecore::INsrItem*, std::string_view, std::string_view) override {
        return 0;
    }
    int32_t SetColumnText(payeecore::INsrItem*, int32_t, std::string_view) override { return 0; }
    int32_t SetCaptionText(payeecore::INsrItem*, std::string_view, std::string_view) override {
        return 0;
    }
    std::string GetCaption() override { return {}; }
    std::string GetTableName() override { return {}; }
    rtl::Ref<framework::IColumnInfo> NewColumnInfo() override { return {}; }
    void AddColumnInfo(rtl::Ref<framework::IColumnInfo>) override {}
    // The New... operations create nothing either. A test whose code fills a new object must
    // override the matching one, or that code gets an empty reference.
    rtl::Ref<payeecore::INsrItems> NewNsrItems() override { return {}; }
    rtl::Ref<framework::IExportInfo> NewExportInfo() override { return {}; }
    rtl::Ref<framework::IImportInfo> NewImportInfo() override { return {}; }
    rtl::Ref<payeecore::INsrItem> NewNsrItem() override { return {}; }
    rtl::Ref<payeecore::INsrQueryCondition> NewQueryCondition() override { return {}; }
    int32_t UpdateNsrsbh(std::string_view, std::string_view, std::string_view) override {
        return {};
    }
    int32_t UpdateNsrGXBZ() override { return {}; }
    int32_t VerifyChangeZZLXZZHM(payeecore::INsrItem*, std::string_view,
                                 std::string_view) override {
        return {};
    }
    int32_t ChangeZZLXZZHM(payeecore::INsrItem*, std::string_view, std::string_view) override {
        return {};
    }
    // Answers 0, the same value ChangeSDYF gives for success, and leaves the caller's text as it
    // was.
    int32_t Init(std::string&, svclib::IProgressView*) override { return {}; }
    void Clear() override {}
    void UnInit() override {}
    // Both outputs keep the values the caller gave them, so the caller must have initialised the
    // flag before it reads it.
    void ReadImportRule(int32_t, std::string&, bool&) override {}
    // The message is not cleared: a text left in it by an earlier check is still there after this
    // call.
    int32_t VerifyObject(payeecore::INsrItem*, std::string&, std::string_view) override {
        return {};
    }
    // Answers 0 without touching the list. Items the caller had in it before stay, so a list with
    // 3 items still has 3 afterwards.
    int32_t LoadObjects(payeecore::INsrItems*, bool, framework::IQueryCondition*,
                        svclib::IProgressView*) override {
        return {};
    }
    int32_t FilterObjects(payeecore::INsrItems*, framework::IQueryCondition*,
                          svclib::IProgressView*) override {
        return {};
    }
    int32_t QueryOppositeObjects(payeecore::INsrItems*, payeecore::INsrItems*,
                                 svclib::IProgressView*) override {
        return {};
    }
    int32_t QueryObjects(svclib::IStringList*, payeecore::INsrItems*,
                         svclib::IProgressView*) override {
        return {};
    }
    int32_t QuerySFZ15Objects(payeecore::INsrItems*, bool, svclib::IProgressView*) override {
        return {};
    }
    int32_t SaveObjects(payeecore::INsrItems*, std::string_view, bool,
                        svclib::IProgressView*) override {
        return {};
    }
    int32_t ExprotObjects(framework::IExportInfo*, svclib::IProgressView*) override { return {}; }
    int32_t ImportObjects(payeecore::INsrItems*, framework::IImportInfo*, svclib::IProgressView*,
                          bool) override {
        return {};
    }
    int32_t PrintObjects(payeecore::INsrItems*, std::string_view, svclib::IProgressView*) override {
        return {};
    }
    int32_t ChangeBLSDYF(std::string_view) override { return {}; }
    int32_t GetAbnormalCount(payeecore::INsrItems*) override { return {}; }
    std::string NewUniqueID() override { return {}; }
    // This name has two overloads. A derived fake that overrides one of them hides the other for
    // calls made through the derived type; calls through the interface still reach both.
    int32_t PLXGSX(payeecore::INsrItems*, std::string_view, std::string_view, int32_t) override {
        return {};
    }
    int32_t GetCurSdyfFirstNsrCount() override { return {}; }
    int32_t PLXGSX(payeecore::INsrItems*, std::string_view, std::string_view, int32_t,
                   svclib::IProgressView*) override {
        return {};
    }
    bool CheckExistMxData(payeecore::INsrItem*, std::string_view) override { return {}; }
    int32_t CheckErrorData() override { return {}; }
    int32_t GetImportZGJCount() override { return {}; }
    int32_t GetImportWJRCount() override { return {}; }
    // Answers "not found" for every id, just as FindNsrItem does for its arguments.
    rtl::Ref<payeecore::INsrItem> GetNsrItemByNsrid(std::string_view) override { return {}; }
    int32_t CheckWarningData() override { return {}; }
    int32_t VerifySFZYCRYInfo(int32_t, payeecore::INsrItems*, svclib::IProgressView*) override {
        return {};
    }
    int32_t SearchNSRInfo(payeecore::INsrItem*, std::string_view, svclib::IProgressView*) override {
        return {};
    }
    int32_t DeclareNSRJCXX(payeecore::INsrItems*, std::string_view,
                           svclib::IProgressView*) override {
        return {};
    }
    int32_t FeedBackNSRJCXX(svclib::IProgressView*) override { return {}; }
    int32_t LoadDataByClipboard(payeecore::INsrItems*, std::string_view,
                                svclib::IProgressView*) override {
        return {};
    }
    int32_t GetCurSdyfDBSCount() override { return {}; }
    int32_t GetCurSdyfDFKCount() override { return {}; }
    int32_t GetCurSdyfYBSCount() override { return {}; }
    int32_t GetIdentityVerifyResult(payeecore::INsrItems*, svclib::IProgressView*) override {
        return {};
    }
    int32_t GetCurSdyfRZBTGCount() override { return {}; }
    // The result is a reference, so it needs a list that outlives the call; a temporary would
    // dangle. It is valid for as long as this manager lives.
    const std::vector<std::string>& GetRZZTNames() override { return FNoNames; }
    const std::vector<std::string>& GetSBZTNames() override { return FNoNames; }
    // The name and code lookups do not depend on their argument: each code gives "" and each name
    // gives 0, in line with the empty name lists above.
    std::string GetRZZTNameByCode(int32_t) override { return {}; }
    std::string GetSBZTNameByCode(int32_t) override { return {}; }
    int32_t GetRZZTCodeByName(std::string_view) override { return {}; }
    int32_t GetSBZTCodeByName(std::string_view) override { return {}; }
    // Neither the file nor the column list is looked at, and both item lists stay as they were;
    // the 0 does not mean that anything was read.
    int32_t ImportExcelObjects(const std::string&, payeecore::INsrItems*, svclib::IProgressView*,
                               const std::vector<payeecore::TExcelColumnInfoRec>&, bool,
                               payeecore::INsrItems*) override {
        return {};
    }
    int32_t ExportExcelObjects(const std::string&, payeecore::INsrItems*, svclib::IProgressView*,
                               framework::IColumnInfos*) override {
        return {};
    }

private:
    // One empty list serves both name getters. It is const, so a derived fake that wants names
    // must override the getters and keep its own list.
    const std::vector<std::string> FNoNames{};
};

// Person manager that records the month changes and fails on demand; the other operations keep
// their empty answers. Months and FailWith are public so that a test can set and read them
// directly, usually through the pointer that From returns.
class TFakeTaxNsrManager : public TNullTaxNsrManager {
public:
    TFakeTaxNsrManager();
    // Records the month; with FailWith set, fails with code 1000001 and that text.
    int32_t ChangeSDYF(std::string_view sdyf) override;
    // Hands out the same object on each call, so a caller that fetched it before a failing
    // ChangeSDYF sees the code and text set by that call.
    rtl::Ref<framework::IErrorInfo> GetErrorInfo() override { return FErrorInfo; }
    // The same name as the one its service class is registered with.
    std::string ClassName() const override { return "TTaxNsrManager"; }

    // The fake behind an interface the accessor handed out; nullptr for any other object.
    static TFakeTaxNsrManager* From(const rtl::Ref<payeecore::ITaxNsrManager>& intf);
    // A separate overload because the global services hold the manager by its narrow interface;
    // the cast finds the same fake from either side.
    static TFakeTaxNsrManager* From(const rtl::Ref<framework::INsrMonthFollower>& intf);

    // In call order, with repeats kept: "202401" sent twice gives two entries.
    std::vector<std::string> Months;
    // Stays in force until the test clears it, so each later ChangeSDYF fails too; empty means
    // success.
    std::string FailWith;

private:
    // Created by the constructor, one for each fake, so errors do not carry over from one fake to
    // another.
    rtl::Ref<framework::IErrorInfo> FErrorInfo;
};

// The declaration manager with every operation answering an empty value (0, "", false,
// nothing), for fakes that need only a few of its operations.
class TNullYKYJDeclareManager : public rtl::TInterfacedObject<withholdcore::IYKYJDeclareManager> {
public:
    int32_t Init() override { return 0; }
    std::string GetSDYF() override { return {}; }
    // Unlike the null person manager this one hands out a real error object, so a caller may read
    // it without a derived fake having to supply one.
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return FError; }
    // Assigns an empty reference, so an object the caller held in the variable is let go and
    // cannot be taken for the answer.
    void GetCurDeclareInfo(rtl::Ref<withholdcore::IUlv_DeclareInfo>& info) override { info = {}; }
    void SetSDYF(std::string_view) override {}
    void NewDeclareInfo(rtl::Ref<withholdcore::IYKYJDeclareInfo>& info) override { info = {}; }
    void NewDeclareInfos(rtl::Ref<withholdcore::IUlv_DeclareInfos>& infos) override {
        infos = {};
    }
    int32_t SaveDeclareInfo(withholdcore::IUlv_DeclareInfo*) override { return 0; }
    // This overload empties its output, while the one below that takes a number does not.
    void LoadData(std::string_view, rtl::Ref<withholdcore::IYKYJDeclareInfo>& info) override {
        info = {};
    }
    // Leaves the caller's reference alone and still answers 0. A caller that passes an empty
    // reference gets it back empty, and one that passes a list keeps that list.
    int32_t LoadData(int32_t, rtl::Ref<withholdcore::IUlv_DeclareInfos>&) override { return 0; }
    int32_t Declare(withholdcore::IUlv_DeclareInfo*, svclib::IProgressView*) override {
        return 0;
    }
    int32_t FeedBack(withholdcore::IUlv_DeclareInfo*, svclib::IProgressView*) override {
        return 0;
    }
    int32_t StartAmend(withholdcore::IUlv_DeclareInfo*, svclib::IProgressView*) override {
        return 0;
    }
    int32_t RevokeAmend(withholdcore::IUlv_DeclareInfo*, svclib::IProgressView*) override {
        return 0;
    }
    int32_t InvalidDeclare(withholdcore::IUlv_DeclareInfo*, svclib::IProgressView*) override {
        return 0;
    }
    // With both of these false, code that asks first will not go on to Declare or FeedBack; a fake
    // for those roads has to override them as well.
    bool CanFeedBack() override { return false; }
    bool CanDeclare() override { return false; }
    void ClearCurDeclareInfo() override {}
    // The path is emptied along with the refusal, so a path from an earlier call is not used by
    // mistake.
    bool GenerateQueryFile(withholdcore::IUlv_DeclareInfo*, std::string& path) override {
        path.clear();
        return false;
    }
    bool IsDeclared() override { return false; }
    int32_t LoadAgentData(int32_t, std::string_view,
                          rtl::Ref<withholdcore::IYKYJDeclareInfo>& info) override {
        // The answer is 0 although there is no object, so the result code alone does not tell a
        // caller that info can be used.
        info = {};
        return 0;
    }

protected:
    // Protected so that a derived fake can put an error into it before it answers a failure;
    // GetLastError then shows it without being overridden.
    rtl::Ref<framework::IErrorInfo> FError = framework::CreateErrorInfo();
};

// The tax-deferred pension manager with every operation answering an empty value (0, nil,
// false; the cap 0), for fakes that need only a few of its operations.
class TNullSYYLBXManager
    : public framework::TBusinessObjectImpl<withholdcore::IUlv_YKYJ_SYYLBXManager> {
public:
    using TSummarys = withholdcore::IUlv_YKYJ_SYYLBXSummaryItems;
    // Empty, in contrast to the null declaration manager: a derived fake that lets an operation
    // fail must also supply the error object.
    rtl::Ref<framework::IErrorInfo> GetLastError() override { return {}; }
    rtl::Ref<TSummarys> GetSYYLBXSummarys() override { return {}; }
    rtl::Ref<TSummarys> GetZeroList() override { return {}; }
    rtl::Ref<withholdcore::IUlv_YKYJ_SYYLBXItem> NewSYYLBXItem() override { return {}; }
    rtl::Ref<withholdcore::IUlv_YKYJ_SYYLBXItems> NewSYYLBXItems() override { return {}; }
    rtl::Ref<withholdcore::IUlv_YKYJ_SYYLBXSummaryItem> NewSYYLBXSummaryItem() override {
        return {};
    }
    rtl::Ref<TSummarys> NewSYYLBXSummaryItems() override { return {}; }
    rtl::Ref<withholdcore::IUlv_YKYJ_SYYLBXQueryCondition> NewQueryCondition() override {
        return {};
    }
    // The arguments are not kept, so nothing here later depends on the month or number passed in.
    int32_t Init(std::string_view, int32_t) override { return 0; }
    int32_t SaveObject(withholdcore::IUlv_YKYJ_SYYLBXSummaryItem*, int32_t,
                       svclib::IProgressView*) override {
        return 0;
    }
    int32_t SaveObjects(TSummarys*, std::string_view, svclib::IProgressView*) override {
        return 0;
    }
    // Does not assign the output list: the caller sees what it passed in, together with the answer
    // 0.
    int32_t LoadObjects(withholdcore::IUlv_YKYJ_SYYLBXQueryCondition*, rtl::Ref<TSummarys>&,
                        svclib::IProgressView*) override {
        return 0;
    }
    // The message stays as the caller passed it, so only the 0 speaks for the object.
    int32_t VerifyObject(withholdcore::IUlv_YKYJ_SYYLBXSummaryItem*, std::string&,
                         std::string_view) override {
        return 0;
    }
    int32_t VerifySyylbxSx(TSummarys*, rtl::IInterface*) override { return 0; }
    // The three amounts do not matter; a test of code that works with a cap above zero needs an
    // override.
    rtl::Currency GetSyylbxSx(bool, rtl::Currency, rtl::Currency, rtl::Currency) override {
        return {};
    }
    int32_t ExportObjects(std::string_view, withholdcore::IUlv_YKYJ_SYYLBXItems*,
                          svclib::IProgressView*) override {
        return 0;
    }
    // As with LoadObjects, the output list is not assigned, and the file need not exist.
    int32_t ImportObjectsFromFile(std::string_view, rtl::Ref<TSummarys>&,
                                  svclib::IProgressView*) override {
        return 0;
    }
    bool CheckSYYLBXExist() override { return false; }
    bool GetCanDeclare() override { return false; }
    int32_t ClearZeroList() override { return 0; }
};

// The withholding category manager handing out whatever managers a test puts into it (nothing
// by default). As the real one it is also the item managers' income month: that of
// the declaration manager put into it; register it under IYKYJIncomeMonth's GUID too.
class TNullYKYJCategoryManager
    : public framework::TBusinessObjectImpl<withholdcore::IUlv_YKYJ_CategoryManager,
                                            framework::IYKYJCategoryReset,
                                            withholdcore::IYKYJIncomeMonth> {
public:
    // Passes the question on to Declare. With a plain TNullYKYJDeclareManager in it the month is
    // "" and the declared flag below is false; with no manager in it both throw.
    std::string GetIncomeMonth() override { return RequiredDeclare()->GetSDYF(); }
    bool IsIncomeMonthDeclared() override { return RequiredDeclare()->IsDeclared(); }

    // Like the other getters here, it overwrites the caller's reference with the field. If the
    // test left the field unset, the caller ends up with an empty reference and no error.
    void GetGZXJManager(rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManagerGZXJ>& m) override {
        m = GZXJ;
    }
    void GetLWBCManager(rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManagerLWBC>& m) override {
        m = LWBC;
    }
    void GetGCSDManager(rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManagerGCSD>& m) override {
        m = GCSD;
    }
    void GetTXQSYFSDManager(rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManagerTXQSYFSD>& m) override {
        m = TXQSYFSD;
    }
    void GetJMXXManager(rtl::Ref<withholdcore::IUlv_YKYJ_JMXXManager>& m) override { m = JMXX; }
    void GetSYJKBXManager(rtl::Ref<withholdcore::IUlv_YKYJ_SYJKBXManager>& m) override {
        m = SYJKBX;
    }
    void GetSYYLBXManager(rtl::Ref<withholdcore::IUlv_YKYJ_SYYLBXManager>& m) override {
        m = SYYLBX;
    }
    void GetZBXZDDKManager(rtl::Ref<withholdcore::IUlv_YKYJ_ZBXZDDKManager>& m) override {
        m = ZBXZDDK;
    }
    void GetZBXSYJKBXManager(rtl::Ref<withholdcore::IUlv_YKYJ_ZBXSYJKBXManager>& m) override {
        m = ZBXSYJKBX;
    }
    void GetZBXSYYLBXManager(rtl::Ref<withholdcore::IUlv_YKYJ_ZBXSYYLBXManager>& m) override {
        m = ZBXSYYLBX;
    }
    // Gives an empty reference when Declare is unset, while the income month operations throw in
    // that case.
    void GetDeclareManager(rtl::Ref<withholdcore::IYKYJDeclareManager>& m) override {
        m = Declare;
    }
    void GetQueryManager(rtl::Ref<withholdcore::IUlv_YKYJ_QueryManager>& m) override { m = Query; }
    // Keeps the managers the test put in, so the getters hand out the same ones after a reset.
    int32_t ReSet() override { return 0; }
    void GetQNJManager(rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManagerQNJ>& m) override {
        m = QNJ;
    }
    void GetNJLQManager(rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManagerNJLQ>& m) override {
        m = NJLQ;
    }
    // Also the name that the service classes for this manager are registered with.
    std::string ClassName() const override { return "TUlv_YKYJ_CategoryManager"; }

    // The slots are read at the time of each call, so a test may fill or exchange them after the
    // code under test already holds this manager.
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManagerGZXJ> GZXJ;
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManagerLWBC> LWBC;
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManagerGCSD> GCSD;
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManagerTXQSYFSD> TXQSYFSD;
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManagerQNJ> QNJ;
    rtl::Ref<withholdcore::IUlv_YKYJ_TaxItemManagerNJLQ> NJLQ;
    rtl::Ref<withholdcore::IUlv_YKYJ_SYYLBXManager> SYYLBX;
    rtl::Ref<withholdcore::IUlv_YKYJ_QueryManager> Query;
    // Needed for the income month as well as for GetDeclareManager; set it before anything asks
    // for the month.
    rtl::Ref<withholdcore::IYKYJDeclareManager> Declare;
    rtl::Ref<withholdcore::IUlv_YKYJ_JMXXManager> JMXX;
    rtl::Ref<withholdcore::IUlv_YKYJ_SYJKBXManager> SYJKBX;
    rtl::Ref<withholdcore::IUlv_YKYJ_ZBXZDDKManager> ZBXZDDK;
    rtl::Ref<withholdcore::IUlv_YKYJ_ZBXSYJKBXManager> ZBXSYJKBX;
    rtl::Ref<withholdcore::IUlv_YKYJ_ZBXSYYLBXManager> ZBXSYYLBX;

private:
    // Turns an unset Declare into an exception with a readable text, where the calls on the result
    // would otherwise go through an empty reference.
    rtl::Ref<withholdcore::IYKYJDeclareManager> RequiredDeclare() {
        if (!Declare) throw rtl::Exception("创建申报管理接口失败！");
        return Declare;
    }
};

// Category manager that counts its resets and answers them with a value the test chooses. The
// slots and the income month work as in the base class, so a test can fetch the registered fake
// with From and fill them there.
class TFakeYKYJCategoryManager : public TNullYKYJCategoryManager {
public:
    // Counts the calls; answers Result.
    int32_t ReSet() override {
        // Counted before the answer, so a reset that is told to fail is counted too.
        ++ReSetCalls;
        return Result;
    }

    // For an object of another class this gives nullptr, so a test should check the pointer before
    // it reads the counter.
    static TFakeYKYJCategoryManager* From(
        const rtl::Ref<withholdcore::IUlv_YKYJ_CategoryManager>& intf);
    // The global services see the manager through this narrow interface; the overload spares the
    // test a query for the wide one.
    static TFakeYKYJCategoryManager* From(const rtl::Ref<framework::IYKYJCategoryReset>& intf);

    // Never set back here: a test that shares one fake between steps must clear it or compare with
    // the earlier count.
    int ReSetCalls = 0;
    // Handed to the caller unchanged on each reset; the default is 0.
    int32_t Result = 0;
};

// Registers both fakes in the shared class registry under their interfaces' GUIDs (the narrow
// ones of the global services hand out the same objects).
void RegisterNeighbourFakes();

}  // namespace testsupport
