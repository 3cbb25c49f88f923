// The user key and the listener interface of the user-preference service.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLUP {

// A 32-bit handle of a user of the preference service; all bits set is the invalid key.
struct TLUserKey {
  static constexpr tl_uint32 kInvalidValue = 0xFFFFFFFFu;
  tl_uint32 value = kInvalidValue;

  static TLUserKey Invalid() { return TLUserKey(); }
  // A new key from the process-wide counter (0, 1, ...; the invalid value is skipped).
  static TLUserKey Generate();
  bool IsValid() const { return value != kInvalidValue; }
  bool operator==(const TLUserKey& other) const { return value == other.value; }
  bool operator!=(const TLUserKey& other) const { return value != other.value; }
  bool operator<(const TLUserKey& other) const { return value < other.value; }
};

// Sign-in states of a platform user slot.
enum : tl_uint32 { kSignedOut = 0, kSignedInLocally = 1, kSignedInOnline = 2 };

constexpr tl_int32 kUserSlotCount = 4;

class TLUserPreferenceNotifyListener {
 public:
  virtual ~TLUserPreferenceNotifyListener() {}
  virtual void OnSigninStateChanged(TLUserKey key, tl_uint32 state) = 0;
  virtual void OnProfileSettingsChanged(TLUserKey key) = 0;
  virtual void OnSigninStateTransition(tl_uint32 oldState, tl_uint32 newState) = 0;
};

// The process-wide table that maps the four platform user slots to user keys.
// The key of a slot (the invalid key when it has none, or for a slot out of range).
TLUserKey TLGetUserKeyOfSlot(tl_int32 slot);
// Takes the first free slot for the key: its index, or -1 when all four are taken.
tl_int32 TLTakeUserSlot(TLUserKey key);
void TLReleaseUserSlot(tl_int32 slot);

}  // namespace TLUP
