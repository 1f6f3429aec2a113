#pragma once

#include "rtl/Guid.h"
#include "svclib/IListService.h"
#include "svclib/ServiceClass.h"

namespace svclib {

// The service classes this library provides itself: IBaseFuncs (TBaseFuncs) and IUIService (the
// headless TLogUIService), entered under their GUID text in every new class list 389 so that
// the accessors create them like any plug-in's class. A plug-in that registers the same GUID
// later replaces the entry.
void EnterBuiltinClasses(INamedClassList& list);

// Adds a class that the library's shell links in (the workbook and text services); call it
// before the factory starts. A GUID added twice keeps the later class.
void AddBuiltinClass(const rtl::Guid& iid, const ServiceClass* cls);

extern const ServiceClass BaseFuncsClass;
extern const ServiceClass LogUIServiceClass;

}  // namespace svclib
