// The middleware's event manager: events posted from any thread are queued and delivered
// on the thread "Wickerline Event" to the listeners registered by the game, the listener
// added last first. A listener that answers true consumes the event. Listeners run with
// no middleware lock held; an event they post arrives in a later cycle.
//
// A cycle delivers to a copy of the listener list, so listeners added during delivery
// are asked from the next cycle on; but a listener removed is never called once
// RemoveListener (or RemoveAllListeners) has returned: the copy skips entries removed
// since it was taken, and a removal from another thread while that very listener is
// being called waits for the call to end. A callback may remove itself or others; on
// the delivering thread the removal does not wait. So a removing thread must not hold
// anything that the listener's own callback waits for.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLSession.h"

namespace TLWL {

// A listener's callback: the event (read-only) and the listener's user word; true
// consumes the event.
typedef bool (*WLEventCallback)(const WLEvent* event, void* user);

class WLEventManager {
 public:
  virtual ~WLEventManager() {}
  virtual void AddListener(WLEventCallback callback, void* user) = 0;
  virtual void RemoveListener(WLEventCallback callback, void* user) = 0;
  virtual void RemoveAllListeners() = 0;
};

// Starts "Wickerline Event"; always reports true.
bool WLStartEventThread();
// Stops the event thread (waiting for its current cycle) and destroys the event manager,
// dropping undelivered events; nothing when the thread was not started.
void WLStopEventThread();
WLEventManager* WLGetEventManager();

}  // namespace TLWL

namespace TLWLD {

class EventManager : public Thread, public TLWL::WLEventManager {
 public:
  static constexpr tl_int32 kPeriod = 66666;

  EventManager();
  ~EventManager() override;

  void AddListener(TLWL::WLEventCallback callback, void* user) override;
  void RemoveListener(TLWL::WLEventCallback callback, void* user) override;
  void RemoveAllListeners() override;

  // Queues a copy while the event thread is started; drops it otherwise, or when the
  // queue cannot grow.
  void Post(const TLWL::WLEvent& event);
  void Hold();
  void Resume();
  // One delivery cycle.
  void Update() override;

  tl_size GetQueuedCount();

  // The matching sessions that count themselves active (each while it is active).
  void AddActiveSession();
  void RemoveActiveSession();
  tl_int32 GetActiveSessionCount();

 private:
  struct Listener {
    TLWL::WLEventCallback callback;
    void* user;
    tl_uint32 serial;  // tells the entries of one pair apart
  };

  bool IsListedLocked(tl_uint32 serial) const;
  // Until the listener being called (0: any) has returned, unless this is the thread
  // that calls it. Called with the lock held; releases it while waiting.
  void WaitForCallLocked(tl_uint32 serial);

  TLWL::WLVector<Listener> listeners_;  // the front is asked first
  TLWL::WLVector<TLWL::WLEvent> queue_;
  tl_int32 holdCount_ = 0;
  tl_int32 activeSessions_ = 0;
  tl_uint32 nextSerial_ = 1;
  tl_uint32 calling_ = 0;       // the serial of the listener being called; 0: none
  bool delivering_ = false;
  tl_uint32 deliverer_ = 0;     // the delivering thread, while delivering_
  LightMutex lock_;
};

EventManager* GetEventManager();
// Destroys the event manager singleton.
void DestroyEventManager();
// Sets the started flag, registers the exit listener and starts the event thread.
bool StartEventThread();
bool IsEventThreadStarted();

}  // namespace TLWLD
