#pragma once

// Puts the editors of this library into the editor registry: the plug-in calls it once when it
// loads (and tests before they open an editor through the registry).
namespace deductview {

void RegisterDeductionEditors();

}  // namespace deductview
