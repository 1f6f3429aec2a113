#pragma once

#include "rtl/Interface.h"

namespace svclib {

// A "class reference": the name of a service class and the function that creates an instance.
// Registries hold pointers to these; each lives in the library that registered it, as long as
// that library stays loaded.
struct ServiceClass {
    const char* Name;
    // Creates a new instance and hands out its IInterface (count 1 held by the returned Ref).
    rtl::Ref<rtl::IInterface> (*Create)();
};

}  // namespace svclib
