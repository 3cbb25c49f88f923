#include "Source/User/UserManImp.h"

namespace NS_ZARN {

TLUP::TLUserKey& UserManImp::GetActiveUserKey(TLUP::TLUserKey& out) const {
  // The active index is one this manager set (-1 or a slot); a negative one reads user 0.
  const tl_int32 index = activeUserIndex < 0 ? 0 : activeUserIndex;
  out = index < TLUP::kUserSlotCount ? userKeys[index] : TLUP::TLUserKey::Invalid();
  return out;
}

}  // namespace NS_ZARN
