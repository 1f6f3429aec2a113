/*
 * Finds the help text of a label or button and sets it as its tool tip. ExchangeControl takes the
 * control's name or caption, HintPropName turns it into a property name, InitialsKey reduces that
 * to a key, and HintOf looks the key up in the current Section. ExchangeLabels sets Section and
 * runs this over an owner's labels; a direct ExchangeControl call uses the Section set last.
 */
#include "viewlib/views/f_KTDKDJHintMgr.h"

#include <QLabel>

#include "framework/f_CodeDictServiceIntf.h"
#include "framework/f_Debug.h"
#include "rtl/Text.h"
#include "viewlib/views/KTDKDJHint.h"
#include "viewlib/controls/ImageButton.h"
#include "viewlib/controls/SpeedButton.h"

namespace withholdview {

char GB2312Initial(unsigned char first, unsigned char second) {
    if (first < 160 || second < 160) return 0;
    // Forms row * 100 + cell: bytes 0xB0 0xA1 give 16 * 100 + 1 = 1601, the first code of 'A'.
    const int code = (first - 160) * 100 + (second - 160);
    struct TRange {
        int From, To;
        char Letter;
    };
    // The ranges join without gaps from 1601 to 5589. Codes outside them give 0, and I, U and V
    // have no range because no pinyin syllable starts with them.
    static const TRange ranges[] = {
        {1601, 1636, 'A'}, {1637, 1832, 'B'}, {1833, 2077, 'C'}, {2078, 2273, 'D'},
        {2274, 2301, 'E'}, {2302, 2432, 'F'}, {2433, 2593, 'G'}, {2594, 2786, 'H'},
        {2787, 3105, 'J'}, {3106, 3211, 'K'}, {3212, 3471, 'L'}, {3472, 3634, 'M'},
        {3635, 3722, 'N'}, {3723, 3729, 'O'}, {3730, 3857, 'P'}, {3858, 4026, 'Q'},
        {4027, 4085, 'R'}, {4086, 4389, 'S'}, {4390, 4557, 'T'}, {4558, 4683, 'W'},
        {4684, 4924, 'X'}, {4925, 5248, 'Y'}, {5249, 5589, 'Z'},
    };
    for (const TRange& r : ranges)
        if (code >= r.From && code <= r.To) return r.Letter;
    return 0;
}

// Example: "姓名:" has the codes 4853 and 3591 and becomes "XM"; the colon is dropped. Letters keep
// their case.
std::string InitialsKey(const QString& propName) {
    const std::string gbk = rtl::ToGbk(propName.toStdString());
    std::string key;
    for (size_t i = 0; i < gbk.size(); ++i) {
        const auto c = static_cast<unsigned char>(gbk[i]);
        if (c >= 0x80) {
            if (i + 1 < gbk.size()) {
                if (char initial = GB2312Initial(c, static_cast<unsigned char>(gbk[i + 1])))
                    key += initial;
                // The second byte is skipped even without an initial: in GBK it can be below 0x80
                // and would otherwise be read as an ASCII letter. A lone lead byte at the end is
                // dropped.
                ++i;
            }
            continue;
        }
        if (std::isalnum(c) || c == '|') key += static_cast<char>(c);
    }
    return key;
}

QString HintPropName(const QString& name, const QString& caption, const QString& prefix) {
    const QString upper = name.toUpper();
    // A prefixed name wins over the caption: "lbl_Name" gives "NAME". Cutting 4 characters fits
    // because each prefix ExchangeControl passes is 4 long.
    if (!prefix.isEmpty() && upper.contains(prefix.toUpper())) return upper.mid(4);
    // Fixed names for certain captions; the first entry whose text occurs in the caption wins, so
    // order matters when a caption contains several.
    static const std::pair<const char*, const char*> rules[] = {
        {"起始日期", "QSRQ"},
        {"终止日期", "ZZRQ"},
        {"应发工资", "SRE"},
        {"基本养老保险费", "YLBX"},
        {"基本医疗保险费", "YLOBX"},
        {"失业保险费", "SYBX"},
        {"准予扣除公积金", "ZYKCZFGJJ"},
        {"不含税收入", "BHSSRE"},
        {"证券帐户号", "ZQZH"},
        {"小计", "YZSFHJ"},
        {"国籍", "GJ"},
        {"工资薪金所得总额", "DYGZ"},
        {"当月工资薪金低于减除费用的差额", "GZXJDYFYKCBZCE"},
        {"当月工薪应纳税所得额", "YYNSSDE"},
        {"本年度累计行权收入", "LJXQSR"},
        {"适用协定税率", "CanUseXdsl"},
        {"语言培训费", "YYPXF"},
    };
    for (const auto& [text, prop] : rules)
        if (caption.contains(QString::fromUtf8(text))) return QString::fromUtf8(prop);
    return caption;
}

TKTDKDJHintMgr::TKTDKDJHintMgr(bool noCustomHint, TLookup lookup)
    : NoCustomHint(noCustomHint), FLookup(std::move(lookup)) {
    if (!FLookup) {
        // Without the follow-help dictionary the labels keep no hint.
        FLookup = [](const std::string& key, const std::string& section) {
            auto dict = framework::GetCodeDictService()->GetFollowHelpCodeDict();
            return dict ? dict->HintByPropName(key, section) : std::string();
        };
    }
    // Switched on here and off in the destructor, which reads NoCustomHint again; the flag must
    // not change in between.
    if (!NoCustomHint) shellview::forms::UseCustomHint(true);
}

TKTDKDJHintMgr::~TKTDKDJHintMgr() {
    if (!NoCustomHint) shellview::forms::UseCustomHint(false);
}

std::string TKTDKDJHintMgr::HintOf(const std::string& key) const {
    std::string hint = FLookup(key, Section);
    // Example: in this section a key "XM" without a hint is tried again as "NSGLRY_XM".
    if (hint.empty() && Section == "NSGLRY") hint = FLookup("NSGLRY_" + key, Section);
    return hint;
}

void TKTDKDJHintMgr::ExchangeLabels(const std::string& section, QObject* owner,
                                    bool allLabels) {
    Section = section;
    if (!owner) return;
    for (QLabel* label : owner->findChildren<QLabel*>()) {
        // A label without a Tag property reads as 0 and is handled; Tag 1 opts out unless
        // allLabels is set.
        if (!allLabels && label->property("Tag").toInt() == 1) continue;
        ExchangeControl(label);
    }
}

void TKTDKDJHintMgr::ExchangeControl(QWidget* control) {
    // Caught per control, so one failing lookup doesn't stop the loop in ExchangeLabels.
    try {
        QString caption, prefix;
        if (auto* label = qobject_cast<QLabel*>(control)) {
            caption = label->text();
            prefix = QStringLiteral("lbl_");
        } else if (auto* button = dynamic_cast<viewlib::TUlvSpeedButton*>(control)) {
            caption = button->text();
            prefix = QStringLiteral("btn_");
        } else if (auto* image = dynamic_cast<viewlib::TPNGImageButtonEx*>(control)) {
            caption = image->Caption;
            prefix = QStringLiteral("img_");
        } else if (dynamic_cast<viewlib::TPNGImageButton*>(control)) {
            prefix = QStringLiteral("img_");
        } else {
            return;
        }
        const std::string key =
            InitialsKey(HintPropName(control->objectName(), caption, prefix));
        const std::string hint = HintOf(key);
        // Without a hint an existing tool tip stays, but the cursor still changes.
        if (!hint.empty()) control->setToolTip(QString::fromStdString(hint));
        control->setCursor(Qt::PointingHandCursor);
    } catch (const std::exception& e) {
        framework::DebugLogError(std::string("[TKTDKDJHintMgr.ExchangeControl]") + e.what());
    }
}

}  // namespace withholdview
