// The deduction records' exchange with the local tax server: report, feedback (pending, accepted,
// refused) and the download of what the tax authority holds, through the real network manager;
// and the answer reader's bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ZXFJKCTestEnv.h"
#include "deductcore/core/f_Ulv_ZXFJKC_CategoryImpl.h"
#include "deductcore/core/f_ZXFJKCExchange.h"
#include "framework/config/f_KjywrInfoIntf.h"
#include "framework/f_GlobalVarsGetters.h"
#include "framework/net/f_NetIntf.h"
#include "rtl/DateTime.h"
#include "payeecore/api/f_TaxNsrManagerIntf.h"
#include "taxsim/DeductionRegister.h"
#include "withholdcore/core/f_AutoCalcZXFJKC.h"
#include "taxsim/JsonProtocol.h"
#include "taxsim/StreamingServer.h"
#include "taxsim/TaxServer.h"
#include "taxsim/TrustingClient.h"
#include "buildpaths/BuildPaths.h"
#include "testing/HeapPeak.h"
#include "testing/DeductionTextCases.h"

namespace deductcore {
namespace {

namespace fs = std::filesystem;
using testenv::TDeductEnv;

// The client is set up under this number and the collected records are held under it too. Reported
// records are expected to carry it.
constexpr const char* Djxh = "10013101000000012345";
// P1 and P2 of the environment.
constexpr const char* Number1 = "110101198501010011";
constexpr const char* Number2 = "110101198501010038";

rtl::TDateTime D(int y, int m, int d) { return rtl::EncodeDate(y, m, d); }

// A child's row complete enough to be saved and reported, with a validity inside the year and a
// birth date that agrees with the number. The source goes into CJLY: "1" for rows entered here,
// "0" for rows the taxpayer handed to the tax authority.
rtl::Ref<IUlv_ZXFJKC_SBMXB> Child(const char* source) {
    auto child = rtl::MakeRef<TZNJYMXB>();
    child->SetZNXM("小明");
    child->SetZNZZLX("201");
    child->SetZNZZHM("110101201506010010");
    child->SetZNCSNY(D(2015, 6, 1));
    child->SetZNGJDQ("156");
    child->SetSJYJD("20");
    child->SetSJYRQQ(D(2021, 9, 1));
    child->SetJDGJDQ("156");
    child->SetJDXX("某小学");
    child->SetFPBL(100);
    child->SetKCYXQQ(D(2024, 1, 1));
    child->SetKCYXQZ(D(2024, 12, 31));
    child->SetCJLY(source);
    return child;
}

// A record of the kind for the person, ready to be reported.
rtl::Ref<IUlv_ZXFJKC_SBZB> Filled(TKind kind, TDeductEnv& env, const char* nsrid) {
    auto record = KindDef(kind).NewRecord();
    record->SetND(TDeductEnv::Year);
    record->SetNsrItem(env.Person(nsrid));
    auto rows = record->GetSBMXBs();
    // Call it with JXJY, ZNJY or DBYL only: the default branch builds the row of DBYL whatever the
    // kind is.
    switch (kind) {
        case TKind::JXJY: {
            auto cert = rtl::MakeRef<TFXLJYMXB>();
            cert->SetJXJYLX("21");
            cert->SetZSQDSJ(D(2024, 5, 6));
            cert->SetZSMC("0101");
            // The first test looks for this text in the reported rows to see that the row itself
            // arrived.
            cert->SetZSBH("Z-1");
            cert->SetFZJG("某机关");
            cert->SetCJLY("1");
            rows->AddSBMXB(cert);
            break;
        }
        case TKind::ZNJY:
            rows->AddSBMXB(Child("1"));
            break;
        default: {
            auto patient = rtl::MakeRef<TDBYLMXB>();
            patient->SetGX("0");
            patient->SetXM("李四");
            patient->SetZZLX("201");
            patient->SetZZHM("110101195503010025");
            patient->SetGJDQ("156");
            patient->SetGRFDJE(rtl::Currency::FromInt(20000));
            patient->SetYLZCZJE(rtl::Currency::FromInt(50000));
            patient->SetCJLY("1");
            rows->AddSBMXB(patient);
            break;
        }
    }
    return record;
}

// Joins the client's environment to a tax server on the loopback address. Register plays the tax
// authority's memory: tests put in what it shall answer or hold, run the client's managers, then
// look at the register, the database or the message. Each test gets its own environment, server
// and register.
class ZXFJKCExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& platform = Env.Env.Platform();
        const fs::path client = platform.SubApps.front().RootPath;
        // Must be registered before the network manager's Init below, so that the test's client
        // class is there when an HTTP client is asked for by this interface.
        Env.Env.Factory().ClassList()->AddClass(svclib::IHttpClient::IID.ToString(),
                                                &taxsim::TrustingClientClass);
        // Without overwrite_existing the copy throws if the environment has already put an
        // Action.ini there.
        fs::copy_file(buildpaths::SourcePath("data/Action.ini"), client / "Action.ini",
                      fs::copy_options::overwrite_existing);
        // The register is attached before the server starts, so there is no moment in which a
        // request could arrive and find nobody to answer it.
        Register.Attach(Server);
        ASSERT_TRUE(Server.Start()) << Server.LastError();
        platform.HasHttpServer = true;
        // The port is asked for after Start, and the address is set before Init.
        platform.HttpServer = {"https://127.0.0.1", "dudi/service/sb", Server.Port(), 10};
        framework::GetGlobalVars()->GetKjywrInfo()->SetDJXH(Djxh);
        auto net = framework::GlobalVarsJsonNetManager();
        ASSERT_EQ(net->Init(""), 0) << net->GetErrorInfo()->GetErrorMsg();
    }
    // GoogleTest calls this even when an ASSERT in SetUp failed, so Stop may meet a server that
    // was not started. Stopping here also ends the requests before the register and the protocol
    // are destroyed.
    void TearDown() override { Server.Stop(); }

    // Each call makes a new manager. An error text belongs to the manager that failed, so a test
    // that wants to show it keeps the manager in a variable. Kinds without a case of their own get
    // the manager of DBYL.
    rtl::Ref<IUlv_ZXFJKC_Manager> Manager(TKind kind) {
        switch (kind) {
            case TKind::JXJY:
                return rtl::MakeRef<TUlv_ZXFJKC_JXJYManager>();
            case TKind::ZNJY:
                return rtl::MakeRef<TUlv_ZXFJKC_ZNJYManager>();
            case TKind::ZFDK:
                return rtl::MakeRef<TUlv_ZXFJKC_ZFDKZCManager>();
            case TKind::SYLR:
                return rtl::MakeRef<TUlv_ZXFJKC_SYLRManager>();
            default:
                return rtl::MakeRef<TUlv_ZXFJKC_DBYLManager>();
        }
    }
    // The stored "state feedback" of the person's record of the kind.
    std::string Stored(TKind kind, const char* nsrid) {
        // The two columns are joined by a space, so a record without feedback reads "1 " with the
        // space at the end. In SQL a NULL on either side would make the whole text NULL, so that
        // result also shows that FKXX is empty text. The states seen in the tests are 1 awaiting
        // feedback, 2 accepted and 3 refused.
        return Env.Env.Text(std::string("SELECT SBZT || ' ' || FKXX FROM ") +
                            KindDef(kind).MainTable + " WHERE NSRID = '" + nsrid + "'");
    }
    // The person's records of the kind as the list loads them.
    rtl::Ref<IUlv_ZXFJKC_SBZBs> Loaded(TKind kind, const char* nsrid) {
        // The query brings the whole year's records of the kind, so the person's own are picked
        // out afterwards. The returned list holds the same record objects, freshly read from the
        // database, which is why tests call this again after each step that changes a state.
        auto manager = Manager(kind);
        auto all = manager->NewSBZBItems();
        rtl::Ref<IUlv_ZXFJKC_SBZBs> unusable;
        // An EXPECT, since the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(manager->QueryObjects(TDeductEnv::Year, all.Get(), unusable, nullptr));
        auto mine = manager->NewSBZBItems();
        for (int32_t i = 0; i < all->GetCount(); ++i)
            if (all->GetSBZB(i)->GetNSRID() == nsrid) mine->AddSBZB(all->GetSBZB(i));
        return mine;
    }

    // P2's child as the taxpayer handed it to the tax authority.
    taxsim::TDeductionRecord CollectedChildOfP2() { return CollectedChild("P2", Number2); }
    // Builds the record with the client's own classes and turns it into the form the tax authority
    // holds. The given number is what ties it to a person: a test that changes nothing but Zzhm
    // gets a record of nobody in the company.
    taxsim::TDeductionRecord CollectedChild(const char* nsrid, const char* number) {
        auto collected = KindDef(TKind::ZNJY).NewRecord();
        collected->SetND(TDeductEnv::Year);
        collected->SetNsrItem(Env.Person(nsrid));
        collected->GetSBMXBs()->AddSBMXB(Child("0"));
        // The same function writes the document for a report, so the collected record has the form
        // of a reported one. Record and rows are kept as JSON texts, and tests that spoil a value
        // parse the text, change it and dump it back.
        const auto doc = nlohmann::json::parse(RecordDocument(KindDef(TKind::ZNJY), *collected));
        taxsim::TDeductionRecord held;
        held.Djxh = Djxh;
        held.Kind = KindDef(TKind::ZNJY).KCLX;
        held.Nd = TDeductEnv::Year;
        held.Zzlx = doc["zzlx"];
        held.Zzhm = number;
        held.Xm = "李四";
        held.Record = doc["record"].dump();
        held.Rows = doc["rows"].dump();
        return held;
    }

    TDeductEnv Env;
    taxsim::TTaxServer Server;
    taxsim::TJsonProtocol Json;
    // Built from Json, which therefore has to be declared before it: members are constructed in
    // the order of their declaration.
    taxsim::TDeductionRegister Register{Json};
};

// Takes three kinds through save, check, report and feedback. The first loop ends with every
// record awaiting feedback, the second asks for the feedback until each has its final state.
TEST_F(ZXFJKCExchangeTest, ReportedRecordsAwaitFeedbackThenAreAcceptedOrRefused) {
    struct TKindCase {
        TKind Kind;
        const char* Nsrid;
    } kinds[] = {{TKind::JXJY, "P1"}, {TKind::ZNJY, "P1"}, {TKind::DBYL, "P2"}};
    // The one pending answer counts for each record and not for the person: both of P1's records
    // are still "1 " after the first question and accepted after the second.
    Register.SetPending(Number1, 1);
    Register.SetRefused(Number2, "大病医疗支出金额与医保记录不符。");
    for (const TKindCase& k : kinds) {
        SCOPED_TRACE(KindDef(k.Kind).Name);
        auto manager = Manager(k.Kind);
        std::string check = "1";
        ASSERT_TRUE(manager->SaveObject(Filled(k.Kind, Env, k.Nsrid).Get(), check, 1, 0))
            << manager->GetErrorInfo()->GetErrorMsg();
        auto records = Loaded(k.Kind, k.Nsrid);
        rtl::Ref<IUlv_ZXFJKC_SBZBs> sendable;
        // The result tells only that nothing was refused. It is 0 as well when no record can be
        // sent, as the second check below shows, so the count of the list has to be looked at
        // separately.
        ASSERT_EQ(manager->CheckReportObjects(records.Get(), sendable, nullptr), 0)
            << manager->GetErrorInfo()->GetErrorMsg();
        ASSERT_EQ(sendable->GetCount(), 1);
        ASSERT_TRUE(manager->ReportObjects(sendable.Get(), nullptr))
            << manager->GetErrorInfo()->GetErrorMsg();
        EXPECT_EQ(Stored(k.Kind, k.Nsrid), "1 ");
        EXPECT_EQ(Loaded(k.Kind, k.Nsrid)->GetSBZB(0)->GetSBZTMC(), "待反馈");
        // Awaiting feedback: neither checked for sending again nor sent.
        ASSERT_EQ(manager->CheckReportObjects(Loaded(k.Kind, k.Nsrid).Get(), sendable, nullptr), 0);
        EXPECT_EQ(sendable->GetCount(), 0);
        // Nothing to send is a success. That nothing went out is proved by the number of reports
        // after the loop.
        ASSERT_TRUE(manager->ReportObjects(Loaded(k.Kind, k.Nsrid).Get(), nullptr));
    }
    // ReportObjects ran six times, twice for each kind, but the second call found a record that
    // was already awaiting feedback and sent nothing.
    EXPECT_EQ(Register.Reports(), 3);
    const auto held = Register.Records();
    ASSERT_EQ(held.size(), 3u);
    EXPECT_EQ(held[0].Djxh, Djxh);
    // The register keeps the records in the order of the reports, so the first is P1's JXJY with
    // the certificate number set in Filled.
    EXPECT_EQ(held[0].Zzhm, Number1);
    EXPECT_NE(held[0].Rows.find("Z-1"), std::string::npos);

    // P1's records are pending once, then accepted; P2's is refused with the authority's text.
    const char* expected[][2] = {
        {"1 ", "2 报送成功"}, {"1 ", "2 报送成功"}, {"3 大病医疗支出金额与医保记录不符。", ""}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(KindDef(kinds[i].Kind).Name);
        auto manager = Manager(kinds[i].Kind);
        ASSERT_TRUE(manager->FeedBackObjects(Loaded(kinds[i].Kind, kinds[i].Nsrid).Get(), nullptr))
            << manager->GetErrorInfo()->GetErrorMsg();
        EXPECT_EQ(Stored(kinds[i].Kind, kinds[i].Nsrid), expected[i][0]);
        // An empty second text means that the first answer was final, as for P2's refusal, and
        // there is no second question.
        if (!*expected[i][1]) continue;
        ASSERT_TRUE(manager->FeedBackObjects(Loaded(kinds[i].Kind, kinds[i].Nsrid).Get(), nullptr));
        EXPECT_EQ(Stored(kinds[i].Kind, kinds[i].Nsrid), expected[i][1]);
    }
    auto refused = Loaded(TKind::DBYL, "P2")->GetSBZB(0);
    EXPECT_EQ(refused->GetSBZTMC(), "报送失败");
    EXPECT_EQ(refused->GetFKXX(), "大病医疗支出金额与医保记录不符。");
    // A refused record can be sent again.
    rtl::Ref<IUlv_ZXFJKC_SBZBs> again;
    auto list = Loaded(TKind::DBYL, "P2");
    ASSERT_EQ(Manager(TKind::DBYL)->CheckReportObjects(list.Get(), again, nullptr), 0);
    EXPECT_EQ(again->GetCount(), 1);
}

// Two faulty records show that the check goes on after the first refusal: both names stand in the
// text, parted by a line break. The check works without the server, so the register has counted no
// report.
TEST_F(ZXFJKCExchangeTest, CheckGathersEveryRefusalInOneText) {
    auto manager = Manager(TKind::ZNJY);
    auto records = manager->NewSBZBItems();
    for (const char* nsrid : {"P1", "P2"}) {
        auto record = Filled(TKind::ZNJY, Env, nsrid);
        // A child without a name is refused.
        record->GetSBMXBs()->GetSBMXB(0)->SetPropTextByName("ZNXM", "");
        records->AddSBZB(record);
    }
    rtl::Ref<IUlv_ZXFJKC_SBZBs> sendable;
    // A refusal gives -1, and the list of sendable records is still set, only empty.
    EXPECT_EQ(manager->CheckReportObjects(records.Get(), sendable, nullptr), -1);
    EXPECT_EQ(sendable->GetCount(), 0);
    const std::string text = manager->GetErrorInfo()->GetErrorMsg();
    EXPECT_NE(text.find("姓名：张三"), std::string::npos) << text;
    EXPECT_NE(text.find("姓名：李四"), std::string::npos) << text;
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_EQ(Register.Reports(), 0);
}

TEST_F(ZXFJKCExchangeTest, DownloadBringsTheTaxpayersOwnRowsBrowseOnlyAndTheirAmounts) {
    // The taxpayer handed P2's child in through another channel.
    taxsim::TDeductionRecord held = CollectedChildOfP2();
    // The register is given the record as it is now. The number is changed afterwards and the
    // record added a second time, so the two differ in nothing but the person.
    Register.AddCollected(held);
    // One of a person the company does not have.
    held.Zzhm = "110101199901010000";
    Register.AddCollected(held);

    TUlv_ZXFJKC_CategoryManager category;
    ASSERT_EQ(category.DownloadUpdates("", nullptr), 0) << category.GetLastError()->GetErrorMsg();
    // The text is filled on success too. A record left out does not fail the download: the result
    // stays 0 and the message gives both counts, here one stored and one left out.
    const std::string said = category.GetLastError()->GetErrorMsg();
    EXPECT_NE(said.find("共更新1条"), std::string::npos) << said;
    EXPECT_NE(said.find("另有1条"), std::string::npos) << said;
    auto loaded = Loaded(TKind::ZNJY, "P2");
    ASSERT_EQ(loaded->GetCount(), 1);
    auto record = loaded->GetSBZB(0);
    EXPECT_EQ(record->GetSFZDLL(), 1);
    // A downloaded record starts as reported, since the tax authority already holds it.
    EXPECT_EQ(record->GetSBZT(), SBZTReported);
    ASSERT_EQ(record->GetSBMXBs()->GetCount(), 1);
    EXPECT_EQ(record->GetSBMXBs()->GetSBMXB(0)->GetCJLY(), "0");
    EXPECT_EQ(record->GetSBMXBs()->GetSBMXB(0)->GetPropTextByName("ZNXM"), "小明");
    bool amount = false;
    // A row of Amounts begins with the person and the kind's KCLX. rfind with position 0 can only
    // match at the start, so this is a test for that prefix.
    for (const std::string& row : Env.Amounts())
        amount = amount || row.rfind(std::string("P2 ") + KindDef(TKind::ZNJY).KCLX, 0) == 0;
    EXPECT_TRUE(amount);

    // A second download replaces the taxpayer's rows instead of adding them again.
    ASSERT_EQ(category.DownloadUpdates("", nullptr), 0);
    EXPECT_EQ(Loaded(TKind::ZNJY, "P2")->GetSBZB(0)->GetSBMXBs()->GetCount(), 1);
}

// What the tax authority hands down that the records cannot take is told in the system's own
// words, naming the field in Chinese with the value cut short; a wrong check character of a
// child's number is refused as the editor refuses it; an unknown kind is not an unknown person;
// the other records still come.
TEST_F(ZXFJKCExchangeTest, RefusedDownloadedValuesAreNamedInChineseAndCutShort) {
    const std::string huge(100 * 1024, '9');
    struct TCase {
        const char* Name;
        std::function<void(taxsim::TDeductionRecord&)> Spoil;
        std::string Said;  // a part of the message
        bool Stored;       // P2's record comes
    } cases[] = {
        {"a date of 100 KB",
         [&](taxsim::TDeductionRecord& held) {
             auto rows = nlohmann::json::parse(held.Rows);
             // The date becomes a text of 102400 nines. The message must show the first 30
             // characters and an ellipsis in place of the rest.
             rows[0]["f"]["KCYXQQ"] = huge;
             held.Rows = rows.dump();
         },
         "另有1条信息不正确，未下载：身份证件号码【110101198501010038】的子女教育信息：" +
             ("【扣除有效期起】的值“" + std::string(30, '9') + "…”不正确。"),
         false},
        {"a main record's number that is no number",
         [](taxsim::TDeductionRecord& held) {
             auto record = nlohmann::json::parse(held.Record);
             record["SFYPO"] = "是";
             held.Record = record.dump();
         },
         "【有无配偶】的值“是”不正确。", false},
        {"a child's number with a wrong check character",
         [](taxsim::TDeductionRecord& held) {
             auto rows = nlohmann::json::parse(held.Rows);
             // Only the last digit differs from the good number. The weighted sum of the first 17
             // digits is 111, and 111 mod 11 is 1, which calls for the check character 0, so the
             // ending 1 is wrong.
             rows[0]["f"]["ZNZZHM"] = "110101201506010011";
             held.Rows = rows.dump();
         },
         "子女教育信息：【明细行1】子女身份证件号码不正确。", false},
        {"an unknown kind", [](taxsim::TDeductionRecord& held) { held.Kind = "0299"; },
         "另有1条信息的扣除类型无法识别，未下载。", false},
        {"a good record", [](taxsim::TDeductionRecord&) {}, "共更新1条", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Register.ClearCollected();
        // All cases share one database, so a record left by an earlier case would spoil the count
        // at the end.
        Env.Env.Exec(std::string("DELETE FROM ") + KindDef(TKind::ZNJY).MainTable);
        taxsim::TDeductionRecord held = CollectedChildOfP2();
        c.Spoil(held);
        Register.AddCollected(held);
        TUlv_ZXFJKC_CategoryManager category;
        ASSERT_EQ(category.DownloadUpdates("", nullptr), 0)
            << category.GetLastError()->GetErrorMsg();
        const std::string said = category.GetLastError()->GetErrorMsg();
        EXPECT_NE(said.find(c.Said), std::string::npos) << said;
        // The size is counted in bytes, and a Chinese character takes three in UTF-8, so the limit
        // leaves room for some three hundred characters. An echoed value of 100 KB would go far
        // over it.
        EXPECT_LT(said.size(), 1000u) << "no value is echoed whole";
        // None of the program's inner words may reach the user: no exception, class or column
        // name. The last text is the one for an unknown person, which would be the wrong reason in
        // each of these cases.
        for (const char* inner : {"Exception", "TZNJYMXB", "KCYXQQ", "人员在本单位不存在"})
            EXPECT_EQ(said.find(inner), std::string::npos) << inner << ": " << said;
        EXPECT_EQ(Loaded(TKind::ZNJY, "P2")->GetCount(), c.Stored ? 1 : 0);
    }
}

// A downloaded record passes the checks every other road passes: a hostile one is refused and
// named, its person keeps no record and no amount, and the good record of the same answer comes;
// the message shows no control character.
TEST_F(ZXFJKCExchangeTest, HostileDownloadedRecordsAreRefusedAsTheEditorsRefuseThem) {
    const std::string huge(100 * 1024, 'x');
    // Gives back a function that overwrites one field of the first row with a text. Field and
    // value are captured by copy, because the function is called long after this one has returned.
    const auto row = [](const char* field, std::string value) {
        return [field, value](taxsim::TDeductionRecord& held) {
            auto rows = nlohmann::json::parse(held.Rows);
            rows[0]["f"][field] = value;
            held.Rows = rows.dump();
        };
    };
    struct TCase {
        std::string Name;
        std::function<void(taxsim::TDeductionRecord&)> Spoil;
        std::string Said;
    };
    // Each message names the row or the field, and a hidden character by its place counted in
    // characters, not bytes: after 某小学 the carriage return is the 4th. The text with NUL states
    // its length, 13 bytes for two characters of 3 bytes, the NUL and two more characters, since
    // it would otherwise end at the NUL.
    std::vector<TCase> cases = {
        {"a share of 9999", row("FPBL", "9999"), "【明细行1】分配比例只能是50%或100%。"},
        {"a share of -100", row("FPBL", "-100"), "【明细行1】分配比例只能是50%或100%。"},
        {"a reversed validity",
         [&](taxsim::TDeductionRecord& held) {
             // Both dates lie within 2024, so the rule on the year is kept and only the order of
             // the two is wrong.
             row("KCYXQQ", "2024-12-01")(held);
             row("KCYXQZ", "2024-02-29")(held);
         },
         "【明细行1】扣除有效期起不能晚于扣除有效期止。"},
        {"a validity from 2019 to 2030",
         [&](taxsim::TDeductionRecord& held) {
             // Here the order is right and only the year is left, so the other rule has to answer.
             row("KCYXQQ", "2019-01-01")(held);
             row("KCYXQZ", "2030-12-31")(held);
         },
         "【明细行1】扣除有效期必须在扣除年度内。"},
        {"an unknown document type",
         [&](taxsim::TDeductionRecord& held) {
             // Type and number are both wrong, but the message expected is the one about the type.
             row("ZNZZLX", "999")(held);
             row("ZNZZHM", "anything")(held);
         },
         "【明细行1】请选择子女身份证件类型。"},
        {"a name of 100 KB", row("ZNXM", huge), "【子女姓名】不能超过100个字符。"},
        {"a school name of 100 KB", row("JDXX", huge), "【就读学校名称】不能超过100个字符。"},
        {"a name with a right-to-left override", row("ZNXM", "小\u202E明"),
         "【子女姓名】含有不能显示的字符。第2个字符U+202E看不见，请删除。"},
        {"a share with a fraction", row("FPBL", "100.5"), "【分配比例】的值“100.5”不正确。"},
        {"a name with NUL", row("ZNXM", std::string("小明\0后面", 13)),
         "【子女姓名】含有不能显示的字符。第3个字符U+0000看不见，请删除。"},
        {"a school name ending in a line break", row("JDXX", "某小学\r\n"),
         "【就读学校名称】含有不能显示的字符。第4个字符U+000D看不见，请删除。"},
    };
    // Sets the flag, document type and number of a spouse as well, so that the name is the only
    // thing left to refuse. These fields belong to the main record, not to a row.
    const auto spouse = [](std::string name) {
        return [name](taxsim::TDeductionRecord& held) {
            auto record = nlohmann::json::parse(held.Record);
            record["SFYPO"] = "1";
            record["POXM"] = name;
            record["POZZLX"] = "201";
            record["POZZHM"] = "110101199101010046";
            held.Record = record.dump();
        };
    };
    // The table every road runs: the field and the character named.
    for (const auto& field :
         {testsupport::ChildName, testsupport::SchoolName, testsupport::SpouseName})
        for (const testsupport::TDeductionTextCase& c :
             testsupport::DeductionTextCases(field.Label))
            cases.push_back({std::string(field.Field) + ": " + c.What,
                             field.Place == testsupport::TDeductionTextPlace::Record
                                 ? std::function<void(taxsim::TDeductionRecord&)>(spouse(c.Text))
                                 : row(field.Field, c.Text),
                             c.Said});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Register.ClearCollected();
        Env.Env.Exec(std::string("DELETE FROM ") + KindDef(TKind::ZNJY).MainTable);
        // P1's good record leaves an amount in each case, so the amounts are cleared along with
        // the records before the next one.
        Env.Env.Exec(std::string("DELETE FROM ") + KCJEBTable);
        taxsim::TDeductionRecord held = CollectedChildOfP2();
        c.Spoil(held);
        Register.AddCollected(held);
        // The good record follows the spoiled one in the same answer, which shows that a refusal
        // does not end the reading.
        Register.AddCollected(CollectedChild("P1", Number1));
        TUlv_ZXFJKC_CategoryManager category;
        ASSERT_EQ(category.DownloadUpdates("", nullptr), 0)
            << category.GetLastError()->GetErrorMsg();
        const std::string said = category.GetLastError()->GetErrorMsg();
        EXPECT_NE(said.find("共更新1条"), std::string::npos) << said;
        EXPECT_NE(
            said.find(std::string("身份证件号码【") + Number2 + "】的子女教育信息：" + c.Said),
            std::string::npos)
            << said;
        EXPECT_LT(said.size(), 1000u);
        // The cast matters where char is signed: the bytes of Chinese text are 0x80 and above,
        // would be negative there, and each would count as a control character.
        EXPECT_EQ(std::count_if(said.begin(), said.end(),
                                [](char ch) { return static_cast<unsigned char>(ch) < 0x20; }),
                  0);
        EXPECT_EQ(Loaded(TKind::ZNJY, "P2")->GetCount(), 0);
        EXPECT_EQ(Loaded(TKind::ZNJY, "P1")->GetCount(), 1);
        for (const std::string& amount : Env.Amounts())
            EXPECT_NE(amount.rfind("P2 ", 0), 0u) << amount;
    }
}

// An answer of more items than the client takes is too big, not of a wrong form.
TEST_F(ZXFJKCExchangeTest, AnAnswerOverTheItemLimitIsCalledTooBig) {
    taxsim::TDeductionRecord held = CollectedChildOfP2();
    std::string rows = "[";
    // The loop runs up to and including the limit, so the rows hold one item more than allowed.
    // With a limit of 3 the text would be [0,0,0,0].
    for (size_t i = 0; i <= MaxAnswerItems; ++i) rows += i ? ",0" : "0";
    held.Rows = rows + "]";
    Register.AddCollected(held);
    TUlv_ZXFJKC_CategoryManager category;
    // A single faulty record is left out and the result is still 0, but an answer over the limit
    // fails the download as a whole.
    EXPECT_EQ(category.DownloadUpdates("", nullptr), -1);
    const std::string said = category.GetLastError()->GetErrorMsg();
    EXPECT_NE(said.find("超过了可以接收的大小"), std::string::npos) << said;
    EXPECT_EQ(said.find("格式不正确"), std::string::npos) << said;
}

// A download answer far over the bound is refused while it arrives, whether or not its length is
// stated: within the time-out, with little of it read and the heap far below its size.
TEST_F(ZXFJKCExchangeTest, AnOversizedDownloadIsRefusedWhileItArrives) {
    using TFraming = taxsim::TStreamingServer::TFraming;
    // 90 MiB, or 94371840 bytes, of body that the server is ready to send.
    constexpr uint64_t fill = uint64_t{90} << 20;
    // What loopback's sockets may hold beyond what the client took.
    constexpr uint64_t slack = uint64_t{16} << 20;
    // Only the first framing states the length in advance. With chunks, or a body that ends when
    // the connection closes, the client has to count what arrives.
    for (TFraming framing : {TFraming::Length, TFraming::Chunked, TFraming::Close}) {
        SCOPED_TRACE(static_cast<int>(framing));
        // The filling is spaces inside an empty list, so the whole body would be valid JSON and
        // its size is the only reason to refuse it.
        taxsim::TStreamingServer big(
            {R"({"type":"SUCCESS","data":{"records":[)", fill, ' ', "]}}", framing});
        ASSERT_TRUE(big.Start());
        // Saved settings apply from the next request: the download goes to the big answer.
        Env.Env.Platform().HttpServer = {"http://127.0.0.1", "", big.Port(), 30};
        TUlv_ZXFJKC_CategoryManager category;
        int32_t result = 0;
        const std::optional<size_t> peak =
            testsupport::HeapPeak([&] { result = category.DownloadUpdates("", nullptr); });
        EXPECT_EQ(result, -1);
        EXPECT_EQ(category.GetLastError()->GetErrorMsg(), "服务器返回的数据超过上限。");
        // The server counts what it passed to its sockets, which may be more than the client read.
        // That is why the slack is added to the client's limit.
        const std::optional<uint64_t> sent = big.SentBody();
        ASSERT_TRUE(sent.has_value());
        EXPECT_LT(*sent, MaxAnswerBytes + slack);
        // The measurement may give no figure, and then the heap is not judged.
        if (peak) EXPECT_LT(*peak, size_t{100} << 20);
    }
}

TEST(ZXFJKCExchangeAnswers, ShownValuesAreCutByCharactersAndFieldsHaveChineseNames) {
    EXPECT_EQ(ShownValue("abc", 3), "abc");
    EXPECT_EQ(ShownValue("abcd", 3), "abc…");
    EXPECT_EQ(ShownValue("张三李四", 2), "张三…");
    EXPECT_EQ(ShownValue("", 2), "");
    // The length 9 is stated because of the NUL inside. The limit counts the characters of the
    // value, not of the escaped text: nine characters with a limit of 9 are shown whole, though
    // the result is much longer.
    EXPECT_EQ(ShownValue(std::string("a\0b\x1b[2Jc\x7f", 9), 9), "a\\u0000b\\u001B[2Jc\\u007F");
    // Format and control characters outside ASCII are escaped as well, while the Chinese
    // characters around them stay as they are.
    EXPECT_EQ(ShownValue("张\u202E三\u0085"), "张\\u202E三\\u0085");
    // Every field a download writes has its Chinese name.
    for (TKind kind : AllKinds) {
        const TKindDef& def = KindDef(kind);
        // A label that is the same as the column's name counts as missing.
        for (const auto& c : def.MainColumns) EXPECT_NE(FieldLabel(c.Name), c.Name) << c.Name;
        for (const auto& table : def.RowTables)
            for (const auto& c : table.Columns) EXPECT_NE(FieldLabel(c.Name), c.Name) << c.Name;
    }
    for (const auto& c : GTSYRColumns()) EXPECT_NE(FieldLabel(c.Name), c.Name) << c.Name;
    for (const auto& c : DKFSColumns()) EXPECT_NE(FieldLabel(c.Name), c.Name) << c.Name;
}

// A child's relationship and a lease's street and house certificate go out with the report and
// come back with the download.
TEST(ZXFJKCExchangeDocuments, ChildRelationshipAndLeaseCertificateTravel) {
    auto children = KindDef(TKind::ZNJY).NewRecord();
    auto child = Child("0");
    // Child returns the interface common to all rows, so the child's own interface has to be
    // queried before the relationship can be set.
    rtl::Query<IUlv_ZXFJKC_ZNJYMXB>(child)->SetGX("3");
    children->GetSBMXBs()->AddSBMXB(child);
    auto leases = KindDef(TKind::ZFZJ).NewRecord();
    auto lease = rtl::MakeRef<TZFZJZCMXB>();
    lease->SetFWZLDZ_JD("310101001");
    lease->SetFWZSLX("02");
    lease->SetZSHM("沪(2020)第001号");
    leases->GetSBMXBs()->AddSBMXB(lease);
    struct TCase {
        TKind Kind;
        rtl::Ref<IUlv_ZXFJKC_SBZB> Record;
        std::vector<std::pair<const char*, const char*>> Fields;
    } cases[] = {
        {TKind::ZNJY, children, {{"GX", "3"}}},
        {TKind::ZFZJ,
         leases,
         {{"FWZLDZ_JD", "310101001"}, {"FWZSLX", "02"}, {"ZSHM", "沪(2020)第001号"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(KindDef(c.Kind).Name);
        // No server takes part here: the record is written as the report's document, its row is
        // read into the exchange form and turned back into a row object.
        const auto document = nlohmann::json::parse(RecordDocument(KindDef(c.Kind), *c.Record));
        ASSERT_EQ(document["rows"].size(), 1u);
        TExchangeRow exchanged;
        // The row's table number travels as text, like the field values.
        exchanged.Table = std::stoul(document["rows"][0]["t"].get<std::string>());
        for (const auto& [name, value] : document["rows"][0]["f"].items())
            exchanged.Fields.emplace_back(name, value.get<std::string>());
        auto back = RowOf(KindDef(c.Kind), exchanged);
        ASSERT_TRUE(back);
        // Each field is compared twice, in the document and in the rebuilt row, so a failure shows
        // which of the two ways lost it.
        for (const auto& [name, value] : c.Fields) {
            EXPECT_EQ(document["rows"][0]["f"][name], value) << name;
            EXPECT_EQ(back->GetPropTextByName(name), value) << name;
        }
    }
}

// Small bounds keep the cases small: the reader is the same whatever its limits.
TEST(ZXFJKCExchangeAnswers, AnswersOutsideTheirBoundsOrFormAreRefused) {
    // The first number is the limit in bytes. The case "too big" has a text of 200 characters and
    // 11 more around it, 211 in all.
    const TAnswerBounds small{200, 12, 8};
    struct TCase {
        const char* Name;
        std::string Text;
        bool Feedback, Download;
    } cases[] = {
        {"feedback rows", R"({"data":[{"zzlx":"201","zzhm":"1","zt":"2","fkxx":"ok"}]})", true,
         false},
        {"download record",
         R"({"data":[{"kind":"0201","record":{"SBZT":"2"},"rows":[{"t":"0","f":{"ZNXM":"a"}}]}]})",
         true, true},
        {"download without rows", R"({"data":[{"kind":"0201","record":{}}]})", true, false},
        {"rows not a list", R"({"data":[{"kind":"0201","record":{},"rows":{}}]})", true, false},
        {"no data", R"({"type":"SUCCESS"})", false, false},
        {"not json", "<html>", false, false},
        {"too deep", R"({"data":[[[[[[[[[[[["x"]]]]]]]]]]]]})", false, false},
        {"row field not text",
         R"({"data":[{"kind":"0201","record":{},"rows":[{"t":"0","f":{"A":1}}]}]})", true, false},
        {"row table out of range",
         R"({"data":[{"kind":"0201","record":{},"rows":[{"t":"12","f":{}}]}]})", true, false},
        {"too big", "{\"data\":\"" + std::string(small.Bytes, 'x') + "\"}", false, false},
        {"too many items", R"({"data":[{},{},{},{},{},{},{},{},{},{},{},{}]})", false, false},
        {"commas inside texts are no items", R"({"data":[{"fkxx":",,,,,,,,,,,,,,,,,,,,"}]})", true,
         false},
    };
    // Both readers get each text. The feedback reader takes any list of entries within the limits
    // and does not mind unknown fields, so it accepts several texts that the download reader
    // refuses for their rows.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ReadFeedbackAnswer(c.Text, small).has_value(), c.Feedback);
        EXPECT_EQ(ReadDownloadAnswer(c.Text, small).has_value(), c.Download);
    }
}

// A house's two loans and elderly support's co-supporter go to the tax authority with their
// records and come back whole with the download.
TEST_F(ZXFJKCExchangeTest, LoansAndCoSupportersTravelInTheReportAndTheDownload) {
    auto loanRecord = KindDef(TKind::ZFDK).NewRecord();
    loanRecord->SetND(TDeductEnv::Year);
    loanRecord->SetNsrItem(Env.Person("P1"));
    auto house = rtl::MakeRef<TZFDKZCMXB>();
    house->SetFWZLDZ_XXDZ("某路1号");
    house->SetFWZSLX("1");
    house->SetFWZSBH("京房123");
    house->SetJKR(1);
    house->SetCJLY("1");
    house->SetKCYXQQ(D(2024, 1, 1));
    house->SetKCYXQZ(D(2024, 12, 31));
    struct TLoan {
        rtl::Ref<IUlv_ZXFJKC_DKFSItem> Item;
        const char* Kind;
        const char* Bank;
    } loans[] = {{house->GetGJJDKItem(), "1", "公积金中心"}, {house->GetSYDKItem(), "2", "某银行"}};
    for (const TLoan& loan : loans) {
        loan.Item->SetDKFS(loan.Kind);
        loan.Item->SetJRJGMC(loan.Bank);
        loan.Item->SetDKHTBH(std::string("HT-") + loan.Kind);
        loan.Item->SetSCHKRQ(D(2020, 1, 15));
        loan.Item->SetDKQX(240);
    }
    loanRecord->GetSBMXBs()->AddSBMXB(house);

    auto elderRecord = KindDef(TKind::SYLR).NewRecord();
    elderRecord->SetND(TDeductEnv::Year);
    elderRecord->SetNsrItem(Env.Person("P2"));
    auto parent = rtl::MakeRef<TSYLRMXB>();
    parent->SetXM("李父");
    parent->SetZZLX("201");
    parent->SetZZHM("110101195503010025");
    parent->SetGJDQ("156");
    parent->SetYNSRGX("1");
    parent->SetCSRQ(D(1955, 3, 1));
    parent->SetCJLY("1");
    elderRecord->GetSBMXBs()->AddSBMXB(parent);
    // Birth date and relationship are not set here. After the download they are expected all the
    // same, as 1990-01-01 and "7".
    auto other = rtl::MakeRef<TGTSYR>();
    other->SetXM("李弟");
    other->SetZZLX("201");
    other->SetZZHM("110101199001010015");
    other->SetGJDQ("156");
    auto shared = rtl::Query<IUlv_ZXFJKC_SYLRZB>(elderRecord);
    shared->GetGTSYRs()->AddGTSYR(other);
    // Shared evenly, as the editors and the download's checks want it.
    shared->SetDSZN("20");
    shared->SetFTFS("1");
    // The 3000 a month are shared by two: 3000 ÷ 2 = 1500 each.
    shared->SetBNDYKCJE(rtl::Currency::FromInt(1500));

    struct TKindCase {
        TKind Kind;
        const char* Nsrid;
        rtl::Ref<IUlv_ZXFJKC_SBZB> Record;
    } kinds[] = {{TKind::ZFDK, "P1", loanRecord}, {TKind::SYLR, "P2", elderRecord}};
    for (const TKindCase& k : kinds) {
        SCOPED_TRACE(KindDef(k.Kind).Name);
        auto error = framework::CreateErrorInfo();
        ASSERT_TRUE(SaveRecord(k.Kind, *k.Record, *error)) << error->GetErrorMsg();
        auto manager = Manager(k.Kind);
        ASSERT_TRUE(manager->ReportObjects(Loaded(k.Kind, k.Nsrid).Get(), nullptr))
            << manager->GetErrorInfo()->GetErrorMsg();
        // No pending answer was set in the register, so the first question already brings the
        // final state.
        ASSERT_TRUE(manager->FeedBackObjects(Loaded(k.Kind, k.Nsrid).Get(), nullptr));
        EXPECT_EQ(Stored(k.Kind, k.Nsrid), "2 报送成功");
    }
    const auto held = Register.Records();
    ASSERT_EQ(held.size(), 2u);
    // The loans travel inside the house's row, while the co-supporter goes in Subs, apart from the
    // rows of the parents.
    EXPECT_NE(held[0].Rows.find("公积金中心"), std::string::npos) << held[0].Rows;
    EXPECT_NE(held[0].Rows.find("某银行"), std::string::npos) << held[0].Rows;
    EXPECT_NE(held[1].Subs.find("李弟"), std::string::npos) << held[1].Subs;

    // Gone here, then downloaded: the tax authority's records as they were reported.
    for (TKind kind : {TKind::ZFDK, TKind::SYLR}) {
        // With records, rows, loans and co-supporters all deleted, whatever is loaded below can
        // only have come with the download.
        Env.Env.Exec(std::string("DELETE FROM ") + KindDef(kind).MainTable);
        for (const auto& rows : KindDef(kind).RowTables)
            Env.Env.Exec(std::string("DELETE FROM ") + rows.Table);
    }
    // Loans and co-supporters have tables of their own outside the kind's RowTables, so the loop
    // above does not reach them.
    Env.Env.Exec(std::string("DELETE FROM ") + DKFSTable);
    Env.Env.Exec(std::string("DELETE FROM ") + GTSYRTable);
    TUlv_ZXFJKC_CategoryManager category;
    // Nothing was added as collected: the register gives back what it took from the two reports.
    ASSERT_EQ(category.DownloadUpdates("", nullptr), 0) << category.GetLastError()->GetErrorMsg();

    auto loans2 = Loaded(TKind::ZFDK, "P1");
    ASSERT_EQ(loans2->GetCount(), 1);
    ASSERT_EQ(loans2->GetSBZB(0)->GetSBMXBs()->GetCount(), 1);
    auto house2 = rtl::Query<IUlv_ZXFJKC_ZFDKZCMXB>(loans2->GetSBZB(0)->GetSBMXBs()->GetSBMXB(0));
    ASSERT_TRUE(house2);
    EXPECT_EQ(house2->GetFWZSBH(), "京房123");
    const rtl::Ref<IUlv_ZXFJKC_DKFSItem> items[] = {house2->GetGJJDKItem(), house2->GetSYDKItem()};
    // The items stand in the order of the list above, so two loans that changed places would fail
    // on kind, bank and contract.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(loans[i].Bank);
        EXPECT_EQ(items[i]->GetDKFS(), loans[i].Kind);
        EXPECT_EQ(items[i]->GetJRJGMC(), loans[i].Bank);
        EXPECT_EQ(items[i]->GetDKHTBH(), std::string("HT-") + loans[i].Kind);
        EXPECT_EQ(items[i]->GetDKQX(), 240);
    }
    auto elder2 = Loaded(TKind::SYLR, "P2");
    ASSERT_EQ(elder2->GetCount(), 1);
    auto others = rtl::Query<IUlv_ZXFJKC_SYLRZB>(elder2->GetSBZB(0))->GetGTSYRs();
    ASSERT_EQ(others->GetCount(), 1);
    EXPECT_EQ(others->GetGTSYR(0)->GetXM(), "李弟");
    EXPECT_EQ(others->GetGTSYR(0)->GetZZHM(), "110101199001010015");
    // The holder of a resident identity card: born on the day the number says, a sibling.
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", others->GetGTSYR(0)->GetCSRQ()), "1990-01-01");
    EXPECT_EQ(others->GetGTSYR(0)->GetYNSRGX(), "7");
    // One house with two loans makes two rows.
    EXPECT_EQ(Env.Env.Count(std::string("SELECT COUNT(*) FROM ") + DKFSTable), 2);
}

// The month's wage fill deducts a child the tax authority accepted from the report and one it
// gave with the download: 2000 a month each, three months by March.
TEST_F(ZXFJKCExchangeTest, TheWageFillDeductsWhatWasAcceptedAndWhatWasDownloaded) {
    auto manager = Manager(TKind::ZNJY);
    std::string check = "1";
    ASSERT_TRUE(manager->SaveObject(Filled(TKind::ZNJY, Env, "P1").Get(), check, 1, 0))
        << manager->GetErrorInfo()->GetErrorMsg();
    ASSERT_TRUE(manager->ReportObjects(Loaded(TKind::ZNJY, "P1").Get(), nullptr))
        << manager->GetErrorInfo()->GetErrorMsg();
    ASSERT_TRUE(manager->FeedBackObjects(Loaded(TKind::ZNJY, "P1").Get(), nullptr));
    // The child of P1 has to be accepted before the fill, because that state is what this half of
    // the test is about.
    ASSERT_EQ(Stored(TKind::ZNJY, "P1"), "2 报送成功");

    Register.AddCollected(CollectedChildOfP2());
    TUlv_ZXFJKC_CategoryManager category;
    ASSERT_EQ(category.DownloadUpdates("", nullptr), 0) << category.GetLastError()->GetErrorMsg();

    // Both get a wage row for March with an income and no deduction, so the sums read at the end
    // were written by the fill.
    for (const char* nsrid : {"P1", "P2"})
        Env.Env.Exec(
            std::string("INSERT INTO Ulv_YKYJ_GZXJB (KJYWRID, NSRID, SDYF, SDXM, SRE, QSRQ, "
                        "ZZRQ) VALUES (7, '") +
            nsrid + "', '202403', '0101', 30000, '2024-03-01', '2024-03-31')");
    withholdcore::TAutoCalcZXFJKC fill(TDeductEnv::Month, nullptr,
                                       payeecore::TaxNsrManager()->GetNsrItems(), "0101");
    ASSERT_EQ(fill.AutoDeduct(), 0) << fill.GetLastError()->GetErrorMsg();
    for (const char* nsrid : {"P1", "P2"}) {
        SCOPED_TRACE(nsrid);
        // The amounts are printed with two decimals so that the comparison does not depend on how
        // they are stored. Each child counts in full: 2000 × 3 = 6000. The total is the same
        // figure, so no other deduction was added.
        EXPECT_EQ(Env.Env.Text(std::string("SELECT printf('%.2f %.2f', ZNJYZCLJ, ZXFJKCHJLJ) FROM "
                                           "Ulv_YKYJ_GZXJB WHERE NSRID = '") +
                               nsrid + "'"),
                  "6000.00 6000.00");
    }
}

}  // namespace
}  // namespace deductcore
