// The action-point list: pooled records, reference counts and the per-frame sweep.
#include "Source/Combat/ActPntManImp.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

tl_float32 ActPntLifeTime = 0.8f;

ActPntManImp* ActPntManImp::instance_ = nullptr;

// Only handles whose top four bits equal 1 are looked up: 0x10000005 passes, while 0x20000005 and
// the -1 left by ReleasePoint give null.
ChrIns* ActPnt::GetOwnerChr() const {
  if (owner < 0 || (static_cast<tl_uint32>(owner) >> 28) != 1u) return nullptr;
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  return chrs ? chrs->GetChrInsByHandle(owner) : nullptr;
}

ActPntManImp::ActPntManImp(DbgMenuItemNode* debugRoot) {
  for (tl_int32 i = 0; i + 1 < kPoolSize; ++i) pool_[i].next = &pool_[i + 1];
  free_ = &pool_[0];
  if (debugRoot) BuildDebugMenu(debugRoot);
}

ActPntManImp::~ActPntManImp() {
  DbgMenuRemoveOwned(debugPage_);
  debugPage_ = nullptr;
  // Points go whatever their reference count, so no pointer from AddPoint may be used afterwards.
  for (ActPnt* p = head_; p;) {
    ActPnt* next = p->next;
    Free(p);
    p = next;
  }
  head_ = tail_ = nullptr;
  if (instance_ == this) instance_ = nullptr;
}

ActPntManImp* ActPntManImp::Create() {
  if (instance_) return instance_;
  GameMan* game = GameMan::GetInstance();
  instance_ = new (16, TLGetDefaultHeap()) ActPntManImp(game ? game->GetDebugParent(0) : nullptr);
  return instance_;
}

void ActPntManImp::Destroy() {
  if (ActPntManImp* man = instance_) {
    // Cleared before the delete, so GetInstance already returns null while the destructor runs.
    instance_ = nullptr;
    TLDelete(man);
  }
}

void ActPntManImp::BuildDebugMenu(DbgMenuItemNode* root) {
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"ACT_PNT_MAN");
  if (!debugPage_) return;
  AddDbgMenuStaticLabel(debugPage_, u"---");
  DbgMenuAddOwned(debugPage_, NewDbgMenuTweaker_Bool<15>(u"アクションポイントデバッグ表示が有効か:【%s】", &debugDraw, 1));
  AddDbgMenuTweaker<tl_float32>(debugPage_, &ActPntLifeTime, u"【%0.3f】<ActPntLifeTime", 0.0f, 10.0f, 0.01f, 0, 1.0f);
}

// Takes a pool record first and a heap block only when the free list is empty. The count starts at
// 1 for the caller, who gives it back through ReleasePoint.
ActPnt* ActPntManImp::AddPoint(tl_int32 owner) {
  ActPnt* p = free_;
  if (p) {
    free_ = p->next;
  } else {
    void* block = TLAllocate(sizeof(ActPnt), 16, TLGetDefaultHeap());
    if (!block) return nullptr;
    p = new (block) ActPnt();
  }
  // A recycled record still holds its last user's values, so they are reset here.
  p->position = MakeVec4(0.0f, 0.0f, 0.0f, 1.0f);
  p->lockRadius = 0;
  p->flags = 0;
  p->refCount = 1;
  p->owner = owner;
  p->next = nullptr;
  p->serial = nextSerial_++;
  if (tail_) tail_->next = p;
  else head_ = p;
  tail_ = p;
  return p;
}

// The record stays listed until Update finds its count at zero. With one lock-on reference the
// count goes from 2 to 1, and the point survives, ownerless, until Unref.
void ActPntManImp::ReleasePoint(ActPnt* point) {
  if (!point) return;
  --point->refCount;
  point->owner = -1;
}

// Does not unlink the point from the active list; callers must have detached it or be rebuilding
// that list.
void ActPntManImp::Free(ActPnt* point) {
  if (IsPoolRecord(point)) {
    point->next = free_;
    free_ = point;
  } else {
    point->~ActPnt();
    TLDeallocate(point);
  }
}

void ActPntManImp::Update() {
  ActPnt* p = head_;
  head_ = tail_ = nullptr;
  while (p) {
    // Read first, because Free reuses the link for the free list or deallocates the record.
    ActPnt* next = p->next;
    // Survivors are appended to a fresh list: counts 1, 0, 2 leave the first and third.
    if (p->refCount > 0) {
      p->next = nullptr;
      if (tail_) tail_->next = p;
      else head_ = p;
      tail_ = p;
    } else {
      Free(p);
    }
    p = next;
  }
  if (debugDraw) {
    DmgDebugDraw& draw = GetDmgDebugDraw();
    const Vec4 colour = MakeVec4(0.5f, 0.5f, 0.0f, 1.0f);
    for (ActPnt* q = head_; q; q = q->next) draw.Sphere(q->position, 0.1f, colour);
  }
}

tl_int32 ActPntManImp::CountPoints() const {
  tl_int32 n = 0;
  for (ActPnt* p = head_; p; p = p->next) ++n;
  return n;
}

}  // namespace NS_ZARN
