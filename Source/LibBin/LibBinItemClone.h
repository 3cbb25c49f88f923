// The item kinds' Clone definitions, shared by the three sources that hold them
// (LibBinItems.cpp, LibBinPackedItems.cpp, LibBinPackedArrayItems.cpp). Each kind's
// Clone is its class's first out-of-line virtual function, so the source that defines
// it also emits the class's table and inline members; the kinds are spread over three
// sources by family to keep each compile short.
//
// A source defines LIBBIN_CLONES_<family> as LIBBIN_CLONE or LIBBIN_NO_CLONE for every
// family, then includes LibBinItemKinds.inc between LIBBIN_CLONE_KINDS_BEGIN/END. A new
// family must be given in all three sources, or none of them compiles.
#pragma once

#include "Source/LibBin/LibBinItems.h"

namespace QVLibBin {
namespace ItemClone {

template <class Kind>
CItem* NewItem() {
  Kind* item = New<Kind>();
  if (item != nullptr && !item->IsValid()) {
    Delete(item);
    return nullptr;
  }
  return item;
}

}  // namespace ItemClone
}  // namespace QVLibBin

#define LIBBIN_CLONE(name) \
  CItem* name::Clone() const { return ItemClone::NewItem<name>(); }
#define LIBBIN_NO_CLONE(name)
#define LIBBIN_CHUNK_KIND(code, name, family) LIBBIN_CLONES_CHUNK(name)
#define LIBBIN_VALUE_KIND(code, name, family, ...) LIBBIN_CLONES_##family(name)
