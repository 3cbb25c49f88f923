// The notify service of the user preferences: a list of listeners, and (in the
// implementation) a thread that polls the sign-in platform's notifications and turns
// sign-in and profile changes into listener calls on that thread.
#pragma once

#include <atomic>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace TLUP {

class TLUserPreferenceService;

class TLUserPreferenceNotifyService {
 public:
  explicit TLUserPreferenceNotifyService(TLKR::TLAllocator* heap);
  virtual ~TLUserPreferenceNotifyService();
  TLUserPreferenceNotifyService(const TLUserPreferenceNotifyService&) = delete;
  TLUserPreferenceNotifyService& operator=(const TLUserPreferenceNotifyService&) = delete;

  // False for null or when the list cannot grow; a listener added twice is called twice.
  bool AddListener(TLUserPreferenceNotifyListener* listener);
  // Removes the first entry holding the listener; false when there is none.
  bool RemoveListener(TLUserPreferenceNotifyListener* listener);
  void NotifySigninStateChanged(TLUserKey key, tl_uint32 state);
  void NotifyProfileSettingsChanged(TLUserKey key);
  void NotifySigninStateTransition(tl_uint32 oldState, tl_uint32 newState);
  tl_uint32 CountListeners();

 private:
  TLKR::TLAllocator* listHeap_;
  TLUserPreferenceNotifyListener** listeners_ = nullptr;
  tl_uint32 count_ = 0;
  tl_uint32 capacity_ = 0;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
};

// The clock of the sign-out pause, in seconds.
typedef float (*TLUserPreferenceClock)();

class TLUserPreferenceNotifyServiceImpl : public TLUserPreferenceNotifyService, public TLKR::TLRunnable {
 public:
  // Whether a user key is taken into play (the service's IsUserListed).
  typedef bool (*ListedQuery)(void* context, TLUserKey key);

  // Starts the polling thread "(Tessaline2)TLUserPreferenceNotifyServiceImpl".
  TLUserPreferenceNotifyServiceImpl(TLKR::TLAllocator* heap, ListedQuery listed, void* listedContext);
  ~TLUserPreferenceNotifyServiceImpl() override;

  void Run(TLKR::TLThreadMessageQueue* queue) override;

  // The clock used by every notify service; null returns to the runtime's clock.
  static void SetClock(TLUserPreferenceClock clock);
  static float Now();

  bool IsThreadRunning() const { return thread_ != nullptr; }

 private:
  void CheckSignins();
  void OnProfileSettingsChangedMask(tl_uint32 mask);
  void ReadSlot(tl_int32 slot, tl_uint32* state, tl_uint64* id);

  TLKR::TLAllocator* heap_;
  TLKR::TLThread* thread_ = nullptr;
  std::atomic<bool> stop_{true};
  void* listener_ = nullptr;
  tl_uint32 states_[kUserSlotCount] = {};
  tl_uint64 ids_[kUserSlotCount] = {};
  bool waiting_ = false;
  float signedOutAt_ = 0.0f;
  ListedQuery listed_;
  void* listedContext_;
};

}  // namespace TLUP
