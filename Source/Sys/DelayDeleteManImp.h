// Deferred deletes. Objects that another thread or system may still be using when the
// game drops them are handed over as a call (a function and one pointer) with a delay:
// a call queued on list n (0..3) is made by the (n+1)-th Run after it was queued. Run
// is the frame step's deferred-delete step; calls on one list run in queue order.
//
// A pool of 1024 entries serves the queue without allocating; beyond it entries come
// from the "INGAME" heap and are freed after their call. Destruction runs four times,
// so every queued call is made. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DelayDeleteManImp {
 public:
  typedef void (*Function)(void* argument);
  struct Entry {
    Entry* next;
    void* argument;
    Function function;
  };
  static constexpr tl_int32 kPoolSize = 1024;
  static constexpr tl_int32 kLists = 4;
  static constexpr tl_int32 kPairList = 2;

  DelayDeleteManImp();
  virtual ~DelayDeleteManImp();
  DelayDeleteManImp(const DelayDeleteManImp&) = delete;
  DelayDeleteManImp& operator=(const DelayDeleteManImp&) = delete;

  // Queues the call on list `list` (0..3; others are dropped). When neither the pool
  // nor the "INGAME" heap has an entry, the call is dropped.
  void Push(tl_int32 list, void* argument, Function function);
  // Queues the release of the pair (a, b) on list 2: a record of both from "INGAME".
  void PushPair(void* a, void* b);
  // Ages the lists by one and makes the calls that fall due.
  void Run();

  // Free pool entries (1024 when nothing of the pool is queued).
  tl_int32 CountFreeEntries() const;

  static DelayDeleteManImp* Create();
  static DelayDeleteManImp* GetInstance();
  static void DestroyForTesting();

 private:
  struct List {
    Entry* head = nullptr;
    Entry* tail = nullptr;
  };
  bool InPool(const Entry* entry) const { return entry >= pool_ && entry < pool_ + kPoolSize; }
  static void Append(List& list, Entry* entry);

  List free_;
  List lists_[kLists];
  Entry pool_[kPoolSize];
};

// The common release: destroys the object through its virtual destructor and frees it
// to the heap that owns it; null does nothing.
template <class T>
void DelayDeleteObject(void* object) {
  TLDelete(static_cast<T*>(object));
}

// The record of a queued pair.
struct DelayDeletePair {
  void* a;
  void* b;
};

// The plain release of a queued pair: frees the first object's block and the record.
void DelayDeleteReleasePair(void* record);
// The physics integration's release of a pair (it releases the physics object in a with
// b first); PushPair queues it when set, the plain release otherwise.
void DelayDeleteSetPairRelease(DelayDeleteManImp::Function release);
DelayDeleteManImp::Function DelayDeleteGetPairRelease();

}  // namespace NS_ZARN
