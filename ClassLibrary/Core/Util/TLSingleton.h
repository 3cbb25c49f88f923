// A lazily built singleton in static storage, never destroyed. The first request
// builds it under the process-wide singleton lock, testing again inside the lock, so
// that many threads asking at once get one instance.
#pragma once

#include <atomic>
#include <new>

#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"

namespace TLUT {

template <class T>
class TLSingleton {
 public:
  static T* GetInstance() {
    T* instance = instance_.load(std::memory_order_acquire);
    return instance != nullptr ? instance : MakeInstance();
  }

 private:
  static T* MakeInstance() {
    TLScopedLock lock(TLGetSingletonLock());
    T* instance = instance_.load(std::memory_order_relaxed);
    if (instance == nullptr) {
      instance = new (storage_) T();
      instance_.store(instance, std::memory_order_release);
    }
    return instance;
  }

  alignas(T) static inline unsigned char storage_[sizeof(T)];
  static inline std::atomic<T*> instance_{nullptr};
};

}  // namespace TLUT
