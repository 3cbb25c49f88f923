// The runtime's timer: the platform's high-resolution performance counter as raw
// counts, their frequency and a seconds value. Every time stamp of the engine is a
// raw count from it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLSY {

class TLTimer {
 public:
  virtual tl_int64 GetFrequency() = 0;
  virtual tl_int64 GetCounter() = 0;
  // Counter / frequency, computed in extended precision, as a 32-bit float.
  virtual tl_float32 GetSeconds() = 0;
  virtual ~TLTimer() {}
};

// The performance-counter timer; the frequency is read once at construction.
class QPFTimer : public TLTimer {
 public:
  QPFTimer();
  tl_int64 GetFrequency() override { return frequency_; }
  tl_int64 GetCounter() override;
  tl_float32 GetSeconds() override;

 private:
  tl_int64 frequency_;
};

}  // namespace TLSY
