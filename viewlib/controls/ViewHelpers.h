#pragma once

#include <functional>

#include <QString>

#include "rtl/Interface.h"

class QAbstractItemView;
class QTreeView;

namespace framework {
struct IErrorInfo;
}
namespace svclib {
struct IUIService;
}

// Small chores the view forms share: the please-choose item of a choice list, the outcome of a
// business call, row navigation in a list, and the question before deduction data is downloaded.
namespace viewlib {

class TVSTGridViewer;

// "－请选择－" in front of the lines of `items` (alone for a blank text).
QString AddPleaseSelectItem(const QString& items);

// The outcome of a business call: with code 2 the message names a result file, shown in a
// result window (TResultWindow) with the title and the button captions ("保存;关闭") and deleted
// afterwards; otherwise a non-empty message goes to a message box.
void ShowResultInfo(const QString& title, framework::IErrorInfo* error, const QString& button);
// What ShowResultInfo shows with; tests replace it.
struct TResultInfoUi {
    std::function<void(const QString& text)> MessageBox;
    std::function<void(const QString& title, const QString& text, const QString& button)>
        ResultView;
};
TResultInfoUi& ResultInfoUi();
// The same through the dialogs of `ui`: for a caller whose service world holds no global
// variables of this system (the earlier layout's).
void ShowResultInfo(const QString& title, framework::IErrorInfo* error, const QString& button,
                    const rtl::Ref<svclib::IUIService>& ui);
// The same through the given message box and result view.
void ShowResultInfo(const QString& title, framework::IErrorInfo* error, const QString& button,
                    const TResultInfoUi& ui);

// Selects and focuses the first row of a list; false when it has none.
bool VSTHasFirstNode(QAbstractItemView& view);
// Selects and focuses the next (previous) row; answers whether yet another row follows (comes
// before) it. Without a current row the first row is taken.
bool VSTSelectNextNode(QAbstractItemView& view);
bool VSTSelectPrevNode(QAbstractItemView& view);

// The house look of a plain list of a form, as the grids' style 4: 44-pixel header, 40-pixel
// rows, the control font, light blue-grey lines and selection.
void SetVSTStyle(QTreeView& tree);

// A grid as the plain lists of the views start: the property value object, style 4, no
// sorting, check boxes (and the select-all box) as asked, and a 40-pixel footer or none; the
// trees get the house look. Throws for a null grid.
void InitVst(TVSTGridViewer* grid, bool checkBoxes, bool showFooter);

// The question before deduction data is downloaded from the tax authority.
struct TDownloadHintEnv {
    // The category manager's person-check mode and the persons' submission state.
    std::function<int()> PersonCheckMode;
    std::function<int()> SubmissionState;
    std::function<void(const QString&)> MessageBox;
    std::function<bool(const QString&)> Confirm;
};
bool ShowXiaZZXFJKCHint(const TDownloadHintEnv& env);

}  // namespace viewlib
