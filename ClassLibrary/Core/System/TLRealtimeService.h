// The realtime service: components register periodic services with the runtime's
// realtime service manager, with options that say how often each runs (Hz), on which
// workgroups (0-5) it may run, how large a stack it needs and whether it wants a
// thread of its own. Dispatcher threads named "Core.System.RTService" call the due
// services in rounds of at most 60 per second and hand services to other
// dispatchers when they are overloaded.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLSY {

struct TLRealtimeTaskOptions {
  tl_float32 rate = 1.0f;         // Hz
  tl_uint8 workgroupMask = 255;   // one bit per workgroup 0-5
  tl_uint8 stackSizeId = 1;       // 0-3
  tl_uint8 exclusive = 0;         // wants a dispatcher of its own
};

class TLRealtimeService {
 public:
  virtual ~TLRealtimeService() {}
  virtual const tl_wchar* GetServiceName() = 0;
  // Receives the counter counts since the last run; 1 drops the service.
  virtual tl_int32 Execute(tl_int64 elapsedCounts) = 0;
};

class TLRealtimeServiceManager {
 public:
  virtual ~TLRealtimeServiceManager() {}
  // The record's index, or -1 (null service, a name whose record has a service,
  // no record or no dispatcher to be had).
  virtual tl_int32 RegisterService(TLRealtimeService* service, const TLRealtimeTaskOptions& options) = 0;
  // The same, with the options the record already holds.
  virtual tl_int32 RegisterService(TLRealtimeService* service) = 0;
  // For an index out of range: rate 0, mask 255, stack 1, not exclusive.
  virtual TLRealtimeTaskOptions GetServiceOptions(tl_int32 index) = 0;
  // The record of that name is created with defaults when absent (when the list is
  // full, the out-of-range answer above).
  virtual TLRealtimeTaskOptions GetServiceOptionsByName(const tl_wchar* name) = 0;
  virtual bool SetServiceOptions(tl_int32 index, const TLRealtimeTaskOptions& options) = 0;
  virtual bool SetServiceOptionsByName(const tl_wchar* name, const TLRealtimeTaskOptions& options) = 0;
};

}  // namespace TLSY
