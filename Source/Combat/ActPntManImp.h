// Action points: the lockable and camera points that characters publish at the dummy
// polygons 220-228 of their models. Each character's action-point slot adds its points,
// writes their positions and flags every frame and releases them when it goes; the
// lock-on holds a reference on each point it tracks. The manager only stores, counts
// references, frees and draws. 64 records come with the manager; more from the heap.
//
// One instance lives with the world character manager. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Chr/ActPnt.h"
#include "Source/Combat/DmgTypes.h"

namespace NS_ZARN {

class ChrIns;
class DbgMenuItemNode;
class DbgMenuStaticLabelNode;

// How long a point stays lockable after its character stopped refreshing it (seconds).
extern tl_float32 ActPntLifeTime;

class ActPntManImp {
 public:
  static constexpr tl_int32 kPoolSize = 64;

  explicit ActPntManImp(DbgMenuItemNode* debugRoot = nullptr);
  virtual ~ActPntManImp();
  ActPntManImp(const ActPntManImp&) = delete;
  ActPntManImp& operator=(const ActPntManImp&) = delete;

  // Made and deleted by the world character manager.
  static ActPntManImp* Create();
  static void Destroy();
  static ActPntManImp* GetInstance() { return instance_; }

  // A new point owned by the handle (null when the heap is exhausted and the pool empty).
  ActPnt* AddPoint(tl_int32 owner);
  // The slot's release: one reference less and no owner.
  void ReleasePoint(ActPnt* point);
  // The lock-on's references.
  static void AddRef(ActPnt* point) {
    if (point) ++point->refCount;
  }
  static void Unref(ActPnt* point) {
    if (point) --point->refCount;
  }
  // Frees every point without references (the order of the rest is kept), then draws.
  void Update();

  ActPnt* GetHead() const { return head_; }
  tl_int32 CountPoints() const;
  bool IsPoolRecord(const ActPnt* point) const { return point >= pool_ && point < pool_ + kPoolSize; }

  bool debugDraw = false;

 private:
  void Free(ActPnt* point);
  void BuildDebugMenu(DbgMenuItemNode* root);

  static ActPntManImp* instance_;

  ActPnt* head_ = nullptr;
  ActPnt* tail_ = nullptr;
  ActPnt* free_ = nullptr;
  ActPnt pool_[kPoolSize];
  DbgMenuStaticLabelNode* debugPage_ = nullptr;
  tl_uint32 nextSerial_ = 0;
};

}  // namespace NS_ZARN
