// The user manager, as far as it is built so far: the active user index (-1 for none)
// and the user-preference key of each platform user slot.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceTypes.h"

namespace NS_ZARN {

class UserManImp {
 public:
  // Copies into out the key of the active user, of user 0 while no user is active;
  // returns out.
  TLUP::TLUserKey& GetActiveUserKey(TLUP::TLUserKey& out) const;

  tl_int32 activeUserIndex = -1;
  TLUP::TLUserKey userKeys[TLUP::kUserSlotCount];
};

}  // namespace NS_ZARN
