#pragma once

#include <QString>
#include <functional>
#include <string>

class QObject;
class QWidget;

// Help texts of an edit form's labels and buttons from the follow-help dictionary.
namespace withholdview {

// The pinyin initial of a GB2312 character from its two bytes; 0 when it has none.
char GB2312Initial(unsigned char first, unsigned char second);
// The initials key of a property name: Chinese characters become the upper-case initials of
// their pinyin, ASCII letters, digits and "|" stay, everything else is dropped.
std::string InitialsKey(const QString& propName);
// The property name of a control from its name, caption and name prefix ("lbl_", "btn_",
// "img_").
QString HintPropName(const QString& name, const QString& caption, const QString& prefix);

// The manager; without `noCustomHint` the application's tool tips are balloons while it lives.
// `lookup` answers the dictionary's hint of (key, section); the default reads the
// follow-help dictionary of the code-dictionary service.
class TKTDKDJHintMgr {
public:
    using TLookup = std::function<std::string(const std::string& key, const std::string& section)>;
    explicit TKTDKDJHintMgr(bool noCustomHint, TLookup lookup = {});
    ~TKTDKDJHintMgr();
    TKTDKDJHintMgr(const TKTDKDJHintMgr&) = delete;
    TKTDKDJHintMgr& operator=(const TKTDKDJHintMgr&) = delete;

    void ExchangeLabels(const std::string& section, QObject* owner, bool allLabels);
    void ExchangeControl(QWidget* control);
    // The hint text found for a key in the current section (with the "NSGLRY_" retry).
    std::string HintOf(const std::string& key) const;

    bool NoCustomHint;
    std::string Section;

private:
    TLookup FLookup;
};

}  // namespace withholdview
