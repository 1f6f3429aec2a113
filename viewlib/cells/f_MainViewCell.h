#pragma once

#include <functional>
#include <string>

#include "viewlib/cells/f_FlowGridCell.h"

// The function cells of the home page and of the earlier layout's main window: each kind fills
// its cell in its constructor and opens one function of the client through the host.
namespace shellview::home {

// What the cells reach outside themselves. The plug-in binds it to its services at start-up
// (SetCellEnv); unset entries do nothing.
struct TCellEnv {
    // The client's sub-application code.
    std::function<std::string()> SubAppCode;
    // The platform manager's OpenFunction with flag 0 and an empty parameter text.
    std::function<bool(const std::string& code)> OpenFunction;
    // The menu manager's full code for the groups (its getter of that code).
    std::function<std::string(const std::string& groups)> MenuFuncCode;
    // Whether the menu manager's list of visible function codes exists and holds the code.
    std::function<bool(const std::string& code)> MenuListHas;
    // The person manager's counters of the current income month.
    std::function<int()> RealNameFailedCount;
    std::function<int()> NotSubmittedCount;
    // The user configuration value of the current agent's section.
    std::function<std::string(const std::string& key, const std::string& def)> UserConfig;
    // The UI service's question; true for Yes.
    std::function<bool(const std::string& text)> Ask;
    // The platform manager's switch of layout.
    std::function<bool(const std::string& code)> SwitchLayout;
    std::function<void(const std::string& name)> Enter;
    std::function<void(const std::string& name)> Leave;
    std::function<void(const std::string& text)> LogError;
};

const TCellEnv& CellEnv();
void SetCellEnv(TCellEnv env);

inline constexpr const char* TextPersonDescription = "自然人基础信息登记、报送和公安系统身份验证";
inline constexpr const char* TextRealNameFailed = "%d人实名认证未通过";
inline constexpr const char* TextNotSubmitted = "%d人未报送";
inline constexpr const char* TextSwitchQuestion =
    "专项附加扣除信息采集为本次新税法上线内容，需要切换到新版面进行采集，是否现在进行切换？";

class TPlainCell : public TFlowGridCell {
public:
    explicit TPlainCell(QWidget* owner = nullptr);
};

class TTitleCell : public TFlowGridCell {
public:
    explicit TTitleCell(QWidget* owner = nullptr);
};

class TSingleSubCell : public TFlowGridCell {
public:
    explicit TSingleSubCell(QWidget* owner = nullptr);
};

// Sub-item 0 is the description line (hidden until both counters are zero), 1 and 2 the
// counters.
class TNaturalPersonCell : public TFlowGridCell {
public:
    explicit TNaturalPersonCell(QWidget* owner = nullptr);
    void OnClerkCellClick(QObject* sender);
    // The counter text of sub-items 1 and 2; other indexes leave the text as it came.
    void GetCounterText(int index, const QString& tmpl, QString& text);
};

class TPayTaxCell : public TFlowGridCell {
public:
    explicit TPayTaxCell(QWidget* owner = nullptr);
};

#ifndef SHELLVIEW_HOME_ADMINVIEW
class TDeductionCollectionCell : public TFlowGridCell {
public:
    explicit TDeductionCollectionCell(QWidget* owner = nullptr);
};

class TNonResidentDeclareCell : public TFlowGridCell {
public:
    explicit TNonResidentDeclareCell(QWidget* owner = nullptr);
};

class TIntegratedDeclareCell : public TFlowGridCell {
public:
    explicit TIntegratedDeclareCell(QWidget* owner = nullptr);
};

class TClassifiedDeclareCell : public TFlowGridCell {
public:
    explicit TClassifiedDeclareCell(QWidget* owner = nullptr);
};
#else
class TIncomeQueryCell : public TFlowGridCell {
public:
    explicit TIncomeQueryCell(QWidget* owner = nullptr);
    void OnIncomeQuerylClick(QObject* sender);
};

class TIncomeTaxReportFillCell : public TFlowGridCell {
public:
    explicit TIncomeTaxReportFillCell(QWidget* owner = nullptr);
};

// Two or three underlined link lines, each opening its own schedule; no cell click.
class TSuffixReportFillCell : public TFlowGridCell {
public:
    explicit TSuffixReportFillCell(QWidget* owner = nullptr);
};

class TDeclareCell : public TFlowGridCell {
public:
    explicit TDeclareCell(QWidget* owner = nullptr);
};

class TSwitchVersionCell : public TFlowGridCell {
public:
    explicit TSwitchVersionCell(QWidget* owner = nullptr);
};
#endif

}  // namespace shellview::home
