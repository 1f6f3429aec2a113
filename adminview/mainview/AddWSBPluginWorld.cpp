/*
 * Carries out the add-month dialog's steps through the layout's services and its configuration
 * file, and opens the dialog over them. Services are asked for anew at each call; only the
 * database connection is held, taken when the transaction starts and used by commit and rollback,
 * which therefore must follow it. Where a service reports an error, its text goes to the debug log
 * and the dialog sees just a non-zero result.
 */
#include "adminview/mainview/AddWSBPluginWorld.h"

#include "adminview/mainview/AddWSBDlgs.h"
#include "adminview/mainview/SBListProvider.h"
#include "adminview/startup/AdminWorld.h"
#include "framework/f_Accessors.h"
#include "framework/f_Debug.h"
#include "outside/zedur/IDKDJManager.h"
#include "outside/zedur/IDeclareInfo.h"
#include "outside/zedur/IZedurMainData.h"
#include "outside/zedur/IZedurServices.h"
#include "rtl/Exceptions.h"
#include "rtl/IniFile.h"
#include "rtl/Text.h"

namespace adminview {

namespace {

using framework::AccessService;
using framework::TAccessorKind;

class TAddWSBPluginWorld : public IAddWSBWorld {
public:
    explicit TAddWSBPluginWorld(std::string folder) : FFolder(std::move(folder)) {}

    bool ConnectBIMS() override {
        // Read from the file at each call. A missing entry counts as "0", and nothing but "1",
        // after trimming, turns it on.
        return rtl::Trim(rtl::TIniFile(FFolder + "SysConfig.ini")
                             .ReadString("SysConfig", "ConnectBIMS", "0")) == "1";
    }
    bool HasSBRecord(std::string_view period, std::string_view kind) override {
        return TSBListProvider(*SBInfo()).HasSBRecord(period, kind);
    }
    bool StartTransaction() override {
        // The connection is kept so that commit and rollback act on the one that began the
        // transaction. Having no connection is reported like a refused start.
        FDB = AccessService<zedur::IZedurMainData, TAccessorKind::Plain>("创建全局访问接口失败！")
                  ->MainConnection();
        return FDB && FDB->StartTransaction();
    }
    // Without a connection this is a failure, not an empty success.
    bool Commit() override { return FDB && FDB->Commit(); }
    void Rollback() override {
        if (FDB) FDB->Rollback();
    }
    int32_t ChangeBLSDYF(std::string_view period) override {
        auto persons = AccessService<zedur::IZedurNsrManager, TAccessorKind::Plain>(
            "创建纳税人管理接口失败！");
        const int32_t result = persons->ChangeBLSDYF(period);
        if (result != 0) framework::DebugLogError("[ChangeBLSDYF]" + persons->ErrorText());
        return result;
    }
    int32_t CreateDeclare(std::string_view period, std::string_view kind,
                          int32_t declareType) override {
        return Logged(SBInfo()->CreateDeclare(period, kind, declareType));
    }
    // The record is added to a fresh list and then saved by itself. A list or record that could
    // not be made gives -1 without a log entry.
    int32_t SaveNewDeclare(std::string_view period, std::string_view kind) override {
        auto info = SBInfo();
        auto list = info->NewDeclareInfos();
        auto record = list ? list->AddNew(period, kind) : nullptr;
        if (!record) return -1;
        return Logged(info->SaveDeclare(*record));
    }
    int32_t MonthCheck(std::string_view period, std::string_view kind) override {
        auto manager = AccessService<zedur::IDKDJManager, TAccessorKind::Plain>(
            "创建打扣代缴系统管理接口失败！");
        // True means "still to be added"; an error leaves the month unchanged.
        manager->CheckSDYF(period, kind);
        // The error text alone decides the result, since the check's return value does not tell
        // failure.
        if (!manager->GetErrorMsg().empty()) {
            framework::DebugLogError("[CheckSDYF]" + manager->GetErrorMsg());
            return -1;
        }
        // Only after a check without error, and still before the caller's commit.
        SBInfo()->Reload();
        return 0;
    }
    void ShowProgress(bool visible) override {
        // A host without a progress view is no error; the add then runs without one.
        auto progress = HostUIService()->GetProgressView();
        if (!progress) return;
        visible ? progress->Show() : progress->Hide();
    }
    void ShowMessage(const QString& text) override {
        HostUIService()->ShowMessage(text.toStdString(), "", svclib::mkInfo);
    }

private:
    static rtl::Ref<zedur::ISBInfo> SBInfo() {
        return AccessService<zedur::ISBInfo, TAccessorKind::Plain>("创建属期信息接口失败！");
    }
    // Hands the result back unchanged, so it can wrap a call. Creating and saving share it and so
    // log under the same tag.
    int32_t Logged(int32_t result) {
        if (result != 0) framework::DebugLogError("[CreateDeclareRecord]" + SBInfo()->GetErrorMsg());
        return result;
    }

    std::string FFolder;
    // Empty until StartTransaction; it then stays for the life of this object, which serves one
    // dialog.
    rtl::Ref<dbgate::IDBMechanism> FDB;
};

}  // namespace

// The kind the dialog reports is dropped here; the caller learns only whether the add succeeded.
bool ShowAddWSBInLayout(const std::string& folder, std::string_view sdyf) {
    TAddWSBPluginWorld world(folder);
    std::string kind;
    return ShowAddWSBDialog(world, QString::fromStdString(std::string(sdyf)), kind);
}

}  // namespace adminview
