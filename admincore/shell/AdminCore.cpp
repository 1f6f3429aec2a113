// The shell of the company plug-in: the framework exports. The company manager registers itself
// from admincore_core, which the plug-in links whole.
#include "framework/f_Exports.h"

ULV_FRAMEWORK_EXPORTS()
