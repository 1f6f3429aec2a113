#include "codedict/f_CodeDictImpl.h"

#include "framework/f_ServiceFramework.h"

// The unit of the dictionaries' XML builds. Like the unit of the first builds, it registers the
// service class; whichever runs last leaves the one entry, the first final procedure removes it.
namespace codedict {

namespace {

void CodeDictImplXmlInit() {
    framework::RegisterServiceClass(ICodeDictService::IID, &TCodeDictService_Class);
}

void CodeDictImplXmlFinal() { framework::UnRegisterServiceClass(ICodeDictService::IID); }

const framework::TUnitRegistration CodeDictImplXmlRegistration(CodeDictImplXmlInit,
                                                               CodeDictImplXmlFinal);

}  // namespace

}  // namespace codedict
