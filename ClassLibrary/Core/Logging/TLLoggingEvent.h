// One logged message. The logger makes it on the event heap; from the log manager's
// Log on, the strategy owns it and destroys it after delivery. Appenders and layouts
// only read it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/System/TLDateTime.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace TLLG {

class TLCategory;

struct alignas(8) TLLoggingEvent {
  tl_int32 logLevel = 0;
  tl_int64 timeStamp = 0;          // raw performance-counter count
  TLString eventCategory;          // the name logged under (may be deeper than the handler)
  const tl_wchar* filePath = u"";  // source file of the call; empty when not given
  tl_int32 fileLine = 0;
  TLString message;
  TLCategory* processorCategory = nullptr;  // where dispatch starts
  TLDateTime dateTime;                      // local time when made
  tl_uint32 threadId = 0;
  TLString ndc;  // always empty (no diagnostic context is kept), UTF-16

  TLLoggingEvent(TLKR::TLAllocator* categoryHeap, TLKR::TLAllocator* messageHeap);
};

// Runs the destructor and returns the block to the heap that owns it.
void TLDestroyLoggingEvent(TLLoggingEvent* event);

}  // namespace TLLG
