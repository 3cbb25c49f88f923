// The effects debug manager: an effects manager the debug tools know by its class name.
// The library registers only its run-time class record, "FXDebugManager", with the
// manager's record as its base; it registers no constructor and no methods, so it is
// found by name but never made by name.
#pragma once

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXManager.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXDebugManager : public FXManager {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  FXDebugManager() = default;
  ~FXDebugManager() override;

  // The referenced object when its class is FXDebugManager or derives from it; null for
  // an empty reference or another class (a plain FXManager among them).
  static FXDebugManager* CastFrom(const TLRF::TLObjectRef& reference);
  // Destroys the referenced debug manager (freed through the allocator, or without one to
  // the heap that owns it); the reference is emptied. An empty one: nothing.
  static void DestroyInstance(TLRF::TLObjectRef& reference, TLKR::TLAllocator* allocator);

  // Sixteen words the debug tools keep with the manager (64 bytes beyond it), zero at
  // construction; the library reads none of them.
  static constexpr tl_int32 kDebugWords = 16;
  tl_uint32& DebugWord(tl_int32 index) { return debugWords_[index & (kDebugWords - 1)]; }

 private:
  tl_uint32 debugWords_[kDebugWords] = {};
};

}  // namespace QFX
