// A process-wide record of four settings through which the graphics start-up hands an
// allocator and three further values to the graphics object factories. Made zeroed on
// first use; its words are read and written plainly.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

class TLGlobalAllocatorSlots {
 public:
  static TLGlobalAllocatorSlots* GetInstance();
  static TLGlobalAllocatorSlots* SetAllocator(TLKR::TLAllocator* allocator);
  static TLGlobalAllocatorSlots* SetSecond(tl_uint32 value);
  static TLGlobalAllocatorSlots* SetThird(tl_uint32 value);
  static TLGlobalAllocatorSlots* SetFourth(void* pointer);
  static TLKR::TLAllocator* GetAllocator() { return GetInstance()->allocator_; }
  static tl_uint32 GetSecond() { return GetInstance()->second_; }
  static tl_uint32 GetThird() { return GetInstance()->third_; }
  static void* GetFourth() { return GetInstance()->fourth_; }

 private:
  TLKR::TLAllocator* allocator_ = nullptr;
  tl_uint32 second_ = 0;
  tl_uint32 third_ = 0;
  void* fourth_ = nullptr;
};
