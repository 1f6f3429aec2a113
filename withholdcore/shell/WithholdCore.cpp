// The shell of the withholding plug-in: the framework exports. The plug-in's classes register
// themselves from the declaration side's registration unit, which the plug-in links whole.
#include "framework/f_Exports.h"

ULV_FRAMEWORK_EXPORTS()
