// The area counters' event flags over the flag store (see AreaCounterFlags.h).
#include "Source/Event/AreaCounterFlags.h"

#include "Source/Event/ZarnEventFlagManImp.h"

namespace NS_ZARN {

tl_uint32 AreaCounterFlags::GetEventFlagBits(tl_int32 flag, tl_int32 width) {
  // The width test comes before the cast to unsigned, where a width of -1 would turn into
  // 4294967295 bits.
  if (!store_ || !store_->IsReady() || width < 0) return 0;
  return store_->GetEventFlagBits(flag, false, static_cast<tl_uint32>(width));
}

void AreaCounterFlags::SetEventFlagBits(tl_int32 flag, tl_int32 width, tl_uint32 value) {
  if (!store_ || !store_->IsReady() || width < 0) return;
  store_->SetEventFlagBits(flag, static_cast<tl_uint32>(width), value);
}

// Null when there is no store or it is not ready, so a caller has to test the slot before using
// it.
void* AreaCounterFlags::GetFlagSlot(tl_int32 flag) {
  return store_ && store_->IsReady() ? store_->GetFlagSlot(flag, false) : nullptr;
}

}  // namespace NS_ZARN
