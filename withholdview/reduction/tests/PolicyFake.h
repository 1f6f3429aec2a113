#pragma once

#include <memory>
#include <string>
#include <vector>

#include "testing/ViewFixture.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYJKBXItemImpl.h"
#include "withholdcore/details/f_Ulv_YKYJ_ZBXSYYLBXItemImpl.h"
#include "withholdview/reduction/f_ZBXInsuranceCtrl.h"

namespace withholdview {

// What the list asked of the platform manager, and what it answers.
class TRecordingPolicies : public IZBXPolicies {
public:
    struct TLog {
        int Loads = 0, Downloads = 0, Deducts = 0, Exports = 0, Prints = 0;
        std::vector<std::string> Deducted;
        std::string SDXM, File;
        // The conditions of the last load.
        TZBXQuery Query;
    };
    TRecordingPolicies(std::shared_ptr<TLog> log,
                       std::vector<rtl::Ref<framework::IBusinessObject>> rows)
        : FLog(std::move(log)), FRows(std::move(rows)) {}
    int32_t Load(const TZBXQuery& query, std::vector<rtl::Ref<framework::IBusinessObject>>& out,
                 svclib::IProgressView*) override {
        ++FLog->Loads;
        FLog->Query = query;
        out = FRows;
        return 0;
    }
    int32_t Download(int32_t& count, svclib::IProgressView*) override {
        ++FLog->Downloads;
        count = static_cast<int32_t>(FRows.size());
        return 0;
    }
    int32_t Deduct(const std::vector<framework::IBusinessObject*>& rows, const std::string& sdxm,
                   svclib::IProgressView*) override {
        ++FLog->Deducts;
        FLog->SDXM = sdxm;
        for (auto* r : rows) FLog->Deducted.push_back(r->GetPropTextByName("XM"));
        FError = "自动扣除结果信息\r\n本次需自动扣除" + std::to_string(rows.size()) +
                 "人，其中成功" + std::to_string(rows.size()) + "人，失败0人。";
        return 0;
    }
    int32_t Export(const std::vector<framework::IBusinessObject*>&,
                   const std::string& file) override {
        ++FLog->Exports;
        FLog->File = file;
        return 0;
    }
    int32_t Print(const std::vector<framework::IBusinessObject*>&) override {
        ++FLog->Prints;
        return 0;
    }
    std::string ErrorText() override { return FError; }
    std::string DKZT(framework::IBusinessObject* row) override {
        return row->GetPropTextByName("DKZT");
    }
    std::string DKZTCaption(const std::string& code) override {
        return code == "0" ? "未抵扣" : code == "1" ? "已抵扣" : "";
    }

private:
    std::shared_ptr<TLog> FLog;
    std::vector<rtl::Ref<framework::IBusinessObject>> FRows;
    std::string FError;
};

// A health policy of a person of the shared view fixture.
inline rtl::Ref<framework::IBusinessObject> Policy(const testsupport::TViewPerson& person,
                                                   const char* sysbm, const char* dkzt,
                                                   const char* gj) {
    auto p = rtl::MakeRef<withholdcore::TUlv_YKYK_ZBXSYJKBXItem>();
    p->SetXM(person.Name);
    p->SetZZLX("201");
    p->SetZZHM(person.Id);
    p->SetGJ(gj);
    p->SetSYSBM(sysbm);
    p->SetNDBF(rtl::Currency::Parse("2400"));
    p->SetYDBF(rtl::Currency::Parse("200"));
    p->SetNDKDKBF(rtl::Currency::Parse("2400"));
    p->SetYDKDKBF(rtl::Currency::Parse("200"));
    p->SetDKZT(dkzt);
    p->SetBDSXRQ("2019-01-01");
    p->SetSJXGSJ("2019-03-05");
    return rtl::Query<framework::IBusinessObject>(p);
}

// A pension voucher of the platform for a person of the shared view fixture.
inline rtl::Ref<framework::IBusinessObject> Voucher(const testsupport::TViewPerson& person,
                                                    const char* account, const char* dkzt) {
    auto p = rtl::MakeRef<withholdcore::TUlv_YKYJ_ZBXSYYLBXItem>();
    p->SetXM(person.Name);
    p->SetZZLX("201");
    p->SetZZHM(person.Id);
    p->SetGJ("156");
    p->SetSYYLZHBH(account);
    p->SetBSJYM("4821");
    p->SetYDBF(rtl::Currency::Parse("800"));
    p->SetNDBF(rtl::Currency::Parse("9600"));
    p->SetYDPJBF(rtl::Currency::Parse("800"));
    p->SetJFQQ("201901");
    p->SetJFQZ("201912");
    p->SetSBKCYF("201903");
    p->SetDKZT(dkzt);
    p->SetSJXGSJ("2019-03-05");
    return rtl::Query<framework::IBusinessObject>(p);
}

}  // namespace withholdview
