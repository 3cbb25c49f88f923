#include "Source/LibBin/LibBinItems.h"

namespace QVLibBin {
namespace {

template <class Kind>
CItem* NewItem() {
  Kind* item = New<Kind>();
  if (item != nullptr && !item->IsValid()) {
    Delete(item);
    return nullptr;
  }
  return item;
}

}  // namespace

#define LIBBIN_CHUNK_KIND(code, name, family) \
  CItem* name::Clone() const { return NewItem<name>(); }
#define LIBBIN_VALUE_KIND(code, name, family, ...) LIBBIN_CHUNK_KIND(code, name, family)
#include "Source/LibBin/LibBinItemKinds.inc"
#undef LIBBIN_VALUE_KIND
#undef LIBBIN_CHUNK_KIND

CItem* CreateItem(tl_uint32 kind) {
  switch (kind & 0xFF) {
#define LIBBIN_CHUNK_KIND(code, name, family) \
  case code:                                  \
    return NewItem<name>();
#define LIBBIN_VALUE_KIND(code, name, family, ...) LIBBIN_CHUNK_KIND(code, name, family)
#include "Source/LibBin/LibBinItemKinds.inc"
#undef LIBBIN_VALUE_KIND
#undef LIBBIN_CHUNK_KIND
    default:
      return nullptr;
  }
}

}  // namespace QVLibBin
