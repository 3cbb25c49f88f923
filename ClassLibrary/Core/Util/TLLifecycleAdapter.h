// Ties the operating-system object of a plain sync object to the object's lifetime:
// Create runs in the constructor (after T's own), Destroy in the destructor (before T's).
#pragma once

#include <utility>

namespace TLUT {

template <class T>
class TLLifecycleAdapter : public T {
 public:
  template <class... Args>
  explicit TLLifecycleAdapter(Args&&... args) : T(std::forward<Args>(args)...) {
    T::Create();
  }
  ~TLLifecycleAdapter() override { T::Destroy(); }
};

}  // namespace TLUT
