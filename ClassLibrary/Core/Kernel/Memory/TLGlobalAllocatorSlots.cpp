/*
 * Each setter fetches the one shared record, overwrites a single field and returns the record,
 * leaving the other three fields as they were.
 */
#include "ClassLibrary/Core/Kernel/Memory/TLGlobalAllocatorSlots.h"

#include "ClassLibrary/Core/Util/TLSingleton.h"

TLGlobalAllocatorSlots* TLGlobalAllocatorSlots::GetInstance() {
  return TLUT::TLSingleton<TLGlobalAllocatorSlots>::GetInstance();
}

TLGlobalAllocatorSlots* TLGlobalAllocatorSlots::SetAllocator(TLKR::TLAllocator* allocator) {
  TLGlobalAllocatorSlots* slots = GetInstance();
  // Only the pointer is stored and nothing here frees it, so the allocator must live for as long
  // as users of GetAllocator need it.
  slots->allocator_ = allocator;
  return slots;
}

TLGlobalAllocatorSlots* TLGlobalAllocatorSlots::SetSecond(tl_uint32 value) {
  TLGlobalAllocatorSlots* slots = GetInstance();
  slots->second_ = value;
  return slots;
}

TLGlobalAllocatorSlots* TLGlobalAllocatorSlots::SetThird(tl_uint32 value) {
  TLGlobalAllocatorSlots* slots = GetInstance();
  slots->third_ = value;
  return slots;
}

TLGlobalAllocatorSlots* TLGlobalAllocatorSlots::SetFourth(void* pointer) {
  TLGlobalAllocatorSlots* slots = GetInstance();
  slots->fourth_ = pointer;
  return slots;
}
