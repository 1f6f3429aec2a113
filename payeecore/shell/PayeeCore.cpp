// The shell of the person plug-in: the framework exports. The person manager registers itself
// from payeecore_core, which the plug-in links whole.
#include "framework/f_Exports.h"

ULV_FRAMEWORK_EXPORTS()
