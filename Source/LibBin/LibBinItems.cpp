// Not in a unity build: it emits the tables of its many item classes, a unit's worth.
#include "Source/LibBin/LibBinItems.h"

#include "Source/LibBin/LibBinItemClone.h"

// The chunk kinds and the plain value, text and array families; the packed families are
// in LibBinPackedItems.cpp and LibBinPackedArrayItems.cpp.
#define LIBBIN_CLONES_CHUNK LIBBIN_CLONE
#define LIBBIN_CLONES_CGenericItem LIBBIN_CLONE
#define LIBBIN_CLONES_CGenericStringItem LIBBIN_CLONE
#define LIBBIN_CLONES_CGenericStringArrayItem LIBBIN_CLONE
#define LIBBIN_CLONES_CArrayItem LIBBIN_CLONE
#define LIBBIN_CLONES_CPackedItem LIBBIN_NO_CLONE
#define LIBBIN_CLONES_CPackedArrayItem LIBBIN_NO_CLONE

namespace QVLibBin {

#include "Source/LibBin/LibBinItemKinds.inc"
#undef LIBBIN_VALUE_KIND
#undef LIBBIN_CHUNK_KIND

CItem* CreateItem(tl_uint32 kind) {
  switch (kind & 0xFF) {
#define LIBBIN_CHUNK_KIND(code, name, family) \
  case code:                                  \
    return ItemClone::NewItem<name>();
#define LIBBIN_VALUE_KIND(code, name, family, ...) LIBBIN_CHUNK_KIND(code, name, family)
#include "Source/LibBin/LibBinItemKinds.inc"
#undef LIBBIN_VALUE_KIND
#undef LIBBIN_CHUNK_KIND
    default:
      return nullptr;
  }
}

}  // namespace QVLibBin
