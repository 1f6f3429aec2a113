// The shell of the withholding plug-in: the framework exports. The managers register themselves
// from the core, which the plug-in links whole.
#include "framework/f_Exports.h"

ULV_FRAMEWORK_EXPORTS()
