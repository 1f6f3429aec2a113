// The notice before the transfer, driven by a click as the user does.
#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>

#include "shellview/transfer/f_DataBaseTransfer.h"
#include "shellview/transfer/f_frmTransTip.h"
#include "viewlib/controls/SpeedButton.h"
#include "viewlib/forms/DlgBase.h"
#include "viewlib/tests/QtTestApp.h"

namespace shellview::transfer {
namespace {

// Shows the notice, lets `Act` play the user's part and answers how it ended.
class TUserAtTheNotice : public viewlib::IModalRunner {
public:
    TUserAtTheNotice() { viewlib::SetModalRunner(this); }
    ~TUserAtTheNotice() { viewlib::SetModalRunner(nullptr); }
    int Exec(QDialog& dialog) override {
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* form = dynamic_cast<Tfrm_TransferTips*>(&dialog);
        EXPECT_NE(form, nullptr);
        if (!form) return QDialog::Rejected;
        Seen = {form->windowTitle().toStdString(), form->btn_Add->isVisible(),
                form->btn_Cancel->isVisible(), form->sbtn_Close->isVisible()};
        Act(*form);
        return dialog.result();
    }
    std::function<void(Tfrm_TransferTips&)> Act;
    struct {
        std::string Title;
        bool Add, Cancel, Close;
    } Seen{};
};

TEST(NoticeTest, OnlyMigrateNowAgrees) {
    TUserAtTheNotice user;
    user.Act = [](Tfrm_TransferTips& form) {
        EXPECT_EQ(form.btn_Add->text(), QString::fromUtf8("马上迁移"));
        QTest::mouseClick(form.btn_Add, Qt::LeftButton);
    };
    EXPECT_TRUE(ShowTransferTips());
    EXPECT_TRUE(user.Seen.Add);
    EXPECT_FALSE(user.Seen.Cancel);
    EXPECT_FALSE(user.Seen.Close);
    EXPECT_EQ(user.Seen.Title, "通知");

    // Escape or the window closed otherwise: no transfer.
    user.Act = [](Tfrm_TransferTips& form) { QTest::keyClick(&form, Qt::Key_Escape); };
    EXPECT_FALSE(ShowTransferTips());
    user.Act = [](Tfrm_TransferTips& form) { form.close(); };
    EXPECT_FALSE(ShowTransferTips());
}

}  // namespace
}  // namespace shellview::transfer
