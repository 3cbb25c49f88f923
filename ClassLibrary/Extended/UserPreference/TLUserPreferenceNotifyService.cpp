/*
 * Polls the platform for sign-in and profile changes on its own thread and passes them to a list
 * of listeners. Run takes the platform's notifications, and CheckSignins compares every slot with
 * the cached states_ and ids_ and reports differences through the Notify methods, which call the
 * listeners with lock_ held. The cache must be filled before the thread starts, and the thread
 * must have ended before the platform listener is closed.
 */
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceNotifyService.h"

#include <atomic>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Platform/Live/XLive.h"

namespace TLUP {

// ---- listener list ----

TLUserPreferenceNotifyService::TLUserPreferenceNotifyService(TLKR::TLAllocator* heap) : listHeap_(heap) {}

TLUserPreferenceNotifyService::~TLUserPreferenceNotifyService() {
  if (listeners_) listHeap_->Free(listeners_);
}

// The list stores the pointer without owning it, and a listener added twice is called twice. When
// the allocation fails, the answer is false and the old list stays in use.
bool TLUserPreferenceNotifyService::AddListener(TLUserPreferenceNotifyListener* listener) {
  if (!listener) return false;
  TLScopedLock guard(lock_);
  if (count_ == capacity_) {
    // The capacity grows from 0 to 8, then 16, then 32.
    const tl_uint32 grown = capacity_ ? capacity_ * 2 : 8;
    auto* fresh = static_cast<TLUserPreferenceNotifyListener**>(listHeap_->Allocate(grown * sizeof(void*)));
    if (!fresh) return false;
    for (tl_uint32 i = 0; i < count_; ++i) fresh[i] = listeners_[i];
    if (listeners_) listHeap_->Free(listeners_);
    listeners_ = fresh;
    capacity_ = grown;
  }
  listeners_[count_++] = listener;
  return true;
}

bool TLUserPreferenceNotifyService::RemoveListener(TLUserPreferenceNotifyListener* listener) {
  TLScopedLock guard(lock_);
  for (tl_uint32 i = 0; i < count_; ++i) {
    if (listeners_[i] != listener) continue;
    // Shifting the rest down keeps the listeners in the order they were added.
    for (tl_uint32 j = i + 1; j < count_; ++j) listeners_[j - 1] = listeners_[j];
    --count_;
    return true;
  }
  return false;
}

void TLUserPreferenceNotifyService::NotifySigninStateChanged(TLUserKey key, tl_uint32 state) {
  // Held during the callbacks, so a removal from another thread waits until the running round is
  // over.
  TLScopedLock guard(lock_);
  for (tl_uint32 i = 0; i < count_; ++i) listeners_[i]->OnSigninStateChanged(key, state);
}

void TLUserPreferenceNotifyService::NotifyProfileSettingsChanged(TLUserKey key) {
  TLScopedLock guard(lock_);
  for (tl_uint32 i = 0; i < count_; ++i) listeners_[i]->OnProfileSettingsChanged(key);
}

void TLUserPreferenceNotifyService::NotifySigninStateTransition(tl_uint32 oldState, tl_uint32 newState) {
  TLScopedLock guard(lock_);
  for (tl_uint32 i = 0; i < count_; ++i) listeners_[i]->OnSigninStateTransition(oldState, newState);
}

tl_uint32 TLUserPreferenceNotifyService::CountListeners() {
  TLScopedLock guard(lock_);
  return count_;
}

// ---- the polling thread ----

namespace {

// Gives about 60 passes a second.
constexpr tl_int32 kPollMicroseconds = 16666;
constexpr float kSignOutPause = 1.0f;
constexpr tl_uint32 kStackSize = 16384;

// The runtime's timer in seconds.
float RuntimeSeconds() { return TLSY::TLGetRuntime()->GetTimer()->GetSeconds(); }

// Atomic because the polling thread reads it while another thread may set it.
std::atomic<TLUserPreferenceClock> clockSource{nullptr};

}  // namespace

void TLUserPreferenceNotifyServiceImpl::SetClock(TLUserPreferenceClock clock) { clockSource.store(clock); }

float TLUserPreferenceNotifyServiceImpl::Now() {
  // Loaded once, so the pointer tested is the pointer called. Null selects the runtime's timer.
  TLUserPreferenceClock clock = clockSource.load();
  return clock ? clock() : RuntimeSeconds();
}

TLUserPreferenceNotifyServiceImpl::TLUserPreferenceNotifyServiceImpl(TLKR::TLAllocator* heap, ListedQuery listed,
                                                                     void* listedContext)
    : TLUserPreferenceNotifyService(heap), heap_(heap), listed_(listed), listedContext_(listedContext) {
  void* memory = heap_->AllocateAligned(sizeof(TLKR::TLThread), alignof(TLKR::TLThread));
  if (!memory) return;
  thread_ = new (memory) TLKR::TLThread(this, kStackSize, 0, "(Tessaline2)TLUserPreferenceNotifyServiceImpl", 0);
  // Created before the slots are read, so a change that comes in between is queued and compared
  // later.
  listener_ = XNotifyCreateListener(XNOTIFY_SYSTEM);
  for (tl_int32 slot = 0; slot < kUserSlotCount; ++slot) ReadSlot(slot, &states_[slot], &ids_[slot]);
  // Must be cleared before Start, since Run leaves its loop once stop_ is set.
  stop_ = false;
  thread_->Start();
}

TLUserPreferenceNotifyServiceImpl::~TLUserPreferenceNotifyServiceImpl() {
  stop_ = true;
  if (thread_) {
    // Run uses the platform listener and the listener list, so both must outlive the thread.
    thread_->Wait(-1);
    thread_->~TLThread();
    heap_->Free(thread_);
    thread_ = nullptr;
  }
  if (listener_) XCloseHandle(listener_);
}

void TLUserPreferenceNotifyServiceImpl::Run(TLKR::TLThreadMessageQueue*) {
  while (!stop_) {
    DWORD id = 0;
    ULONG_PTR parameter = 0;
    // Takes at most one notification per pass, so three queued ones need three passes.
    if (XNotifyGetNext(listener_, 0, &id, &parameter)) {
      if (id == XN_SYS_SIGNINCHANGED) {
        CheckSignins();
      } else if (id == XN_SYS_PROFILESETTINGCHANGED) {
        OnProfileSettingsChangedMask(static_cast<tl_uint32>(parameter));
      }
    }
    // Ends the pause begun in CheckSignins: with signedOutAt_ at 10.0, the first pass at 11.0 or
    // later reports.
    if (waiting_ && Now() >= signedOutAt_ + kSignOutPause) CheckSignins();
    TLKR::TLThreadTraits::Sleep(kPollMicroseconds);
  }
}

void TLUserPreferenceNotifyServiceImpl::ReadSlot(tl_int32 slot, tl_uint32* state, tl_uint64* id) {
  *state = XUserGetSigninState(static_cast<DWORD>(slot));
  *id = 0;
  XUSER_SIGNIN_INFO info;
  if (XUserGetSigninInfo(static_cast<DWORD>(slot), XUSER_GET_SIGNIN_INFO_ONLINE_XUID_ONLY, &info) != ERROR_SUCCESS) {
    return;
  }
  // The online id is preferred; when it is 0, the id from XUserGetXUID is used instead.
  if (info.xuid != 0) {
    *id = info.xuid;
    return;
  }
  XUID offline = 0;
  if (XUserGetXUID(static_cast<DWORD>(slot), &offline) == ERROR_SUCCESS) *id = offline;
}

void TLUserPreferenceNotifyServiceImpl::OnProfileSettingsChangedMask(tl_uint32 mask) {
  for (tl_int32 slot = 0; slot < kUserSlotCount; ++slot) {
    // Bit n stands for slot n, so mask 0x1 names slot 0 alone.
    if (mask & (1u << slot)) NotifyProfileSettingsChanged(TLGetUserKeyOfSlot(slot));
  }
}

void TLUserPreferenceNotifyServiceImpl::CheckSignins() {
  tl_uint32 states[kUserSlotCount];
  bool anySignedIn = false;
  for (tl_int32 slot = 0; slot < kUserSlotCount; ++slot) {
    states[slot] = XUserGetSigninState(static_cast<DWORD>(slot));
    anySignedIn = anySignedIn || states[slot] != kSignedOut;
  }
  // Only the first such check starts the pause. A check made while waiting_ is set goes on to
  // compare, whether a new notification or the elapsed time caused it.
  if (!waiting_ && !anySignedIn) {
    // Nobody is signed in: wait a second before reporting, in case a player signs straight back in.
    waiting_ = true;
    signedOutAt_ = Now();
    return;
  }
  waiting_ = false;
  signedOutAt_ = 0.0f;
  for (tl_int32 slot = 0; slot < kUserSlotCount; ++slot) {
    tl_uint32 state;
    tl_uint64 id;
    ReadSlot(slot, &state, &id);
    // A user who signed out and back in during the pause has the same state and id again, so
    // nothing is reported.
    if (state == states_[slot] && id == ids_[slot]) continue;
    const TLUserKey key = TLGetUserKeyOfSlot(slot);
    const tl_uint32 old = states_[slot];
    // 1 is a change between signed in and signed out, 2 is another id in a slot that stayed signed
    // in, and 0 is the rest, including keys listed_ does not accept. Kind 0 reports the new state
    // without a transition.
    int kind = 0;
    if (listed_ && listed_(listedContext_, key)) {
      if ((old == kSignedOut) != (state == kSignedOut)) {
        kind = 1;
      } else if (old != kSignedOut && state != kSignedOut && id != ids_[slot]) {
        kind = 2;
      }
    }
    if (kind == 2) {
      // The swap is reported as a sign-out followed by a sign-in, so a listener that drops a
      // user's values on sign-out, as the registry does, drops them here too.
      NotifySigninStateChanged(key, kSignedOut);
      NotifySigninStateTransition(old, kSignedOut);
      NotifySigninStateChanged(key, state);
      NotifySigninStateTransition(kSignedOut, state);
    } else {
      NotifySigninStateChanged(key, state);
      if (kind == 1) NotifySigninStateTransition(old, state);
    }
    states_[slot] = state;
    ids_[slot] = id;
  }
}

}  // namespace TLUP
