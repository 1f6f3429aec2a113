#include "dbgate/DBService.h"

// The library's one export: a new service object, handed over with one reference.
extern "C" __attribute__((visibility("default"))) void NewDBService(void** out) {
    if (!out) return;
    *out = nullptr;
    try {
        *out = static_cast<dbgate::IDBService*>(dbgate::MakeDBService().Detach());
    } catch (...) {
        // No exception leaves the library; the caller sees no service.
    }
}
