/*
 * Answers questions about the user's certificate from a key manager fetched anew for each, and
 * shows the expiry notice only when the manager's date can be read.
 */
#include "adminview/mainview/CertificateNotice.h"

#include <string>

#include "framework/ca/f_SHCAManagerIntf.h"

namespace adminview {

// "20201231235959" gives "20201231". Only digits are tested, not whether they form a calendar day.
QString CertificateExpiryDay(std::string_view overDate) {
    if (overDate.size() < 8) return {};
    for (size_t i = 0; i < 8; ++i)
        if (overDate[i] < '0' || overDate[i] > '9') return {};
    return QString::fromLatin1(overDate.data(), 8);
}

// An unset function and an empty manager are treated alike. `asking` completes the logged
// sentence, and callers must test the result.
rtl::Ref<framework::ISHCAManager> TCertificateNotice::Keys(const char* asking) {
    auto keys = FEnv.Keys ? FEnv.Keys() : rtl::Ref<framework::ISHCAManager>();
    if (!keys) FEnv.Log(std::string("[Tfrm_MainViewer.tmrSHCATimer]没有USB-key管理组件，无法") + asking + "。");
    return keys;
}

bool TCertificateNotice::IdentityCheckPassed() {
    auto keys = Keys("核对身份验证");
    return !keys || keys->GetIdentityVerified();
}

bool TCertificateNotice::CertificateExpired() {
    auto keys = Keys("读取证书到期日");
    return keys && keys->IsOverDate();
}

void TCertificateNotice::ShowOverdue() {
    auto keys = Keys("提示证书到期");
    if (!keys) return;
    const std::string overDate = keys->GetOverDate();
    const QString day = CertificateExpiryDay(overDate);
    if (day.isEmpty()) {
        FEnv.Log("[Tfrm_MainViewer.tmrSHCATimer]证书到期日无法识别：" + overDate);
        return;
    }
    FEnv.Show(day);
}

}  // namespace adminview
