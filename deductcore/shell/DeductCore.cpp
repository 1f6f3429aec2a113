// The shell of the deduction plug-in: the framework exports. The managers register themselves
// from deductcore_core, which the plug-in links whole.
#include "framework/f_Exports.h"

ULV_FRAMEWORK_EXPORTS()
