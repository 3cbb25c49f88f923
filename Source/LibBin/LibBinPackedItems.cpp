// Not in a unity build: it emits the tables of its many item classes, a unit's worth.
// The Clone definitions of the kinds over the family of fixed-size vectors (CPackedItem).
#include "Source/LibBin/LibBinItemClone.h"

#define LIBBIN_CLONES_CHUNK LIBBIN_NO_CLONE
#define LIBBIN_CLONES_CGenericItem LIBBIN_NO_CLONE
#define LIBBIN_CLONES_CGenericStringItem LIBBIN_NO_CLONE
#define LIBBIN_CLONES_CGenericStringArrayItem LIBBIN_NO_CLONE
#define LIBBIN_CLONES_CArrayItem LIBBIN_NO_CLONE
#define LIBBIN_CLONES_CPackedItem LIBBIN_CLONE
#define LIBBIN_CLONES_CPackedArrayItem LIBBIN_NO_CLONE

namespace QVLibBin {

#include "Source/LibBin/LibBinItemKinds.inc"

}  // namespace QVLibBin
