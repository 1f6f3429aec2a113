// The shell of the person plug-in: the framework exports. The person manager registers itself
// from payeecore_core, which the plug-in links whole.
#include <cstdint>

#include "framework/f_Exports.h"
#include "payeecore/core/f_NsrKeyIndex.h"

ULV_FRAMEWORK_EXPORTS()

// The keys the person indexes of this plug-in were handed since its load: a test of a request's
// work reads it, where a refill of an index shows as one key for each person stored.
ULV_EXPORT uint64_t PayeeCoreIndexKeysHanded() { return payeecore::TNsrKeyIndex::KeysHanded(); }
