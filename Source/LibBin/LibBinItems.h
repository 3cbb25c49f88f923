// The item kinds: one class per row of LibBinItemKinds.inc, named as the kind, and
// the item factory.
#pragma once

#include "Source/LibBin/LibBinItemFamilies.h"

namespace QVLibBin {

#define LIBBIN_KIND_CLASS(code, name, ...)                     \
  class name : public __VA_ARGS__ {                              \
   public:                                                       \
    static constexpr tl_uint8 kKind = code;                      \
    tl_uint8 GetKind() const override { return kKind; }          \
    CItem* Clone() const override;                               \
  };
#define LIBBIN_CHUNK_KIND(code, name, family) LIBBIN_KIND_CLASS(code, name, family)
#define LIBBIN_VALUE_KIND(code, name, family, ...) LIBBIN_KIND_CLASS(code, name, family<__VA_ARGS__>)
#include "Source/LibBin/LibBinItemKinds.inc"
#undef LIBBIN_VALUE_KIND
#undef LIBBIN_CHUNK_KIND
#undef LIBBIN_KIND_CLASS

// A new empty item of the kind in the low 8 bits (state 1, reference count 0); null
// for a code that is no kind and when no memory is left.
CItem* CreateItem(tl_uint32 kind);

}  // namespace QVLibBin
