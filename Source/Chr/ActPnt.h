// An action point: a lockable or camera point on a character's model. The character's
// action-point slot writes it every frame; the action-point manager of the combat layer
// owns the records, and the lock-on holds references on the ones it tracks. One record
// type for both sides.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class ChrIns;

struct ActPnt {
  enum : tl_uint8 {
    kLockable = 1u << 0,  // the lock-on may gather it
    kCamera = 1u << 1,    // the camera may use it (dummy polygon 228)
    kFading = 1u << 2,    // no longer lockable: the slot's life timer runs down
    // The slot's names for the same bits.
    kLockValid = kLockable,
    kSpecialValid = kCamera,
    kLockSuppressed = kFading,
  };

  Vec4 position = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_uint8 lockRadius = 0;     // metres added to the lock-on ranges
  tl_uint8 flags = 0;
  tl_int16 refCount = 0;       // the slot's reference plus one per lock-on node or bullet target
  tl_int32 owner = -1;         // the owning character's handle; -1 once released
  ActPnt* next = nullptr;
  tl_uint32 serial = 0;        // creation order: the fixed order the lock-on sorts ties by

  // The character behind the point, or null (released, or not a character handle).
  // Served by the action-point manager.
  ChrIns* GetOwnerChr() const;
  bool IsLockable() const { return (flags & kLockable) != 0; }
  bool IsCameraPoint() const { return (flags & kCamera) != 0; }
};

}  // namespace NS_ZARN
