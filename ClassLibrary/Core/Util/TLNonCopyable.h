// Base of engine objects that must not be copied.
#pragma once

namespace TLUT {

class TLNonCopyable {
 public:
  TLNonCopyable() = default;
  TLNonCopyable(const TLNonCopyable&) = delete;
  TLNonCopyable& operator=(const TLNonCopyable&) = delete;
  virtual ~TLNonCopyable() {}
};

}  // namespace TLUT
