// Functor handlers: small objects that carry a call into code of another module, such
// as the pixel writer a screenshot hands to the texture lock. The functor registry
// knows a kind of handler by its size and alignment and gives out the memory for one
// handler of a kind, from the engine's default heap, under its lock (any thread). The
// user builds the handler in that memory and, when done, deletes it with DeletePointee.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLHG {

struct HGFunctorKind {
  tl_size size;
  tl_size alignment;
};

// The kind of a handler class.
template <class T>
const HGFunctorKind& HGFunctorKindOf() {
  static constexpr HGFunctorKind kKind = {sizeof(T), alignof(T)};
  return kKind;
}

// Memory for one handler of the kind; null when the heap has none.
void* LookupFunctorHandler(const HGFunctorKind& kind);

// Deletes the object held in the slot (its destructor runs, its memory goes back to the
// heap that owns it) and empties the slot; an empty slot does nothing.
template <class T>
void DeletePointee(T** slot) {
  T* object = *slot;
  *slot = nullptr;
  TLDelete(object);
}

}  // namespace TLHG
