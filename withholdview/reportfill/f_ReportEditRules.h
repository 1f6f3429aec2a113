#pragma once

#include <span>
#include <string>
#include <utility>
#include <vector>

// The window-free rules of the income-row editor: which fields each income item binds and
// shows, the code and choices of a new row, and how a row check's answer lands on the fields.
namespace withholdview::reportedit {

enum class TEditKind { GZXJ, LWBC, GCSD, TXQSYFSD, QNJ, NJLQ };

// Editor modes.
constexpr int ModeAdd = 0;
constexpr int ModeEdit = 1;
constexpr int ModeView = -1;

struct TBinding {
    const char* Path;
    const char* Control;
    bool ReadOnly;
};

// The bindings of an item kind, in list order.
const std::vector<TBinding>& BindingsOf(TEditKind kind);

struct TEditLayout {
    const char* NewCode;
    // The item choice: name and code; empty when the choice panel is hidden.
    std::span<const std::pair<const char*, const char*>> Choices;
    // The item's panel; the panels of it that stay hidden.
    const char* ItemPanel;
    std::span<const char* const> HiddenPanels;
    bool ShowSRMS;
    bool ShowFY;
    bool ShowJCFY;
    int BodyHeight;
    int FormHeight;
};

const TEditLayout& LayoutOf(TEditKind kind);

// " 新增", " 编辑" or " 浏览".
const char* ModeSuffix(int mode);

// The tax-deferred pension edits and the five cumulative special-deduction edits.
std::span<const char* const> PensionEdits();
std::span<const char* const> SpecialDeductionEdits();

// One entry of a row check's answer.
struct TVerifyEntry {
    std::string PropName;
    std::string ErrorMsg;
    bool Hint = false;
};

// The entries of a check's JSON array; false when the text is no array of objects.
bool ParseVerifyInfos(const std::string& json, std::vector<TVerifyEntry>& entries);
// Passes (0) only when the answer held warnings and no error.
int VerifyOutcome(const std::vector<TVerifyEntry>& entries);

// The three-value tip line; empty when all three are 0.
std::string TipText(double averageWage, double fundCap, double annuityCap);

}  // namespace withholdview::reportedit
