// The players the local player refuses: a joining member whose online id text is listed
// is removed by the host. Nothing in the game adds names yet, so the list stays empty;
// the session manager clears it on sign-in and sign-out.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ZarnBlockPlayerList {
 public:
  ZarnBlockPlayerList() {}
  virtual ~ZarnBlockPlayerList() { Clear(); }
  // Copies a zero-terminated name (null: nothing).
  void Add(const tl_wchar* name);
  // False for a null name; else whether an element's text equals it exactly.
  bool Contains(const tl_wchar* name) const;
  void Clear() { names_.clear(); }
  tl_int32 GetCount() const { return static_cast<tl_int32>(names_.size()); }
  // A value the session raises as play starts on a map; nothing reads it.
  void Raise(tl_float32 by) { value_ += by; }
  tl_float32 GetValue() const { return value_; }

 private:
  std::vector<std::vector<tl_wchar>> names_;
  tl_float32 value_ = 0.0f;
};

}  // namespace NS_ZARN
