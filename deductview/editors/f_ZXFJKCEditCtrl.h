#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QString>

#include "deductcore/api/f_Ulv_ZXFJKC_BaseIntf.h"
#include "deductcore/api/f_Ulv_ZXFJKC_MgrIntf.h"
#include "deductview/editors/f_ZXFJKCEditorRegistry.h"
#include "rtl/Exceptions.h"
#include "rtl/Interface.h"

// The rules every deduction editor shares, without its window: the modes, the working copy of
// the list record, the person choice, the course of a cell edit through a verified copy of its
// row, adding and deleting rows, saving, the unsaved-changes question, stepping through the list
// and closing. Each kind's window adds its grids and its own fields.
namespace deductview {

// What differs between the kinds.
struct TEditorTexts {
    // Ends the title: " 继续教育支出信息".
    const char* Caption;
    // The title of the save-failure window.
    const char* SaveFailTitle;
    // The window's class, in front of a logged method name.
    const char* LogClass;
    // Every save clears the browse-only flag; otherwise only a save of changed rows does.
    bool ClearBrowseOnlyAlways;
};

// A person of the month as the two person searches offer it; a text is empty when the person
// has no entry in that search.
struct TPersonChoice {
    QString NameText;
    QString NumberText;
    QString Pinyin;
    rtl::Ref<payeecore::INsrItem> Person;
};

class TZXFJKCEditController {
public:
    static constexpr int ModeNew = 0;
    static constexpr int ModeEdit = 1;
    static constexpr int ModeBrowse = 2;

    // `incomeMonth` is the current income month "yyyymm"; the year is its first four characters.
    TZXFJKCEditController(const TEditorTexts& texts,
                          rtl::Ref<deductcore::IUlv_ZXFJKC_Manager> manager,
                          const std::string& incomeMonth);

    // 0 without a record; 2 for a record awaiting feedback (1), unusable (-1) or browse-only;
    // else 1.
    static int ModeOf(deductcore::IUlv_ZXFJKC_SBZB* record);
    // The opening: the mode by the record and the working copy assigned from it.
    void Open(viewlib::TVSTGridViewer* grid, deductcore::IUlv_ZXFJKC_SBZB* record,
              TNavigateEvent navigate, TAfterSaveEvent afterSave);

    int Mode() const { return FMode; }
    const std::string& Year() const { return FYear; }
    const std::string& IncomeMonth() const { return FIncomeMonth; }
    const TEditorTexts& Texts() const { return FTexts; }
    // "新增 2024年 继续教育支出信息".
    QString Title() const;
    deductcore::IUlv_ZXFJKC_SBZB* Working() const { return FWorking.Get(); }
    deductcore::IUlv_ZXFJKC_Manager* Manager() const { return FManager.Get(); }
    deductcore::IUlv_ZXFJKC_SBZB* ListRecord() const { return FListRecord.Get(); }
    // A person counts as chosen when the record's person id is set.
    bool HasPerson() const;
    bool Browsing() const { return FMode == ModeBrowse; }
    // What the window enables: the person searches only for a new record; save, add and delete
    // unless browsing; previous and next shown unless new.
    bool SearchesEnabled() const { return FMode == ModeNew; }
    bool InputEnabled() const { return FMode != ModeBrowse; }
    bool StepButtonsVisible() const { return FMode != ModeNew; }
    // Previous and next follow the focused row's neighbours, from the opening on: the first row
    // has no previous (0 of 3: false, true), the last no next (2 of 3: true, false); with no
    // focused row (-1) only next, to the first row, when there is one.
    struct TStepStates {
        bool Prev = false;
        bool Next = false;
    };
    static TStepStates StepStates(int focusedRow, int rowCount);
    bool PrevEnabled = true;
    bool NextEnabled = true;

    // Rows added, deleted or changed; and fields of the main record changed in the window.
    bool Modified = false;
    bool MainModified = false;
    bool AnyModified() const { return Modified || MainModified; }

    // The persons of the income month in normal state, in list order.
    static std::vector<TPersonChoice> PersonChoices();
    // Loads the person's record of the year into the working copy; false (the manager's text
    // shown) when it cannot be loaded. The modified flags stay.
    bool ChoosePerson(payeecore::INsrItem* person);
    // Shows the working record's readiness text when it is not ready; a new record before its
    // person is chosen is not asked.
    void CheckReady();

    // Whether a row gets cell editors: not while browsing, and only rows the withholding agent
    // collected (source "1").
    bool RowEditable(deductcore::IUlv_ZXFJKC_SBMXB* row) const;

    // Writes the edited value into the copy: false when it is the same (nothing more happens);
    // `prop` is the property to verify.
    using TApplyValue = std::function<bool(deductcore::IUlv_ZXFJKC_SBMXB& copy, std::string& prop)>;
    // The kind's rules after a passed verification; may replace the copy.
    using TAfterVerify = std::function<void(rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB>& copy)>;
    // The end of a cell edit: a working copy of `row` (made from `fresh`) gets the value, the
    // one property is verified ("VERIFY_PROP"), and only then the row takes the copy's values;
    // a deleted row is restored with the undo message, a reported one marked modified. True
    // when the row changed.
    bool EndCellEdit(deductcore::IUlv_ZXFJKC_SBMXB* row,
                     rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB> fresh, const TApplyValue& apply,
                     const TAfterVerify& after = {});
    // Date cells: an empty text writes the minimum date; false when the text is the value.
    static bool SetDatePropValue(deductcore::IUlv_ZXFJKC_SBMXB& row, const char* prop,
                                 const QString& text);
    // False for the minimum date and for the zero day 1899-12-30, which no row ever holds: both
    // mean "never set".
    static bool DateSet(rtl::TDateTime date);
    // A date cell's text: "yyyy-MM-dd", empty for a date not set.
    static QString DateText(rtl::TDateTime date);

    // Without a person: "纳税人信息不完整，不能增加明细" and false.
    bool CanAddRow();
    // Appends a row of the manager's to the working record: owner and source "1".
    bool AddRow(rtl::Ref<deductcore::IUlv_ZXFJKC_SBMXB> row);
    // Deletes or marks the row (nullptr: none focused); true when the rows changed.
    bool DeleteRow(deductcore::IUlv_ZXFJKC_SBMXB* row);

    // Saving; true only when saved.
    bool DoSave();
    // 0 nothing to ask; else 1 save, 2 do not save, 3 cancel.
    int AskSave();
    // "上一条" / "下一条": true when the editor moved to another record.
    bool Step(bool forward);
    // True when the dialog may close.
    bool CloseQuery();

    // The window writes its fields of the main record into the working copy before a save (and
    // sets MainModified for a difference).
    std::function<void()> OnCollectMainFields;
    // Then the window's own refusal of its main fields (it shows the reason): false saves nothing.
    std::function<bool()> OnCheckMainFields;
    // After stepping: the window shows the working record anew.
    std::function<void()> OnInitForm;
    // The window's own checks of its inputs before a save; false stops it (messages shown).
    std::function<bool()> OnCheckViewData;
    // Right before the record saves itself, after every check passed.
    std::function<void()> OnBeforeSave;
    // The unsaved-changes question.
    std::string AskSaveText = "您的数据尚未保存,是否保存?";
    // A record the taxpayer collected turns out to be shown: it is only browsed.
    void SwitchToBrowse() { FMode = ModeBrowse; }

    void LogError(const char* method, const std::exception& e) const;

private:
    TEditorTexts FTexts;
    rtl::Ref<deductcore::IUlv_ZXFJKC_Manager> FManager;
    std::string FIncomeMonth;
    std::string FYear;
    int FMode = ModeNew;
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> FListRecord;
    rtl::Ref<deductcore::IUlv_ZXFJKC_SBZB> FWorking;
    viewlib::TVSTGridViewer* FGrid = nullptr;
    TNavigateEvent FNavigate;
    TAfterSaveEvent FAfterSave;
};

// A dictionary that is missing throws, so that the caller's guard logs it instead of a crash.
// Throws rtl::Exception when `dict` is null.
template <class T>
rtl::Ref<T> Required(rtl::Ref<T> dict) {
    if (!dict) throw rtl::Exception("创建编码字典访问接口失败！");
    return dict;
}

// GetCJLYName as the grids show it.
QString CJLYName(const std::string& source);

}  // namespace deductview
